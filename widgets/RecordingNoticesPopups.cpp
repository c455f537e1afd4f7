#include "RecordingNoticesPopups.h"

#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"

void RecordingNoticesPopups::showNotice(
    const QString &title, const QString &text, int type, QWidget *parent)
{
    // A notice releases itself once it has closed.
    new PlayerPopup(
        title, text, type, parent ? parent : ShellLink::instance()->mainWindow(), kSeconds);
}
