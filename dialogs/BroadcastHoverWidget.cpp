/*
 * Builds the option menu of one broadcast and carries out what is clicked. init() looks the
 * broadcast up and chooses the entries by its status, and each entry's click leads to one slot.
 * The slots share m_broadcast and check it for null before using it, while the status is read at
 * the click and may differ from the one the menu was built for. Pages and dialogs are opened
 * through RowMenuHost and DialogOpener, whereas changes to timers and repeats go straight to the
 * cSendung.
 */
#include "dialogs/BroadcastHoverWidget.h"

#include "browse/models/FilterManager.h"
#include "core/PlayerHelpers.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cSendung.h"
#include "recording/deleteSendung.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QTimer>

BroadcastHoverWidget::BroadcastHoverWidget(int index, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(index);
}

// Has to run before the slots can act, since it sets m_broadcast. The base class is set up even
// when the id names no broadcast; the menu then gets no entries from here.
void BroadcastHoverWidget::init(QPoint position, int background, int baseValue, int broadcastId)
{
    m_broadcast = Database::instance()->GetSendung(broadcastId, false);
    RowMenu::init(position, background, baseValue, broadcastId);
    cSendung *item = m_broadcast.data();
    if (!item)
        return;

    // The entries follow the stage of the recording: 0 has no timer yet, 1 waits for its start, 3
    // is being recorded and 2 is finished. Another status adds nothing.
    switch (item->status) {
    case 0:
        connect(
            addEntry(tr("TEXT_OPTIONS_DET"), tr("TEXT_OPTIONS_TOOL_DET"), LeftColumn, Row1, 147),
            &Label::clicked, this, &BroadcastHoverWidget::slotDetail);
        connect(addEntry(tr("TEXT_OPTIONS_TIMER"), tr("TEXT_OPTIONS_TOOL_TIMER"), RightColumn, Row1,
                    151),
            &Label::clicked, this, &BroadcastHoverWidget::slotRecord);
        addHomeEntry(RightColumn, Row2);
        connect(addEntry(tr("TEXT_OPTIONS_EMPFEHLEN"), tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST"),
                    RightColumn, Row3, 154),
            &Label::clicked, this, &BroadcastHoverWidget::slotRecommend);
        break;
    case 1:
    case 3: {
        connect(
            addEntry(tr("TEXT_OPTIONS_DET"), tr("TEXT_OPTIONS_TOOL_DET"), LeftColumn, Row1, 147),
            &Label::clicked, this, &BroadcastHoverWidget::slotDetail);
        connect(addEntry(tr("TEXT_OPTIONS_SETTINGS"), tr("TEXT_OPTIONS_TOOL_SETTINGS"), LeftColumn,
                    Row2, 157),
            &Label::clicked, this, &BroadcastHoverWidget::slotSettings);
        Label *toggle = addRegularToggle(item->IsRegelmaessigeSendung() != 0);
        connect(toggle, &Label::clicked, this, &BroadcastHoverWidget::slotToogleRegular);
        connect(addEntry(tr("TEXT_OPTIONS_REC_STOP"), tr("TEXT_OPTIONS_TOOL_REC_STOP"), RightColumn,
                    Row1, 266),
            &Label::clicked, this, &BroadcastHoverWidget::slotStopRecord);
        addHomeEntry(RightColumn, Row2);
        // The cloud is offered only while the timer is still waiting; at status 3 this place stays
        // empty.
        if (item->status == 1)
            connect(addEntry(tr("TEXT_OPTIONS_CLOUD"),
                        tr("TEXT_OPTIONS_TOOL_RECORD_IN_CLOUD_BROADCAST"), RightColumn, Row3, 146),
                &Label::clicked, this, &BroadcastHoverWidget::slotRecordInCloud);
        break;
    }
    case 2:
        connect(
            addEntry(tr("TEXT_OPTIONS_DET"), tr("TEXT_OPTIONS_TOOL_DET"), LeftColumn, Row1, 147),
            &Label::clicked, this, &BroadcastHoverWidget::slotDetail);
        connect(addEntry(tr("TEXT_OPTIONS_KATEGORIE"), tr("TEXT_OPTIONS_TOOL_KATEGORIE"),
                    LeftColumn, Row2, 153),
            &Label::clicked, this, &BroadcastHoverWidget::slotAddCategory);
        // Both variants use the same place and symbol and differ only in wording. The label is
        // kept so that slotProtect() can swap the text while the menu stays open.
        m_protect = item->geschuetzt
            ? addEntry(tr("TEXT_OPTIONS_PROTECT_OFF"), tr("TEXT_OPTIONS_TOOL_PROTECT_OFF"),
                  RightColumn, Row1, 150)
            : addEntry(tr("TEXT_OPTIONS_PROTECT"), tr("TEXT_OPTIONS_TOOL_PROTECT"), RightColumn,
                  Row1, 150);
        connect(m_protect, &Label::clicked, this, &BroadcastHoverWidget::slotProtect);
        connect(addEntry(tr("TEXT_OPTIONS_DELETE"), tr("TEXT_OPTIONS_TOOL_DELETE_RECORD"),
                    RightColumn, Row2, 158),
            &Label::clicked, this, &BroadcastHoverWidget::slotDeleteRecording);
        connect(addEntry(tr("TEXT_OPTIONS_OPEN_FOLDER"), tr("TEXT_OPTIONS_TOOL_OPEN_FOLDER"),
                    LeftColumn, Row3, 160),
            &Label::clicked, this, &BroadcastHoverWidget::slotOpenFolder);
        break;
    default:
        break;
    }
}

// Needs a non-null m_broadcast, which init() has checked before calling. An address made only of
// spaces counts as missing; the entry then still appears, but disabled and with another symbol.
void BroadcastHoverWidget::addHomeEntry(int x, int y)
{
    const bool empty = m_broadcast->homepage.trimmed().isEmpty();
    Label *home = addEntry(tr("TEXT_OPTIONS_HOME"), tr("TEXT_OPTIONS_TOOL_HOME_BROADCAST"), x, y,
        empty ? NoHomePageSymbol : 155);
    connect(home, &Label::clicked, this, &BroadcastHoverWidget::slotHomepage);
    if (empty)
        keepDisabled(home);
}

void BroadcastHoverWidget::slotDetail()
{
    cSendung *item = m_broadcast.data();
    RowMenuHost *host = RowMenuHost::instance();
    // A menu that belongs to a list row already knows its index and can show the details directly.
    // The main one has to bring up the right list and find the row first.
    if (!isMainHoverWidget()) {
        host->showDetailsBtn(index(), 0);
        return;
    }
    // Runs when control is back in the event loop, so the focus is set after the screen change
    // below.
    QTimer::singleShot(0, this, [this] { setFocus(); });
    openBrowseScreen();
    // The null check comes this late because the browse screen is opened even without a broadcast.
    // Nothing more is done when the detail page is already showing.
    if (!item || !host->hasNavigationTree() ||
        host->detailPageVisible(RowMenuHost::BroadcastDetail))
        return;
    // Only a finished recording (status 2) is looked up in the recordings list; planned and
    // running ones are found in the broadcast list, like those without a timer.
    RowMenuHost::View view = RowMenuHost::BroadcastView;
    if (item->status == 2) {
        host->setCurrentNavItem(11, 12);
        view = RowMenuHost::RecordingView;
    } else {
        host->setCurrentNavItem(18, 19);
    }
    // The row is looked up at once, in the view that matches the navigation item just selected;
    // only the showing is delayed.
    host->showDetailsBtnDelayed(host->rowOf(view, item->id), 0);
}

void BroadcastHoverWidget::slotRecord()
{
    if (cSendung *item = m_broadcast.data())
        RowMenuHost::instance()->planRecording(item, popupParent());
}

void BroadcastHoverWidget::slotRecordInCloud()
{
    if (cSendung *item = m_broadcast.data())
        item->DoCloudRecording();
}

// Has three outcomes: an existing repeat is removed, a manual recording is passed on to the rule
// dialog, and anything else gets a repeat. The last two differ by sendung_id, which is 0 for a
// manual recording.
void BroadcastHoverWidget::toggleRegular(cSendung *item, StartNotice startNotice)
{
    if (!item)
        return;
    if (item->IsRegelmaessigeSendung() != 0) {
        item->UnsetRegelmaessigeSendung();
        notice("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL",
            "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT");
    } else if (item->sendung_id == 0) {
        // A manual recording has no guide identity to repeat: the user sets a rule.
        RowMenuHost::instance()->openRegularRecording(item->id, item->m_isCloud, popupParent());
        // Leaves before the list update at the end, as no repeat has been set here.
        return;
    } else {
        // The returned kind selects the notice: 1 gives the first, 2 the second and another value
        // none. With EveryAiring the first notice appears whatever the kind, so a 2 no longer
        // reaches the second.
        const int kind = item->SetRegelmaessigeSendung();
        if (kind == 1 || startNotice == StartNotice::EveryAiring)
            notice("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL",
                "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TEXT");
        else if (kind == 2)
            notice("TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TITEL",
                "TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TEXT");
    }
    FilterManager::instance()->updateModel();
}

void BroadcastHoverWidget::slotToogleRegular()
{
    toggleRegular(m_broadcast.data());
}

void BroadcastHoverWidget::slotStopRecord()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    // Stopping also ends the repeat, not just this one airing, and does so before the timer itself
    // is dealt with.
    if (item->IsRegelmaessigeSendung() != 0) {
        item->UnsetRegelmaessigeSendung();
        notice("TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL",
            "TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT");
    }
    // A timer still waiting is aborted, otherwise the running recording is stopped. If the menu
    // was opened at status 1 and recording began before the click, the second path is taken.
    if (item->status == 1)
        item->AbortTimer(true);
    else
        item->OnStopRecordTimer(false);
}

void BroadcastHoverWidget::slotHomepage()
{
    if (cSendung *item = m_broadcast.data())
        openHomePage(item->homepage);
}

void BroadcastHoverWidget::slotRecommend()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    openBrowseScreen();
    DialogOpener::recommend(item->id, RecommendStation::BroadcastRecommend, popupParent());
}

void BroadcastHoverWidget::slotAddCategory()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    openBrowseScreen();
    DialogOpener::newCategory(item->id, NewCategory::RecordingCategory, popupParent());
}

void BroadcastHoverWidget::slotSettings()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    openBrowseScreen();
    QList<int> ids;
    // Episodes 12 and 15 under one row give the ids 12, 15 and a group; an empty result gives just
    // this item and no group. The order counts, because the options dialog takes the rule and the
    // running state from the first id.
    for (cSendung *folge : groupedInCurrentList(item))
        ids << folge->id;
    const bool group = !ids.isEmpty();
    if (!group)
        ids << item->id;
    RowMenuHost::instance()->openRecordingOptions(ids, group, popupParent());
}

void BroadcastHoverWidget::slotProtect()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    // The flag is read before the call, which may change it, and the label below is chosen from
    // this earlier state: what was protected now offers protection again.
    const bool wasProtected = item->geschuetzt != 0;
    (new deleteSendung(item, popupParent()))->DoSchuetzen(wasProtected);
    // The label exists only in a menu built for status 2.
    if (!m_protect)
        return;
    if (wasProtected) {
        m_protect->setText(tr("TEXT_OPTIONS_PROTECT"));
        m_protect->setToolTip(tr("TEXT_OPTIONS_TOOL_PROTECT"));
    } else {
        m_protect->setText(tr("TEXT_OPTIONS_PROTECT_OFF"));
        m_protect->setToolTip(tr("TEXT_OPTIONS_TOOL_PROTECT_OFF"));
    }
}

void BroadcastHoverWidget::slotDeleteRecording()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    // The main menu deletes just its own broadcast, while a row's menu takes all the episodes
    // grouped under that row. An empty group falls back to the single item.
    QList<cSendung *> items;
    if (!isMainHoverWidget())
        items = groupedInCurrentList(item);
    if (items.isEmpty())
        items << item;
    openBrowseScreen();
    // The question depends on the number of items, so a group of one is asked about like a single
    // recording. The macro only marks the keys for translation and passes them on untranslated.
    askDelete(items,
        items.size() > 1 ? QT_TRANSLATE_NOOP("BroadcastHoverWidget", "TEXT_POPUP_DELETE_ALL_TEXT")
                         : QT_TRANSLATE_NOOP("BroadcastHoverWidget", "TEXT_POPUP_DELETE_TEXT"),
        PopupFailure);
}

void BroadcastHoverWidget::slotOpenFolder()
{
    cSendung *item = m_broadcast.data();
    if (!item)
        return;
    // If a recording has several files, the first alone decides which folder opens.
    const QStringList files = item->GetPlaylist();
    // Without files the recordings folder is shown, as on the detail page.
    openFolderOf(
        files.isEmpty() ? PlayerHelpers::getPath(PlayerHelpers::RecordingPath) : files.first());
}
