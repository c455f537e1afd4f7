#pragma once

#include "widgets/PlayerPopup.h"

#include <QPointer>

class Label;
class ShutdownCountdown;

// The count before the computer is switched off after a recording: a failure-look popup that
// shows the seconds left of its countdown and a cancel label. It closes (and releases itself)
// when the countdown ends either way. Clicks on the window do not close it: the count would go
// on without a window to cancel it from. Should the dialog go while the count runs (its window
// closed), the count is cancelled for the same reason.
//
// Thread: GUI thread only.
class SystemShutdownDlg : public PlayerPopup
{
    Q_OBJECT

public:
    SystemShutdownDlg(ShutdownCountdown *countdown, QWidget *parent);
    ~SystemShutdownDlg() override;

    Label *cancelLabel() const { return m_cancel; }

public Q_SLOTS:
    void onTimer(int secondsLeft);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<ShutdownCountdown> m_countdown;
    Label *m_cancel = nullptr;
};
