#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ShutdownCountdown;

// What the recording side tells the user: the results of deleting and protecting, a writer that
// failed, a recordings folder that could not be used, and the count before the computer is
// switched off. The popup layer installs the implementation that shows them; the plain one only
// writes log lines (the countdown then runs without a window).
//
// Thread: GUI thread; notices raised on other threads are queued there by notify().
class RecordingNotices
{
public:
    // The popup kinds used here (the widget kit's numbering).
    enum PopupType { PopupNotice = 0, PopupFailure = 1 };
    // Notices close by themselves after this long.
    static constexpr int kSeconds = 3;

    virtual ~RecordingNotices();

    // A message window over `parent` (a widget; null: the main window) with translated texts.
    virtual void showNotice(const QString &title, const QString &text, int type, QObject *parent);
    // The countdown has been created and is about to start; the dialog wraps it and closes on
    // its finished() signal. Its cancel label calls cancel().
    virtual void showShutdownCountdown(ShutdownCountdown *countdown);

    // The installed implementation (not owned), else the logging one.
    static RecordingNotices *installed();
    // Null brings the logging one back. Start-up and tests.
    static void install(RecordingNotices *notices);

    // showNotice() on the GUI thread: at once there, queued from other threads (the parent is
    // then dropped if it went away meanwhile).
    static void notify(const QString &title, const QString &text, int type, QObject *parent);
};
