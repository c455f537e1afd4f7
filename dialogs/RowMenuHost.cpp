/*
 * Keeps the shared pointer to the installed host and supplies a fallback when there is none, so
 * callers of instance() need no null check. The fallback answers questions with false, -1 or an
 * invalid index, and its actions write a log line instead of opening something. Browse screen
 * visibility is the exception, as it is read from the real screen. An installed host replaces
 * these answers by overriding the virtual methods.
 */
#include "dialogs/RowMenuHost.h"

#include "browse/views/PlayerExtraScreen.h"
#include "core/LogCategories.h"

#include <QDebug>
#include <QPointer>

namespace
{

// Made at first use, so it is ready whenever it is first asked for. The guarded pointer turns null
// when the host is destroyed, which sends instance() back to the fallback.
QPointer<RowMenuHost> &installedHost()
{
    static QPointer<RowMenuHost> host;
    return host;
}

} // namespace

RowMenuHost::RowMenuHost(QObject *parent)
    : QObject(parent)
{
}

RowMenuHost::~RowMenuHost() = default;

RowMenuHost *RowMenuHost::instance()
{
    if (RowMenuHost *host = installedHost().data())
        return host;
    static RowMenuHost fallback;
    return &fallback;
}

void RowMenuHost::install(RowMenuHost *host)
{
    installedHost() = host;
}

bool RowMenuHost::browseScreenVisible() const
{
    // exists() is asked first, so that instance() is called only when there is a screen.
    return PlayerExtraScreen::exists() && PlayerExtraScreen::instance()->isVisible();
}

bool RowMenuHost::hasMainViewButton(int) const
{
    return false;
}

void RowMenuHost::pressMainViewButton(int id)
{
    qCInfo(lcDialogs) << "row menu: no main view to press button" << id;
}

bool RowMenuHost::hasNavigationTree() const
{
    return false;
}

void RowMenuHost::setCurrentNavItem(int menuId, int childId)
{
    qCInfo(lcDialogs) << "row menu: no navigation tree for" << menuId << childId;
}

bool RowMenuHost::detailPageVisible(DetailKind) const
{
    return false;
}

int RowMenuHost::rowOf(View, int) const
{
    return -1;
}

QModelIndex RowMenuHost::currentListIndexOf(int) const
{
    // RowMenu::groupedInCurrentList() takes the invalid index as "no group" and returns an empty
    // list.
    return QModelIndex();
}

void RowMenuHost::showDetailsBtn(int row, int part)
{
    qCInfo(lcDialogs) << "row menu: no detail page for row" << row << "part" << part;
}

void RowMenuHost::showDetailsBtnDelayed(int row, int part)
{
    // There is no delay here, and the call is virtual: a host that overrides only showDetailsBtn()
    // gets it at once.
    showDetailsBtn(row, part);
}

void RowMenuHost::planRecording(cSendung *, QWidget *)
{
    qCInfo(lcDialogs) << "row menu: the recording choice is not available";
}

void RowMenuHost::openRegularRecording(int broadcastId, bool cloud, QWidget *)
{
    qCInfo(lcDialogs) << "row menu: no repeat-rule dialog for" << broadcastId
                      << (cloud ? "(cloud)" : "");
}

void RowMenuHost::openRecordingOptions(const QList<int> &ids, bool, QWidget *)
{
    qCInfo(lcDialogs) << "row menu: no recording options dialog for" << ids;
}

void RowMenuHost::openManualRecording(int stationId, QWidget *)
{
    qCInfo(lcDialogs) << "row menu: no timer dialog for station" << stationId;
}

void RowMenuHost::playFiles(cSendung *, const QStringList &files, const QStringList &, int start)
{
    qCInfo(lcDialogs) << "row menu: no player for" << files.size() << "files from" << start;
}

void RowMenuHost::playPodcastEpisode(int podcastId, int episode)
{
    qCInfo(lcDialogs) << "row menu: no player for podcast" << podcastId << "episode" << episode;
}
