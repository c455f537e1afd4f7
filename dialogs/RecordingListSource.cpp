/*
 * Supplies the bulk-delete panel with its group, select and list view, by default from
 * FilterManager and the compact recordings view. Callers go through current(), so an installed
 * source replaces the virtual answers without their noticing, while the two static group tests
 * stay the same for each source.
 */
#include "dialogs/RecordingListSource.h"

#include "browse/models/RecordingFilterModel.h"
#include "browse/views/BroadcastDelegateSmall.h"
#include "browse/views/RecordingViewSmall.h"

namespace
{

// Borrowed, not owned; null means the default source is in use.
RecordingListSource *g_installed = nullptr;

} // namespace

// A source destroyed while installed takes itself out, so current() falls back to the default
// instead of a dangling pointer.
RecordingListSource::~RecordingListSource()
{
    if (g_installed == this)
        g_installed = nullptr;
}

RecordingListSource *RecordingListSource::current()
{
    static RecordingListSource plain;
    return g_installed ? g_installed : &plain;
}

void RecordingListSource::install(RecordingListSource *source)
{
    g_installed = source;
}

FilterManager::Group RecordingListSource::currentGroup()
{
    return FilterManager::instance()->currentGroup();
}

QString RecordingListSource::perRecordingSelect(FilterManager::Group group)
{
    // The list's own select groups a series into one row; the model builds the same filter
    // (category and search words) without that grouping.
    auto *model = qobject_cast<RecordingFilterModel *>(FilterManager::instance()->model(group));
    // A missing model and one of another kind both fail the cast and give an empty select.
    return model ? model->ungroupedSelect() : QString();
}

QAbstractItemView *RecordingListSource::createView(QWidget *parent, FilterManager::Group group)
{
    auto *view = new RecordingViewSmall(parent);
    // setItemDelegate takes no ownership, so the view is made the painter's parent and frees it.
    auto *painter = new BroadcastDelegateSmall(view);
    view->setItemDelegate(painter);
    painter->setGroup(group);
    return view;
}

bool RecordingListSource::isRecordingGroup(FilterManager::Group group)
{
    // A range test: it holds only while the recording groups stay consecutive in the enum.
    return group >= FilterManager::MyRecordingGroup &&
        group <= FilterManager::CloudPlannedRecordingGroup;
}

bool RecordingListSource::isCloudGroup(FilterManager::Group group)
{
    return group == FilterManager::CloudRecordingGroup ||
        group == FilterManager::CloudPlannedRecordingGroup;
}
