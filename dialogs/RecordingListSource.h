#pragma once

#include "browse/models/FilterManager.h"

#include <QString>

class QAbstractItemView;
class QWidget;

// What the bulk-delete panel asks of the browse screen and the recording list models: the list
// group shown now, a select that lists that group's recordings one row each (without the
// grouping by series, which would fold a filtered list into one row), and the compact list view
// the rows are marked in. The default answers from the browse screen's own parts:
// FilterManager's current group, the group's recording filter model's select of single
// recordings (empty for a model of another kind) and the compact recordings list with its row
// painter. Tests may install a source of their own.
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
    // The list view of the panel, with multiple selection and its row painter set to `group`;
    // the panel sets its model.
    virtual QAbstractItemView *createView(QWidget *parent, FilterManager::Group group);

    // The groups whose recordings the panel deletes: 14-16 local, 17-18 cloud.
    static bool isRecordingGroup(FilterManager::Group group);
    static bool isCloudGroup(FilterManager::Group group);
};
