#pragma once

#include "widgets/Label.h"

#include <QWidget>

class QHBoxLayout;

// A row of the fold-out list: a left text (a date) and a right text (a title) in one line. A
// click on either text reports the row's id 100 ms later; a disabled row (the part shown)
// reports nothing and does not highlight.
//
// Thread: GUI thread only.
class SeqZeile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ClickDelayMs = 100;

    explicit SeqZeile(QWidget *parent = nullptr);

    void setId(int id);
    int id() const { return m_id; }
    void setText(const QString &left, const QString &right);
    // Call it on the SeqZeile type.
    void setEnabled(bool enabled);
    bool isRowEnabled() const { return m_enabled; }
    Label *leftLabel() { return &m_left; }
    Label *rightLabel() { return &m_right; }

Q_SIGNALS:
    void clicked(int _id = 0);

public Q_SLOTS:
    void onClicked();
    void SendClicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHighlight();

    int m_id = 0;
    bool m_enabled = true;
    Label m_left;
    Label m_right;
    QHBoxLayout *m_layout = nullptr;
};
