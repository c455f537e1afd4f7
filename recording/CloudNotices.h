#pragma once

#include <QString>

class cFileInCloud;
class cSendung;

// What the cloud side of the recordings hands to the application shell and the popups: message
// popups, the cloud login, the splash of a download, the account's error notices, the refresh of
// both cloud lists and the repaint of the list shown. The shell installs the implementation that
// shows them (dialogs/CloudNoticesPopups); the plain one only logs, answers the account check
// from the stored figures and, for the list refresh, asks both lists itself.
//
// Thread: GUI thread.
class CloudNotices
{
public:
    // The popup kinds used here (the widget kit's numbering).
    enum PopupType { PopupNotice = 0, PopupFailure = 1 };

    virtual ~CloudNotices();

    // A message popup with translated texts closing after `seconds`; `big` asks for the larger
    // popup (long texts).
    virtual void showPopup(
        const QString &title, const QString &text, int type, int seconds, bool big);
    // Whether the cloud account is connected; the plain one reads the stored figures.
    virtual bool isOnline();
    // Opens the cloud login over the browse screen; when it closes, `retry`'s DoCloudRecording()
    // is to be called once (a slot call with a sender, so it does not open the login again). The
    // plain one logs that nobody can log in.
    virtual void openCloudLogin(cSendung *retry);
    // The first file of a download drives the splash through its downloadProgress(QString).
    virtual void showSplashCloudDownload(cFileInCloud *file);
    // The service refused the cloud login, or failed otherwise.
    virtual void cloudAuthenticationFailed();
    virtual void unknownCloudError();
    // Both cloud lists are due (as automatic refreshes) when the account has a quota above 0.
    virtual void updateCloudRecordings();
    // The browse screen's current list view is to be repainted (download progress).
    virtual void repaintList();

    // The installed implementation (not owned), else the plain one.
    static CloudNotices *installed();
    // Null brings the plain one back. Start-up and tests.
    static void install(CloudNotices *notices);
};
