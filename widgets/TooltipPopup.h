#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

// The program's own tooltip: a grey box with curved corners and one line in a skin font. It is
// built hidden and shows itself 500 ms later unless it was closed meanwhile; once closed it
// deletes itself, so its holder keeps a QPointer.
//
// Thread: GUI thread only.
class TooltipPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShowDelayMs = 500;

    TooltipPopup(QPoint position, int fontId, const QString &text, QWidget *parent);

    QSize calculatedSize() const;
    // Replaces the text only; size and position stay.
    void setToolTipText(const QString &text);
    QString text() const { return m_text; }

Q_SIGNALS:
    void visible();

public Q_SLOTS:
    void slotCloseToolTip();
    void slotMoved(QPoint pos);
    void show_up();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_position;
    QPointer<QWidget> m_parent;
    QString m_text;
    int m_fontId = 0;
    bool m_closed = false;
};
