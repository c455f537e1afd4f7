#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// The fade of the floating windows: every 80 ms the opacity moves by elapsed time / 500 ms, so a
// fade takes seven ticks (560 ms). A top-level target fades its window opacity; an overlay (a
// child widget) fades through a QGraphicsOpacityEffect, since child widgets have no window
// opacity of their own.
//
// Thread: GUI thread only.
class Fader : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 80;
    static constexpr int DurationMs = 500;

    explicit Fader(QWidget *target);

    void FadeIn();
    void FadeOut();
    bool isRunning() const { return m_timer.isActive(); }
    bool isFadingOut() const { return m_fadingOut; }
    // The opacity last given to the target.
    qreal opacity() const { return m_opacity; }

Q_SIGNALS:
    // Once at the end of each fade out, never after a fade in, and never inside the tick that
    // reached the end: a receiver may delete the target.
    void FadeOutFinished();

public Q_SLOTS:
    void timeFinished();
    void onTimeOut();

private:
    void apply(qreal opacity);

    QTimer m_timer;
    QPointer<QWidget> m_target;
    bool m_fadingOut = false;
    const int m_duration = DurationMs;
    int m_elapsed = 0;
    qreal m_opacity = 1.0;
    // Each fade out owes one FadeOutFinished; a restart before it was delivered does not add one.
    bool m_finishPending = false;
};
