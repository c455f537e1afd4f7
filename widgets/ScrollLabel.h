#pragma once

#include "widgets/Label.h"

#include <QPixmap>

// The one-line display of the main view: a text that does not fit is rendered once into a band
// with " *** " after it and scrolls left by one pixel every 70 ms as an endless band.
//
// Thread: GUI thread only.
class ScrollLabel : public Label
{
    Q_OBJECT

public:
    explicit ScrollLabel(QWidget *parent = nullptr);

    void setText(const QString &text) override;
    void setAnim(int id, int y, int x, int gap, int interval) override;
    void removeAnim() override;

    // The text as rendered into the band (with " *** " when it scrolls).
    QString scrollText() const { return m_text; }
    bool isScrolling() const { return m_timerId != 0; }
    int scrollOffset() const { return m_offset; }
    int bandWidth() const { return m_band.width(); }

    static constexpr int TickMs = 70;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void stopTimer();
    QFont drawingFont() const;
    QColor drawingColour() const;

    QString m_text;
    int m_offset = 0;
    int m_timerId = 0;
    QPixmap m_band;
    QPixmap m_visible;
};
