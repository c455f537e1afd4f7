#include "dialogs/RecordingListSource.h"

#include "browse/models/AbstractFilterModel.h"

#include <QListView>

namespace
{

RecordingListSource *g_installed = nullptr;

} // namespace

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
    AbstractFilterModel *model = FilterManager::instance()->model(group);
    QString select;
    if (model)
        QMetaObject::invokeMethod(
            model, "perRecordingListSelect", Qt::DirectConnection, Q_RETURN_ARG(QString, select));
    return select;
}

QAbstractItemView *RecordingListSource::createView(QWidget *parent, FilterManager::Group)
{
    auto *view = new QListView(parent);
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    return view;
}

bool RecordingListSource::isRecordingGroup(FilterManager::Group group)
{
    return group >= FilterManager::MyRecordingGroup &&
        group <= FilterManager::CloudPlannedRecordingGroup;
}

bool RecordingListSource::isCloudGroup(FilterManager::Group group)
{
    return group == FilterManager::CloudRecordingGroup ||
        group == FilterManager::CloudPlannedRecordingGroup;
}
