#pragma once

#include <QPointer>
#include <QSlider>

class TooltipPopup;
class cChannelPlayer;

// The playback position bar of the main view, in seconds. A click asks for a seek (MoveToTime)
// and moves nothing: the bar follows the player's reports. While enabled, a tooltip over it
// shows the time under the pointer. It listens to the current channel player's TimeChanged and
// enables or disables itself as the source becomes seekable or not.
//
// Thread: GUI thread only.
class Timebar : public QSlider
{
    Q_OBJECT

public:
    static constexpr int BarId = 189;
    static constexpr int FillId = 188;
    static constexpr int DisabledId = 242;
    static constexpr int TooltipFontId = 27;

    Timebar(QWidget *parent, Qt::Orientation orientation);

    // Hides QWidget::setEnabled: enabling links the bar to the current channel player as well.
    void setEnabled(bool enabled);

    // The text the tooltip shows for a position in seconds ("HH:mm:ss", wrapping after a day).
    static QString timeText(int seconds);
    TooltipPopup *toolTipPopup() const { return m_tooltip; }

public Q_SLOTS:
    void OnTimeChanged(int akt_time, int max_time);

Q_SIGNALS:
    void MoveToTime(int seconds);
    void leaveTimeBar();
    void moveOverTimeBar(QPoint _pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void enableBar();
    void disableBar();
    void linkCurrentPlayer();

    QPointer<TooltipPopup> m_tooltip;
    // The player whose TimeChanged is linked; a new current player replaces the link.
    QPointer<cChannelPlayer> m_player;
};
