#pragma once

#include "dialogs/NewCategory.h"
#include "dialogs/RecommendStation.h"

#include <QList>

class AufnahmeEinstellungen;
class ManuellAufnahme;
class NewPodcasts;
class NewStation;
class QWidget;
class RegularRecording;

// Opens the item and recording dialogs the one way every caller needs them (browse screen, row
// menus, detail pages): made over `parent`, initialised, shown and, where the dialog has an entry
// field, focused. Each dialog deletes itself when closed; the returned pointer is for following
// it (destroyed()) and is not owned. A dialog whose item is missing closes itself right after.
//
// Thread: GUI thread only.
class DialogOpener
{
public:
    static NewCategory *newCategory(int id, NewCategory::CategoryTyp kind, QWidget *parent);
    static RecommendStation *recommend(
        int id, RecommendStation::RecommendStationTyp kind, QWidget *parent);
    // With `itemId` not 0 the dialog edits that manually planned recording.
    static ManuellAufnahme *manualRecording(int stationId, int itemId, QWidget *parent);
    // `ownId` 0 adds a station; otherwise the own station with that row id is edited.
    static NewStation *newStation(int ownId, QWidget *parent);
    // `podcastId` 0 adds a podcast; otherwise that own podcast is edited.
    static NewPodcasts *newPodcast(int podcastId, QWidget *parent);
    static AufnahmeEinstellungen *recordingOptions(
        const QList<int> &ids, bool group, QWidget *parent);
    // `cloud`: `itemId` is a cloud recording's id.
    static RegularRecording *regularRecording(int itemId, bool cloud, QWidget *parent);
};
