/*
 * Puts cloud messages in front of the user as popups and passes list repaints and the download
 * splash to the shell. Both failure notices go through showPopup, which lays them over
 * parentWidget(). openCloudLogin takes another path: it opens the login form and uses that form's
 * destruction to start the waiting recording again.
 */
#include "CloudNoticesPopups.h"

#include "dialogs/CloudStatusBig.h"
#include "dialogs/cloudStatus.h"
#include "recording/cSendung.h"
#include "store/Log.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"
#include "widgets/ShellLink.h"

namespace
{

constexpr int kFailureSeconds = 3;

} // namespace

// The area is asked for on each call; while the shell has none, the main window carries the
// notice.
QWidget *CloudNoticesPopups::parentWidget()
{
    ShellLink *link = ShellLink::instance();
    if (QWidget *area = link->popupParent())
        return area;
    return link->mainWindow();
}

void CloudNoticesPopups::showPopup(
    const QString &title, const QString &text, int type, int seconds, bool big)
{
    // A notice releases itself once it has closed.
    if (big)
        new PlayerPopupBig(title, text, type, parentWidget(), seconds);
    else
        new PlayerPopup(title, text, type, parentWidget(), seconds);
}

bool CloudNoticesPopups::isOnline()
{
    return cloudStatus::accountOnline();
}

// destroyed() comes after a cancelled login as well as a completed one, so the retry runs either
// way. Without a popup parent no form opens and the retry is not started.
void CloudNoticesPopups::openCloudLogin(cSendung *retry)
{
    CloudStatusBig *login = CloudStatusBig::openLogin(ShellLink::instance()->popupParent());
    if (!login) {
        Log::instance()->writeToFile(QStringLiteral("cloud login asked for; no window to show it"));
        return;
    }
    // The popup's going is the retry's sender, so the retry does not open the login again.
    if (retry)
        QObject::connect(login, &QObject::destroyed, retry, &cSendung::DoCloudRecording);
}

void CloudNoticesPopups::showSplashCloudDownload(cFileInCloud *file)
{
    ShellLink::instance()->showSplashCloudDownload(file);
}

void CloudNoticesPopups::cloudAuthenticationFailed()
{
    showPopup(tr("TEXT_POPUP_UPDATECLOUD_FAIL_TITEL"), tr("TEXT_POPUP_UPDATECLOUD_FAIL_AUTH_TEXT"),
        PopupNotice, kFailureSeconds, false);
}

void CloudNoticesPopups::unknownCloudError()
{
    showPopup(tr("TEXT_POPUP_UPDATECLOUD_FAIL_TITEL"),
        tr("TEXT_POPUP_UPDATECLOUD_FAIL_UNKNOWN_TEXT"), PopupNotice, kFailureSeconds, false);
}

void CloudNoticesPopups::repaintList()
{
    ShellLink::instance()->repaintCurrentList();
}
