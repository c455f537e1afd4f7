#pragma once

#include <QPointer>
#include <QString>

class cInternet;
class cPodcast;

// What the extern commands need of the main window. The main window implements it; tests hand
// in a recorder.
//
// Thread: GUI thread.
class ExternCallTarget
{
public:
    enum class PopupKind { Notice, Warning };

    virtual ~ExternCallTarget() = default;

    // The window is shown and start-up has finished: commands other than "splash" may run.
    virtual bool isReadyForExternCalls() = 0;
    // Raises and activates the main window.
    virtual void raiseWindow() = 0;
    virtual void emitSplashTimer(int seconds) = 0;
    virtual void playChannel(int channelId) = 0;
    // A play asked for has not begun yet (the start-up picture still counts down before it):
    // the next command waits, or it would replace the station before it ever played.
    virtual bool isPlayPending() = 0;
    // Presses the player bar's record button when the skin has one.
    virtual void pressRecordButton() = 0;
    virtual void playUrl(const QString &url, const QString &title) = 0;
    // Closes the main window with its usual handling (which asks while a recording runs).
    virtual void closeWindow() = 0;
    virtual bool isRecording() = 0;
    // Selects an entry of the navigation tree; false when the tree does not exist yet.
    virtual bool selectNavItem(int menu, int child) = 0;
    virtual void showPopup(const QString &title, const QString &text, PopupKind kind) = 0;
    // Asks the user a yes-or-no question in a popup and waits for the answer; true for yes.
    virtual bool confirmCommand(const QString &title, const QString &text) = 0;
    // Opens the detail page of a planned broadcast.
    virtual void showDetails(int sendungId) = 0;
    // A podcast the podcast command created: its outcome signals are the window's to report.
    virtual void watchNewPodcast(cPodcast *podcast) = 0;
    // The one service request the main window waits on, null when free.
    virtual QPointer<cInternet> &pendingRequestSlot() = 0;
};
