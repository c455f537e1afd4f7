/*
 * Plays or shows recordings, and serves planned cloud recordings with the same code by asking
 * cloudRows() at each lookup. Row and episode clicks meet in playOrShow(), which picks the detail
 * page or builds one play list from the whole row. Episode numbers refer to the list from
 * realEpisodes(), so the click handler and the play list must both use it.
 */
#include "browse/views/RecordingView.h"

#include "recording/cSendung.h"
#include "store/Database.h"

RecordingView::RecordingView(QWidget *parent)
    : AbstractListView(parent)
{
    // Queued, so the list refreshes from the event loop and not inside the code that emits the
    // change.
    connect(Database::instance(), &Database::updateRecording, this,
        &RecordingView::onRecordingChanged, Qt::QueuedConnection);
}

bool RecordingView::cloudRows() const
{
    return listGroup() == FilterManager::CloudPlannedRecordingGroup;
}

void RecordingView::handleLineClicked(const QModelIndex &index)
{
    playOrShow(index, sendungOf(index, cloudRows()), -1);
}

QList<cSendung *> RecordingView::realEpisodes(const QModelIndex &index) const
{
    QList<cSendung *> out;
    cSendung *row = sendungOf(index, cloudRows());
    if (!row)
        return out;
    // An episode purged meanwhile has no object: it has no line, no files and no position.
    for (cSendung *episode : row->GetFolgen(index)) {
        if (episode)
            out << episode;
    }
    return out;
}

void RecordingView::handleFolgeClicked(QModelIndex &index, int part)
{
    if (!sendungOf(index, cloudRows()))
        return;
    // value() yields null for a part outside the list, and playOrShow() then does nothing.
    playOrShow(index, realEpisodes(index).value(part), part);
}

void RecordingView::playOrShow(const QModelIndex &index, cSendung *item, int episode)
{
    if (!item)
        return;
    ResultListHost *host = ResultListHost::current();
    if (item->status == cSendung::Planned || item->status == cSendung::CloudPlanned ||
        item->status == cSendung::CloudRecording) {
        // Shifts from the zero-based episode to the host's part number: -1 becomes 0, the row's
        // item, and episode 0 becomes part 1.
        host->showDetailsBtn(index.row(), episode + 1);
        return;
    }
    QStringList files;
    QStringList titles;
    int start = 0;
    const QList<cSendung *> episodes = realEpisodes(index);
    for (int i = 0; i < episodes.size(); ++i) {
        const QStringList partFiles = episodes.at(i)->GetPlaylist();
        // The start counts files, not episodes, as one recording may have several. With 2, 1 and 3
        // files, episode 2 starts at file index 3. For -1 nothing is added and play begins at 0.
        if (i < episode)
            start += int(partFiles.size());
        files << partFiles;
        titles << episodes.at(i)->m_playlistTitles;
    }
    // Empty lists tell the host to play the item by its id alone.
    if (files.isEmpty())
        host->playSendung(item->id, QStringList(), QStringList(), 0);
    else
        host->playSendung(item->id, files, titles, start);
}

void RecordingView::handleOpenOption(QModelIndex &index)
{
    toggleOpen(index, cloudRows());
}

bool RecordingView::isOpen(const QModelIndex &index)
{
    cSendung *item = sendungOf(index, cloudRows());
    return item && item->listOpen;
}

void RecordingView::handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *)
{
    openRowPanel(cloudRows() ? ResultListHost::CloudBroadcastPanel : ResultListHost::BroadcastPanel,
        buttonRect, id, index, 23, 24);
}

void RecordingView::handleSmallHoverWidget(QRect &partRect, int part, QModelIndex &index, QWidget *)
{
    openEpisodePanel(ResultListHost::BroadcastEpisodePanel, partRect, part, index);
}

void RecordingView::onRecordingChanged()
{
    refreshWhileShown();
}
