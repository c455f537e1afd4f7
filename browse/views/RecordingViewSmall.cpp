#include "browse/views/RecordingViewSmall.h"

#include "recording/cSendung.h"
#include "store/Database.h"

RecordingViewSmall::RecordingViewSmall(QWidget *parent)
    : AbstractListView(parent)
{
    setSelectionMode(QAbstractItemView::MultiSelection);
    connect(Database::instance(), &Database::updateRecording, this,
        &RecordingViewSmall::onRecordingChanged, Qt::QueuedConnection);
}

bool RecordingViewSmall::cloudRows() const
{
    const FilterManager::Group group = listGroup();
    return group == FilterManager::CloudRecordingGroup ||
        group == FilterManager::CloudPlannedRecordingGroup;
}

void RecordingViewSmall::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
}

void RecordingViewSmall::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
}

void RecordingViewSmall::handleOpenOption(QModelIndex &index)
{
    toggleOpen(index, cloudRows());
}

bool RecordingViewSmall::isOpen(const QModelIndex &index)
{
    cSendung *item = sendungOf(index, cloudRows());
    return item && item->listOpen;
}

void RecordingViewSmall::onRecordingChanged()
{
    if (!isVisible())
        return;
    FilterManager::instance()->slotRefreshListModel();
}
