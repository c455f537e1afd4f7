/*
 * Builds the icon menu of a single episode and carries out its clicks. init resolves two objects
 * from the model index, the row's item and the episode, and the episode's status then picks the
 * entries. The slots run later, so those that work on the episode fetch it again from its QPointer
 * and do nothing once the object is gone. Actions that change how the line looks end in
 * repaintList. The regular toggle is the exception among the actions: it works on the row's item.
 */
#include "dialogs/BroadcastSmallHoverWidget.h"

#include "core/LogCategories.h"
#include "dialogs/BroadcastHoverWidget.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QDebug>

namespace
{

constexpr int kFirstX = 29;

} // namespace

BroadcastSmallHoverWidget::BroadcastSmallHoverWidget(int row, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(row);
}

void BroadcastSmallHoverWidget::init(
    QPoint position, int background, int baseValue, QModelIndex &index, int episode)
{
    // Cleared first, so that an index that leads to no episode cannot leave the slots acting on
    // the one of an earlier init.
    m_episode = nullptr;
    Database *db = Database::instance();
    QVariantList ids;
    if (!index.isValid() || !index.model()) {
        m_rowItem = nullptr;
        m_rowId = -1;
    } else {
        m_rowId = index.data(Qt::DisplayRole).toInt();
        m_rowItem = db->GetSendung(m_rowId, false);
        ids = index.data(cSendung::GroupedIdsRole).toList();
        // The loader is passed in as a lambda, which lets the cloud menu use the same lookup with
        // GetCloudSendung.
        m_episode =
            existingEpisode(ids, episode, [db](int id) { return db->GetSendung(id, false); });
    }
    cSendung *item = m_episode.data();
    if (!item)
        return;
    m_position = episode;

    int x = kFirstX;
    connect(addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_DET"), x, 147), &Label::clicked, this,
        &BroadcastSmallHoverWidget::slotButtonDetails);
    QString homepage;
    bool withHome = false;
    // The episode's own status decides, not the row's, so two lines under one row can offer
    // different entries: a finished part (2) gets category, protect and delete, while a planned
    // one (1) gets settings, regular and stop.
    switch (item->status) {
    case 2:
        connect(addSmallEntry(tr("TEXT_OPTIONS_KATEGORIE"), tr("TEXT_OPTIONS_KATEGORIE"), x, 153),
            &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonAddCategory);
        {
            // The text names what a click will do, so a protected recording offers the OFF key.
            const char *key =
                item->geschuetzt ? "TEXT_OPTIONS_TOOL_PROTECT_OFF" : "TEXT_OPTIONS_TOOL_PROTECT";
            connect(addSmallEntry(tr(key), tr(key), x, 150), &Label::clicked, this,
                &BroadcastSmallHoverWidget::slotButtonProtectSequence);
        }
        connect(addSmallEntry(tr("TEXT_OPTIONS_TOOL_DELETE_SENDUNG"),
                    tr("TEXT_OPTIONS_TOOL_DELETE_SENDUNG"), x, 158),
            &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonDeleteSequence);
        break;
    case 1:
    case 3: {
        connect(
            addSmallEntry(tr("TEXT_OPTIONS_SETTINGS_DET"), tr("TEXT_OPTIONS_SETTINGS_DET"), x, 157),
            &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonSettings);
        // Read from the row's item because slotButtonRecRegularily toggles that same object;
        // without a row item the entry reads as not regular.
        const bool regular = m_rowItem && m_rowItem->IsRegelmaessigeSendung() != 0;
        Label *toggle = regular
            ? addSmallEntry(tr("TEXT_OPTIONS_REC_ONCE"), tr("TEXT_OPTIONS_TOOL_REC_ONCE"), x, 262)
            : addSmallEntry(
                  tr("TEXT_OPTIONS_REC_REGULAR_DET"), tr("TEXT_OPTIONS_REC_REGULAR_DET"), x, 262);
        connect(toggle, &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonRecRegularily);
        connect(
            addSmallEntry(tr("TEXT_OPTIONS_REC_STOP_DET"), tr("TEXT_OPTIONS_REC_STOP_DET"), x, 266),
            &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonStopRecording);
        homepage = item->homepage;
        withHome = true;
        break;
    }
    default:
        connect(addSmallEntry(tr("TEXT_OPTIONS_TOOL_TIMER"), tr("TEXT_OPTIONS_TOOL_TIMER"), x, 151),
            &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonTimer);
        homepage = m_rowItem ? m_rowItem->homepage : QString();
        withHome = true;
        break;
    }
    if (withHome) {
        // A homepage made only of blanks counts as none; the entry is then still added, but with
        // the no-homepage symbol and disabled.
        const bool empty = homepage.trimmed().isEmpty();
        Label *home = addSmallEntry(tr("TEXT_OPTIONS_TOOL_HOME_BROADCAST"),
            tr("TEXT_OPTIONS_TOOL_HOME_BROADCAST"), x, empty ? NoHomePageSymbol : 155);
        connect(home, &Label::clicked, this, &BroadcastSmallHoverWidget::slotButtonGotoHomepage);
        if (empty)
            keepDisabled(home);
    }
    // The base is given the row's id, not the episode's.
    RowMenu::init(position, background, baseValue, m_rowId);
}

void BroadcastSmallHoverWidget::repaintList()
{
    if (QWidget *list = parentWidget())
        list->update();
}

void BroadcastSmallHoverWidget::slotButtonDetails()
{
    // Part 0 is the row's item itself, so episodes count from 1: position 0 opens part 1, position
    // 2 opens part 3.
    RowMenuHost::instance()->showDetailsBtn(index(), m_position + 1);
}

void BroadcastSmallHoverWidget::slotButtonTimer()
{
    cSendung *item = m_episode.data();
    if (!item)
        return;
    // A local plan on the spot: the local-or-cloud choice belongs to the row menu.
    item->status = 1;
    // Saved after the status change, so that the item is already marked as planned when it is
    // saved and when its timer starts.
    item->Save(true);
    item->StartTimer();
    repaintList();
}

void BroadcastSmallHoverWidget::slotButtonGotoHomepage()
{
    cSendung *item = m_episode.data();
    if (!item)
        return;
    qCDebug(lcDialogs) << "BroadcastSmallHoverWidget calling homepage:" << item->homepage;
    openHomePage(item->homepage);
}

void BroadcastSmallHoverWidget::slotButtonAddCategory()
{
    cSendung *item = m_episode.data();
    if (!item)
        return;
    DialogOpener::newCategory(item->id, NewCategory::RecordingCategory, popupParent());
}

void BroadcastSmallHoverWidget::slotButtonProtectSequence()
{
    cSendung *item = m_episode.data();
    if (!item)
        return;
    // Taken before the call, which may change the field, so that the notice names the right
    // direction: a recording that was protected gets the OFF notice.
    const bool wasProtected = item->geschuetzt != 0;
    item->SchuetzeAufnahme(wasProtected);
    if (wasProtected)
        notice("TEXT_POPUP_PROTECT_OFF_TITEL", "TEXT_POPUP_PROTECT_OFF_TEXT");
    else
        notice("TEXT_POPUP_PROTECT_ON_TITEL", "TEXT_POPUP_PROTECT_ON_TEXT");
    repaintList();
}

void BroadcastSmallHoverWidget::slotButtonDeleteSequence()
{
    // A list of one: the other episodes of the row are not part of the question.
    if (cSendung *item = m_episode.data())
        askDelete({item}, "TEXT_POPUP_DELETE_TEXT", PopupWarning);
}

void BroadcastSmallHoverWidget::slotButtonSettings()
{
    if (cSendung *item = m_episode.data())
        RowMenuHost::instance()->openRecordingOptions({item->id}, false, popupParent());
}

void BroadcastSmallHoverWidget::slotButtonStopRecording()
{
    // The status is read at the click, not when the menu was built. An episode that was planned
    // (1) when the menu opened may be recording (3) by now, and then needs the stop call instead
    // of the timer abort.
    cSendung *item = m_episode.data();
    if (!item)
        return;
    // Only this episode: a regular recording of the broadcast stays.
    if (item->status == 1)
        item->AbortTimer(true);
    else
        item->OnStopRecordTimer(false);
    repaintList();
}

void BroadcastSmallHoverWidget::slotButtonRecRegularily()
{
    // The rule belongs to the row's item, so this changes the whole broadcast; the notice follows
    // the kind of rule made, by the default argument.
    BroadcastHoverWidget::toggleRegular(m_rowItem.data());
}
