// The actions of the broadcast detail page: what its labels and icons do.

#include "browse/views/BroadcastDetailView.h"

#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailPageHost.h"
#include "core/PlayerHelpers.h"
#include "dialogs/RecordingPlanner.h"
#include "recording/cSendung.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/PlayerPopup.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace
{
// Handed to the recording question in slotTimer() as its answerKey, while DontAsk goes in as its
// rememberKey; the two must not be swapped.
const QString RecordInCloud = QStringLiteral("CFG_Internet_record_in_cloud");
const QString DontAsk = QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud");

// Asks the host anew on each call, so a popup opened after an event loop gets the parent that is
// valid then.
QWidget *popups()
{
    return DetailPageHost::current()->popupParent();
}

// Ties a page refresh to the end of a dialog object. A null dialog is accepted and connects
// nothing. The signal is destroyed(), so merely hiding the dialog does not refresh, and because
// the page is the receiver, Qt drops the connection if the page goes first.
void refreshWhenClosed(QObject *dialog, BroadcastDetailView *page)
{
    if (dialog)
        QObject::connect(dialog, &QObject::destroyed, page, &DetailView::refresh);
}
} // namespace

// Tells whether the page is still in the state a caller noted before it ran an event loop. `shown`
// is only compared and not dereferenced, so it may point to an object that has been deleted
// meanwhile. A page that has lost its row counts as changed.
bool BroadcastDetailView::stillShows(int id, int part, cSendung *shown) const
{
    return m_id == id && m_part == part && m_sendung == shown && m_rowSendung;
}

// Lets the page that is now current find its row again after the list was rebuilt. The cast gives
// null both for no page and for a widget that is no DetailView; this page then stands in. The
// buttons are updated last, once the row has been followed.
void BroadcastDetailView::followRow()
{
    DetailPageHost *host = DetailPageHost::current();
    auto *page = qobject_cast<DetailView *>(host->currentDetailView());
    if (!page)
        page = this;
    page->followRowById();
    host->setDetailButtonState();
}

// Plans the recording of the row, in the cloud or locally. The planner's decision is carried out
// at once if it names a place; only Ask leaves the switch and goes on to the question below.
void BroadcastDetailView::slotTimer()
{
    cSendung *row = m_rowSendung;
    if (!row)
        return;
    DetailPageHost *host = DetailPageHost::current();
    // The rule every place that plans shares; only the question is the page's own, so that it
    // waits here and the page can check itself afterwards.
    switch (RecordingPlanner::decide()) {
    case RecordingPlanner::Decision::Cloud:
        host->planRecording(row, true);
        return;
    case RecordingPlanner::Decision::Local:
        host->planRecording(row, false);
        refresh();
        return;
    case RecordingPlanner::Decision::Ask:
        break;
    }
    DetailDialogs::Question question;
    question.title = tr("TEXT_POPUP_ASK_RECORD_IN_CLOUD_TITEL");
    question.text = tr("TEXT_POPUP_ASK_RECORD_IN_CLOUD_TEXT");
    question.type = PopupQuestion;
    question.answers = {{1, tr("TEXT_POPUP_JA")}, {0, tr("TEXT_POPUP_NEIN")}};
    question.rememberKey = DontAsk;
    question.answerKey = RecordInCloud;
    question.applicationModal = true;
    // Becomes null if the page is deleted while the question is open. It has to be tested before
    // stillShows(), which reads members of the page. Id, part and broadcast are copied to locals
    // because the members can change in that time.
    QPointer<BroadcastDetailView> self(this);
    const int id = m_id;
    const int part = m_part;
    cSendung *shown = m_sendung;
    const int answer = DetailDialogs::current()->ask(question, popups());
    // The question ran an event loop: the page may be gone or show something else by now.
    if (!self || !stillShows(id, part, shown) || m_rowSendung != row)
        return;
    // Closing the question is a cancel: nothing is planned.
    if (answer == 1)
        host->planRecording(row, true);
    else if (answer == 0)
        host->planRecording(row, false);
    // Also reached when the question was closed without an answer.
    refresh();
}

// Opens the recording settings for the row. A group row hands over the ids of its episodes, so
// that the dialog covers the whole group; otherwise the list holds just the id of the shown
// broadcast. The page refreshes itself when the dialog is destroyed.
void BroadcastDetailView::slotAufnahmeEinstellungen()
{
    if (!m_sendung || !m_rowSendung)
        return;
    QList<int> ids;
    if (m_groupRow) {
        // The list may hold null entries, here as in the other loops over episodes().
        for (cSendung *episode : episodes()) {
            if (episode)
                ids << episode->id;
        }
    } else {
        ids << m_sendung->id;
    }
    refreshWhenClosed(
        DetailDialogs::current()->openAufnahmeEinstellungen(ids, m_groupRow, this), this);
}

// Switches regular recording of the row on or off. A row that is already regular is released; one
// without a sendung_id needs the dialog; for the others SetRegelmaessigeSendung() does the work,
// and its result picks the notice: 1 and 2 each have their own text, while other results show
// none.
void BroadcastDetailView::slotRegelmaessigAufnehmen()
{
    cSendung *row = m_rowSendung;
    if (!row)
        return;
    DetailDialogs *dialogs = DetailDialogs::current();
    if (row->IsRegelmaessigeSendung() != 0) {
        row->UnsetRegelmaessigeSendung();
        dialogs->notice(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL"),
            tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT"), PopupNotice, popups());
    } else if (row->sendung_id == 0) {
        // Leaves before the model update below, since the row itself was not changed here; the
        // page follows when the dialog is destroyed.
        refreshWhenClosed(dialogs->openRegularRecording(row->id, row->m_isCloud, this), this);
        return;
    } else {
        const int kind = row->SetRegelmaessigeSendung();
        if (kind == 1)
            dialogs->notice(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL"),
                tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TEXT"), PopupNotice, popups());
        else if (kind == 2)
            dialogs->notice(tr("TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TITEL"),
                tr("TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TEXT"), PopupNotice, popups());
    }
    FilterManager::instance()->updateModel();
    // Set before refresh(), so the page is rebuilt for the row as a whole and not for the episode
    // that was selected before the model changed.
    m_part = 0;
    refresh();
}

// Cancels a recording by the way that fits its state: a cloud recording goes through slotDelete()
// with its question, a planned one loses its timer, and one in another state is stopped. The local
// ways ask nothing.
void BroadcastDetailView::slotAufnahmeAbbrechen()
{
    cSendung *row = m_rowSendung;
    if (!m_sendung || !row)
        return;
    if (m_sendung->m_isCloud) {
        slotDelete();
        return;
    }
    DetailPageHost *host = DetailPageHost::current();
    // Cancelling also ends regular recording; otherwise the row would still count as regular after
    // its timer is gone.
    if (row->IsRegelmaessigeSendung() != 0) {
        row->UnsetRegelmaessigeSendung();
        DetailDialogs::current()->notice(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL"),
            tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT"), PopupNotice, popups());
    }
    if (row->status == cSendung::Planned) {
        // In the list of planned recordings the cancelled row drops out, so the page first moves
        // to a neighbour or back to the list. `row` was taken at the top and therefore still means
        // the cancelled recording, even if the page now shows another one.
        const bool plannedList = host->currentGroup() == FilterManager::PlannedRecordingGroup;
        if (plannedList && !showNextItemIfPossible())
            host->showListView();
        // Off the clock at once, so the recorder does not start it later.
        row->AbortTimer(true);
        // The list is rebuilt only after the timer was aborted, and the page then looks for its
        // row in the new list. This takes the place of the delayed refresh below.
        if (plannedList) {
            FilterManager::instance()->slotRefreshListModel();
            followRow();
            return;
        }
    } else {
        row->OnStopRecordTimer();
    }
    // Reached for a stopped recording and for a planned one cancelled outside the planned list.
    // With the page as context object the call is dropped if the page is deleted before the time
    // is up.
    QTimer::singleShot(StopRefreshMs, this, &DetailView::refresh);
}

// Opens the folder of the first file only, even if the playlist spans several folders:
// /rec/a/1.mp3 followed by /rec/b/2.mp3 opens /rec/a.
void BroadcastDetailView::slotOpenFolder()
{
    cSendung *row = m_rowSendung;
    if (!row)
        return;
    const QStringList files = row->GetPlaylist();
    // Without a file the recordings folder is the natural place to look.
    const QString folder =
        files.isEmpty() ? PlayerHelpers::getPath(2) : QFileInfo(files.first()).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Plans the shown broadcast for the cloud without consulting RecordingPlanner, as the place is
// already settled by the action. Does nothing for one that is in the cloud already.
void BroadcastDetailView::slotMoveToCloud()
{
    if (m_sendung && !m_sendung->m_isCloud)
        DetailPageHost::current()->planRecording(m_sendung, true);
}

// Opens the manual recording dialog on an existing broadcast: the station comes from the row, the
// id from the shown broadcast. The station page opens the same dialog with 0 as the broadcast id.
void BroadcastDetailView::slotSendungsEinstellungen()
{
    if (!m_sendung || !m_rowSendung)
        return;
    refreshWhenClosed(DetailDialogs::current()->openManuellAufnahme(
                          m_rowSendung->channel_id, m_sendung->id, popups()),
        this);
}

void BroadcastDetailView::slotWiedergebenSender()
{
    if (!m_sendung)
        return;
    DetailPageHost::current()->playChannel(m_sendung->channel_id);
    Log::instance()->logData(
        QStringLiteral("BroadcastDetailView - Play Channel %1").arg(m_sendung->channel_id));
}

// Plays the shown broadcast. A cloud recording with a downloaded copy plays from that copy at
// once; without one its details are requested first and OnCloudDetailInfoReady() carries on. A
// local recording plays as part of a list made of all episodes of the row.
void BroadcastDetailView::slotWiedergeben()
{
    if (!m_sendung || !m_rowSendung)
        return;
    if (m_sendung->m_isCloud) {
        if (m_sendung->GetDownloadedSendung() != 0) {
            slotWiedergebenCloud();
            return;
        }
        // Noted before the request starts, so that the answer can be matched to it. A further
        // click on another broadcast overwrites the id.
        m_pendingCloudPlay = m_sendung->id;
        auto *request = new cInternet;
        connect(request, &cInternet::RequestComplete, this,
            &BroadcastDetailView::OnCloudDetailInfoReady);
        request->GetCloudRecordingDetails(QString::number(m_sendung->id));
        return;
    }
    QStringList files;
    QStringList titles;
    // An index into the flat list of files, not into the episodes. With episodes of 2, 1 and 3
    // files and the second one shown, start becomes 2, the position of its first file.
    int start = 0;
    for (cSendung *episode : episodes()) {
        if (!episode)
            continue;
        if (episode == m_sendung)
            start = files.size();
        files << episode->GetPlaylist();
        titles << episode->m_playlistTitles;
    }
    DetailPageHost *host = DetailPageHost::current();
    // With no files the host gets only the id and null lists.
    if (files.isEmpty())
        host->playSendung(m_id, nullptr, nullptr, 0);
    else
        host->playSendung(m_id, &files, &titles, start);
}

// Continues slotWiedergeben() once the cloud details have arrived. The noted id is cleared first,
// so a second answer finds 0 and starts nothing.
void BroadcastDetailView::OnCloudDetailInfoReady()
{
    const int asked = m_pendingCloudPlay;
    m_pendingCloudPlay = 0;
    // The answer plays what was asked for, and only while the page still shows it.
    if (asked == 0 || !m_sendung || m_sendung->id != asked || !m_sendung->m_isCloud)
        return;
    // Loaded before playback goes on. The call after it checks again for a downloaded copy, which
    // may have appeared while the request ran.
    m_sendung->LoadPlaylist();
    slotWiedergebenCloud();
}

// Plays a cloud recording, by its cloud id if GetDownloadedSendung() gives 0, otherwise from the
// files of the downloaded copy and the episodes listed with it. If that copy is no longer in the
// database, nothing is played.
void BroadcastDetailView::slotWiedergebenCloud()
{
    if (!m_sendung)
        return;
    DetailPageHost *host = DetailPageHost::current();
    const int copyId = m_sendung->GetDownloadedSendung();
    if (copyId == 0) {
        host->playCloudSendung(m_sendung->id, nullptr, nullptr, 0);
        return;
    }
    cSendung *copy = Database::instance()->GetSendung(copyId, false);
    if (!copy)
        return;
    QStringList files;
    QStringList titles;
    int start = 0;
    // A comma-separated list of ids. Empty parts are dropped and blanks trimmed, so "12, 13,"
    // gives 12 and 13. Ids the database does not know are skipped in the loop.
    const QStringList ids = copy->GetFolgenList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &text : ids) {
        cSendung *recorded = Database::instance()->GetSendung(text.trimmed().toInt(), false);
        if (!recorded)
            continue;
        // Compares objects, not ids, so it relies on the database returning the same object for
        // the same id; without a match playback starts at the first file.
        if (recorded == copy)
            start = files.size();
        files << recorded->GetPlaylist();
        titles << recorded->m_playlistTitles;
    }
    host->playSendung(copyId, &files, &titles, start);
}

// Toggles the protection of the row's recording and reports the new state.
void BroadcastDetailView::slotProtect()
{
    cSendung *row = m_rowSendung;
    if (!row)
        return;
    // Read before the call, which changes the protection. SchuetzeAufnahme() is given this old
    // state, so true goes in when the protection is to be lifted, and the notice is chosen from it
    // as well.
    const bool wasProtected = row->geschuetzt != 0;
    row->SchuetzeAufnahme(wasProtected);
    if (wasProtected)
        DetailDialogs::current()->notice(tr("TEXT_POPUP_PROTECT_OFF_TITEL"),
            tr("TEXT_POPUP_PROTECT_OFF_TEXT"), PopupNotice, popups());
    else
        DetailDialogs::current()->notice(tr("TEXT_POPUP_PROTECT_ON_TITEL"),
            tr("TEXT_POPUP_PROTECT_ON_TEXT"), PopupNotice, popups());
    refresh();
}

void BroadcastDetailView::slotAddCategory()
{
    if (m_rowSendung)
        DetailDialogs::current()->openNewCategory(m_rowSendung->id, 2, popups());
}

// Deletes what the row stands for after a question, or ends a cloud recording that is still
// running. Afterwards the page moves to a neighbouring item or back to the list.
void BroadcastDetailView::slotDelete()
{
    cSendung *row = m_rowSendung;
    cSendung *shown = m_sendung;
    if (!row || !shown)
        return;
    QList<cSendung *> items;
    for (cSendung *episode : episodes()) {
        if (episode)
            items << episode;
    }
    // A row without episodes stands for itself, so there is at least one item.
    if (items.isEmpty())
        items << row;
    const bool cloud = shown->m_isCloud;
    const bool recordingInCloud = shown->status == cSendung::CloudRecording;
    // A running cloud recording is tested first and ignores the number of items. After that number
    // and place decide: three local items give TEXT_POPUP_ALL_DELETE_TEXT, a single cloud item
    // TEXT_POPUP_DELETE_FROM_CLOUD_TEXT. QT_TRANSLATE_NOOP only marks the text for the translation
    // tools; the translation happens below and needs the same context name.
    const char *text = nullptr;
    if (recordingInCloud)
        text = cloud
            ? QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_CANCLE_CLOUD_RECORDING_TEXT")
            : QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_DELETE_TEXT");
    else if (items.size() == 1)
        text = cloud ? QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_DELETE_FROM_CLOUD_TEXT")
                     : QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_DELETE_TEXT");
    else
        text = cloud
            ? QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_DELETE_ALL_FROM_CLOUD_TEXT")
            : QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_ALL_DELETE_TEXT");
    DetailDialogs *dialogs = DetailDialogs::current();
    DetailDialogs::Question question;
    question.title = tr("TEXT_POPUP_DELETE_TITEL");
    question.text = QCoreApplication::translate("BroadcastDetailView", text);
    question.type = PopupWarning;
    question.answers = {{1, tr("TEXT_POPUP_JA")}, {0, tr("TEXT_POPUP_NEIN")}};
    QPointer<BroadcastDetailView> self(this);
    const int id = m_id;
    const int part = m_part;
    const int answer = dialogs->ask(question, popups());
    // The question ran an event loop: the page may be gone or show something else by now, and
    // its items then are not the ones the user was asked about.
    if (!self || answer != 1 || !stillShows(id, part, shown) || m_rowSendung != row)
        return;
    // Ends only the shown recording; the collected items are left alone.
    if (recordingInCloud) {
        DetailPageHost::current()->endCloudRecordingNow(shown);
    } else {
        // A failure does not stop the loop: the remaining items are still tried, and a single
        // failure turns the one notice at the end into the failure text. For cloud items no notice
        // is shown here.
        bool failed = false;
        for (cSendung *item : std::as_const(items)) {
            if (!item->DeleteRecording())
                failed = true;
        }
        if (!cloud) {
            if (failed)
                dialogs->notice(tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
                    tr("TEXT_POPUP_DELETE_FAIL_TEXT"), PopupFailure, popups());
            else
                dialogs->notice(tr("TEXT_POPUP_DELETE_OK_TITEL"), tr("TEXT_POPUP_DELETE_OK_TEXT"),
                    PopupNotice, popups());
        }
        // Tested again because the page may have gone while the items were deleted or the notice
        // was shown; the lines below use its members.
        if (!self)
            return;
    }
    // The page leaves the deleted item before the list is rebuilt, and followRow() then finds the
    // row of the new item in the fresh list.
    if (!showNextItemIfPossible())
        DetailPageHost::current()->showListView();
    FilterManager::instance()->slotRefreshListModel();
    followRow();
}

void BroadcastDetailView::slotDownload()
{
    if (!m_rowSendung)
        return;
    m_rowSendung->downloadFilesFromCloud();
    refresh();
}

void BroadcastDetailView::slotGoHome()
{
    if (m_rowSendung)
        openWebAddress(m_rowSendung->homepage);
}

// Needs a sendung_id other than 0, yet the dialog is given the row's own id.
void BroadcastDetailView::slotRecommend()
{
    if (m_rowSendung && m_rowSendung->sendung_id != 0)
        DetailDialogs::current()->openRecommend(m_rowSendung->id, 1, popups());
}
