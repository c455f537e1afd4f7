/*
 * Builds the action menu of a cloud recording and carries out its clicks. init splits on the
 * state: a planned or running recording gets the regular toggle and stop, any other one play or
 * download, and delete. The slots take the item from a QPointer, since it may have gone while the
 * menu was open. Stopping and playing are static functions so that the menu of a single episode
 * can share them.
 */
#include "dialogs/CloudBroadcastHoverWidget.h"

#include "dialogs/BroadcastHoverWidget.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QTimer>

namespace
{

constexpr int kRecordingNow = 5;
constexpr int kNoStream = 9;
constexpr int kStorageFull = 13;

} // namespace

CloudBroadcastHoverWidget::CloudBroadcastHoverWidget(int index, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(index);
}

bool CloudBroadcastHoverWidget::isPlannedState(int status)
{
    // A recording that is running now belongs to this set too, so it offers stop and neither
    // download nor delete.
    return status == 4 || status == kRecordingNow || status == 15 || status == 16;
}

void CloudBroadcastHoverWidget::init(QPoint position, int background, int value, int itemId)
{
    m_item = Database::instance()->GetCloudSendung(itemId, false);
    // Comes before the null check, so an id that loads nothing still gives a placed panel, though
    // without entries.
    RowMenu::init(position, background, value, itemId);
    cSendung *item = m_item.data();
    if (!item)
        return;
    connect(addEntry(tr("TEXT_OPTIONS_DET"), tr("TEXT_OPTIONS_TOOL_DET"), LeftColumn, Row1, 147),
        &Label::clicked, this, &CloudBroadcastHoverWidget::slotDetail);
    if (isPlannedState(item->status)) {
        Label *toggle = addRegularToggle(item->IsRegelmaessigeSendung() != 0);
        connect(toggle, &Label::clicked, this, &CloudBroadcastHoverWidget::slotToogleRegular);
        connect(addEntry(tr("TEXT_OPTIONS_REC_STOP"), tr("TEXT_OPTIONS_TOOL_REC_STOP"), RightColumn,
                    Row1, 266),
            &Label::clicked, this, &CloudBroadcastHoverWidget::slotStopRecord);
        return;
    }
    // The local copy is asked for first, so a recording in state 9 or 13 can still be played if it
    // was downloaded. Without a copy those two states get neither entry, which leaves details and
    // delete.
    if (item->HasAlreadyBeenDownloaded())
        connect(addEntry(tr("TEXT_OPTIONS_LISTEN"), tr("TEXT_OPTIONS_TOOL_LISTEN"), LeftColumn,
                    Row2, 159),
            &Label::clicked, this, &CloudBroadcastHoverWidget::slotWiedergeben);
    else if (item->status != kNoStream && item->status != kStorageFull)
        connect(addEntry(tr("TEXT_OPTIONS_DOWNLOAD"), tr("TEXT_OPTIONS_TOOL_DOWNLOAD"), LeftColumn,
                    Row2, 299),
            &Label::clicked, this, &CloudBroadcastHoverWidget::slotDownload);
    connect(addEntry(tr("TEXT_OPTIONS_DELETE"), tr("TEXT_OPTIONS_TOOL_DELETE_FROM_CLOUD"),
                RightColumn, Row2, 158),
        &Label::clicked, this, &CloudBroadcastHoverWidget::slotDeleteFromCloud);
}

void CloudBroadcastHoverWidget::slotDetail()
{
    RowMenuHost *host = RowMenuHost::instance();
    if (!isMainHoverWidget()) {
        host->showDetailsBtn(index(), 0);
        return;
    }
    QTimer::singleShot(0, this, [this] { setFocus(); });
    openBrowseScreen();
    if (host->hasNavigationTree()) {
        if (host->detailPageVisible(RowMenuHost::BroadcastDetail))
            return;
        host->setCurrentNavItem(15, 16);
        // In the main window index() holds the recording's id, so it has to be turned into a row
        // of the cloud view. A negative row means there is none to open; the menu then only takes
        // the focus.
        const int row = host->rowOf(RowMenuHost::CloudView, index());
        if (row >= 0)
            host->showDetailsBtnDelayed(row, 0);
    }
    setFocus(Qt::OtherFocusReason);
}

void CloudBroadcastHoverWidget::slotToogleRegular()
{
    BroadcastHoverWidget::toggleRegular(
        m_item.data(), BroadcastHoverWidget::StartNotice::EveryAiring);
}

void CloudBroadcastHoverWidget::stopCloudRecording(cSendung *item)
{
    if (!item)
        return;
    // Decided by the state at the time of the call: a recording that has started since the menu
    // was built is ended, not deleted.
    if (item->status == kRecordingNow)
        item->changeRecording(QString(), QStringLiteral("NOW"), QString());
    else
        item->DeleteRecording();
}

void CloudBroadcastHoverWidget::slotStopRecord()
{
    stopCloudRecording(m_item.data());
}

void CloudBroadcastHoverWidget::playLocalCopy(cSendung *cloudItem, bool fromCopy)
{
    if (!cloudItem)
        return;
    const int localId = cloudItem->GetDownloadedSendung();
    Database *db = Database::instance();
    // An id of 0 stands for no local copy and is not looked up.
    cSendung *local = localId != 0 ? db->GetSendung(localId, false) : nullptr;
    if (!local)
        return;
    QStringList files;
    QStringList titles;
    int start = 0;
    for (const QString &text : local->GetFolgenList().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        cSendung *member = db->GetSendung(text.toInt(), false);
        if (!member)
            continue; // a purged row
        // Taken before the member's own files are appended, so files.size() is the place of its
        // first file: if the members before it added 2 files, start is 2. It stays 0 if the copy
        // is not in the list.
        if (fromCopy && member->id == localId)
            start = files.size();
        files << member->GetPlaylist();
        titles << member->m_playlistTitles;
    }
    RowMenuHost::instance()->playFiles(local, files, titles, start);
}

void CloudBroadcastHoverWidget::slotWiedergeben()
{
    playLocalCopy(m_item.data(), false);
}

void CloudBroadcastHoverWidget::slotDownload()
{
    cSendung *item = m_item.data();
    if (!item)
        return;
    item->IsRegelmaessigeSendung(); // fills the group id
    // A group id other than 0 loads the whole group. A single recording is started only if it is
    // not downloading yet, so a second click does not start it twice.
    if (item->m_groupId != 0)
        item->downloadGroupFromCloud();
    else if (!item->isDownloading())
        item->downloadFilesFromCloud();
}

void CloudBroadcastHoverWidget::slotDeleteFromCloud()
{
    cSendung *item = m_item.data();
    if (!item)
        return;
    openBrowseScreen();
    QList<cSendung *> items;
    // A list row can stand for a whole group, so all its recordings are put to the question; the
    // main window's menu concerns just the one.
    if (!isMainHoverWidget())
        items = groupedInCurrentList(item);
    // Also covers a row for which no group was found. The question for several is used from two
    // items on.
    if (items.isEmpty())
        items << item;
    askDelete(items,
        items.size() > 1 ? "TEXT_POPUP_DELETE_ALL_FROM_CLOUD_TEXT"
                         : "TEXT_POPUP_DELETE_FROM_CLOUD_TEXT",
        PopupFailure);
}
