#pragma once

#include "browse/models/FilterManager.h"

#include <QString>

class QAbstractItemView;
class QWidget;

// What the bulk-delete panel asks of the browse screen and the recording list models: the list
// group shown now, a select that lists that group's recordings one row each (without the
// grouping by series, which would fold a filtered list into one row), and the compact list view
// the rows are marked in. The browse screen installs its own source once it is built; until then
// (and in tests that install a fake) the default below answers: FilterManager's current group,
// the current filter model's Q_INVOKABLE `perRecordingListSelect()` (empty when it has none) and
// a plain list view with multiple selection.
//
// Thread: GUI thread only.
class RecordingListSource
{
public:
    virtual ~RecordingListSource();

    // The installed source, or the default one; never null.
    static RecordingListSource *current();
    // Installs `source` (the caller keeps ownership); null restores the default.
    static void install(RecordingListSource *source);

    virtual FilterManager::Group currentGroup();
    virtual QString perRecordingSelect(FilterManager::Group group);
    // The list view of the panel, with multiple selection; the panel sets its model.
    virtual QAbstractItemView *createView(QWidget *parent, FilterManager::Group group);

    // The groups whose recordings the panel deletes: 14-16 local, 17-18 cloud.
    static bool isRecordingGroup(FilterManager::Group group);
    static bool isCloudGroup(FilterManager::Group group);
};
