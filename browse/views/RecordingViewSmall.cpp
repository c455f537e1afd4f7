/*
 * A recordings list for selecting rows: mouse moves and releases go straight to QListView, while
 * folding and refreshing use the shared AbstractListView helpers.
 */
#include "browse/views/RecordingViewSmall.h"

#include "browse/views/AbstractViewDelegate.h"
#include "recording/cSendung.h"
#include "store/Database.h"

RecordingViewSmall::RecordingViewSmall(QWidget *parent)
    : AbstractListView(parent)
{
    // In this mode a click toggles its row and leaves the other selected rows alone.
    setSelectionMode(QAbstractItemView::MultiSelection);
    connect(Database::instance(), &Database::updateRecording, this,
        &RecordingViewSmall::onRecordingChanged, Qt::QueuedConnection);
}

bool RecordingViewSmall::cloudRows() const
{
    return AbstractViewDelegate::isCloudGroup(listGroup());
}

void RecordingViewSmall::mouseMoveEvent(QMouseEvent *event)
{
    // Skips the AbstractListView level on purpose; calling that instead could bring back its row
    // actions.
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
    refreshWhileShown();
}
