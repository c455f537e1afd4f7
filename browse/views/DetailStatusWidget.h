#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class Label;
class QHBoxLayout;
class animPicture;

// The status row of a detail page: animated status icons, then a status text after four gold
// slashes.
//
// Thread: GUI thread only.
class DetailStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DetailStatusWidget(QWidget *parent = nullptr);

    void AddStatusIcon(int resourceId);
    // An empty text adds nothing.
    void SetStatusText(QString text);
    void Clear();

    const QList<animPicture *> &icons() const { return m_icons; }
    const QList<Label *> &statusLabels() const { return m_labels; }

private:
    void makeRows();

    QList<animPicture *> m_icons;
    QList<Label *> m_labels;
    QHBoxLayout *m_main = nullptr;
    QHBoxLayout *m_textRow = nullptr;
    QHBoxLayout *m_iconRow = nullptr;
};
