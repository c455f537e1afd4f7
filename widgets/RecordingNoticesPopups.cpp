#include "RecordingNoticesPopups.h"

#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"
#include "widgets/SystemShutdownDlg.h"

void RecordingNoticesPopups::showNotice(
    const QString &title, const QString &text, int type, QObject *parent)
{
    QWidget *over = qobject_cast<QWidget *>(parent);
    // A notice releases itself once it has closed.
    new PlayerPopup(title, text, type, over ? over : ShellLink::instance()->mainWindow(), kSeconds);
}

void RecordingNoticesPopups::showShutdownCountdown(ShutdownCountdown *countdown)
{
    // Releases itself when it closes, at the end of the count either way.
    new SystemShutdownDlg(countdown, ShellLink::instance()->mainWindow());
}
