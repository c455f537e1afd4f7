/*
 * Turns cloud events into timed notices or passes them on to the shell through ShellLink. Both
 * failure notices go through showPopup(), which asks parentWidget() where to put them; nothing
 * here keeps a pointer to a notice.
 */
#include "CloudNoticesPopups.h"

#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"
#include "widgets/ShellLink.h"

namespace
{

constexpr int kFailureSeconds = 3;

} // namespace

QWidget *CloudNoticesPopups::parentWidget()
{
    ShellLink *link = ShellLink::instance();
    // The popup area comes first; the main window stands in while there is none.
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

void CloudNoticesPopups::showSplashCloudDownload(cFileInCloud *file)
{
    ShellLink::instance()->showSplashCloudDownload(file);
}

void CloudNoticesPopups::cloudAuthenticationFailed()
{
    // Differs from unknownCloudError() only in the text; both share title, type and duration.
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
