/*
 * Gives the detail pages one replaceable point of contact with the browse screen and playback.
 * current() hands out the installed host or a default object; the default's list queries answer
 * "nothing there", its play calls go on to PlayerControl, and its recording calls go to the
 * broadcast itself.
 */
#include "browse/views/DetailPageHost.h"

#include "core/LogCategories.h"
#include "playback/PlayerControl.h"
#include "recording/cSendung.h"
#include "widgets/ShellLink.h"

#include <QDebug>

namespace
{
DetailPageHost *g_installed = nullptr;
} // namespace

DetailPageHost *DetailPageHost::current()
{
    // Built on the first call and kept until the program ends, so the fallback pointer stays
    // valid.
    static DetailPageHost fallback;
    return g_installed ? g_installed : &fallback;
}

void DetailPageHost::install(DetailPageHost *host)
{
    // Only the pointer is kept: a host must be replaced, or reset with null, before it is
    // destroyed, or current() would return a dangling pointer.
    g_installed = host;
}

QWidget *DetailPageHost::popupParent()
{
    return ShellLink::instance()->popupParent();
}

QWidget *DetailPageHost::detailArea()
{
    return nullptr;
}

QWidget *DetailPageHost::currentDetailView()
{
    return nullptr;
}

bool DetailPageHost::hasListView()
{
    return false;
}

int DetailPageHost::getRow(int)
{
    // DetailView::followRowById() takes a negative row as "not found" and keeps its old row.
    return -1;
}

QModelIndex DetailPageHost::getIndexAt(int)
{
    return QModelIndex();
}

FilterManager::Group DetailPageHost::currentGroup()
{
    return FilterManager::instance()->currentGroup();
}

void DetailPageHost::showListView()
{
    qCDebug(lcBrowse) << "DetailPageHost: show the list view";
}

void DetailPageHost::setDetailButtonState() { }

void DetailPageHost::playChannel(int channelId)
{
    PlayerControl::instance()->playChannel(channelId);
}

void DetailPageHost::playSendung(
    int id, const QStringList *files, const QStringList *titles, int startIndex)
{
    PlayerControl::instance()->playSendung(id, files, titles, startIndex);
}

void DetailPageHost::playCloudSendung(
    int id, const QStringList *files, const QStringList *titles, int startIndex)
{
    PlayerControl::instance()->playCloudSendung(id, files, titles, startIndex);
}

void DetailPageHost::playPodcast(int podcastId, int episodeIndex)
{
    PlayerControl::instance()->playPodcast(podcastId, episodeIndex);
}

void DetailPageHost::planRecording(cSendung *item, bool inCloud)
{
    // Both branches call through the pointer, so a null item ends here and plans nothing.
    if (!item)
        return;
    if (inCloud)
        item->DoCloudRecording();
    else
        item->DoRecording();
}

void DetailPageHost::endCloudRecordingNow(cSendung *item)
{
    if (item)
        item->changeRecording(QString(), QStringLiteral("NOW"), QString());
}
