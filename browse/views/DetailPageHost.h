#pragma once

#include "browse/models/FilterManager.h"

#include <QModelIndex>
#include <QStringList>

class QWidget;
class cSendung;

// What the detail pages ask of the browse screen and of the playback side: where their popups
// and arrows go, the current list (rows by item id, the row's model index with its grouped ids),
// the list group shown, stepping back to the list, and the play and recording calls. The browse
// screen installs its own host; until then (and in tests that install a recording fake) the
// default answers: no widgets, no list, the filter manager's group, stations played through the
// playback controller, the other play kinds only logged, and the broadcast's own recording calls.
//
// Thread: GUI thread only.
class DetailPageHost
{
public:
    virtual ~DetailPageHost() = default;

    // The installed host, or the default one; never null.
    static DetailPageHost *current();
    // Installs `host` (the caller keeps ownership); null restores the default.
    static void install(DetailPageHost *host);

    // The container that popups, dialogs and the arrow buttons go into; may be null.
    virtual QWidget *popupParent();
    // The parent of the detail pages, whose contents rectangle a page zooms to; may be null.
    virtual QWidget *detailArea();
    // The page shown now; null when none.
    virtual QWidget *currentDetailView();

    // Whether a list view is shown, the row of item `id` in it (-1 when it is not there) and the
    // model index of a row (invalid when there is none).
    virtual bool hasListView();
    virtual int getRow(int id);
    virtual QModelIndex getIndexAt(int row);

    virtual FilterManager::Group currentGroup();
    // Back from the page to the list.
    virtual void showListView();
    // The arrows follow the list after it changed under the page.
    virtual void setDetailButtonState();

    // Playing: a station live, a local recording (with the list of files and titles of its
    // group, or null lists for its own files), a cloud recording's files, a podcast episode.
    virtual void playChannel(int channelId);
    virtual void playSendung(
        int id, const QStringList *files, const QStringList *titles, int startIndex);
    virtual void playCloudSendung(
        int id, const QStringList *files, const QStringList *titles, int startIndex);
    virtual void playPodcast(int podcastId, int episodeIndex);

    // Plans `item` locally (DoRecording) or in the cloud (DoCloudRecording).
    virtual void planRecording(cSendung *item, bool inCloud);
    // Ends a cloud recording that runs now: one change with the end "NOW".
    virtual void endCloudRecordingNow(cSendung *item);
};
