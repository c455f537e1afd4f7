/*
 * Builds the icon menu of one episode under a grouped cloud row and carries out its clicks. init
 * finds the episode through the index's grouped ids, and the list of ready states decides between
 * play or download with delete on one side and stop on the other. Stopping and playing go to the
 * static functions of CloudBroadcastHoverWidget, so both menus behave alike.
 */
#include "dialogs/CloudBroadcastSmallHoverWidget.h"

#include "dialogs/CloudBroadcastHoverWidget.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

CloudBroadcastSmallHoverWidget::CloudBroadcastSmallHoverWidget(int index, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(index);
}

bool CloudBroadcastSmallHoverWidget::stateIn(int state, const QString &list)
{
    // Whole numbers are compared, so state 1 does not match "15" as a text search would. With "6,
    // 7,x" the parts read as 6, 7 and 0, so state 0 matches through the x, and an empty part
    // between two commas would do the same.
    for (const QString &part : list.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        if ((ok ? value : 0) == state)
            return true;
    }
    return false;
}

void CloudBroadcastSmallHoverWidget::init(
    QPoint position, int background, int value, QModelIndex &index, int episode)
{
    // Cleared before the early returns, so that no former episode stays behind for the slots.
    m_episode = nullptr;
    if (!index.isValid() || !index.model())
        return;
    const int rowId = index.data(Qt::DisplayRole).toInt();
    const QVariantList ids = index.data(cSendung::GroupedIdsRole).toList();
    m_episode = existingEpisode(
        ids, episode, [](int id) { return Database::instance()->GetCloudSendung(id, false); });
    cSendung *item = m_episode.data();
    if (!item)
        return;
    // Set only once an episode is found; on a new menu without one rowId() stays -1.
    m_rowId = rowId;
    m_position = episode;

    int x = 29;
    connect(addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_DET"), x, 147), &Label::clicked, this,
        &CloudBroadcastSmallHoverWidget::slotButtonDetails);
    if (stateIn(item->status, cSendung::listOfCloudReadyStates())) {
        if (item->HasAlreadyBeenDownloaded())
            connect(addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_LISTEN"), x, 159),
                &Label::clicked, this, &CloudBroadcastSmallHoverWidget::slotButtonPlay);
        else
            connect(addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_DOWNLOAD"), x, 299),
                &Label::clicked, this, &CloudBroadcastSmallHoverWidget::slotButtonDownload);
        connect(addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_DELETE_SENDUNG"), x, 158),
            &Label::clicked, this, &CloudBroadcastSmallHoverWidget::slotButtonDeleteSequence);
    } else {
        connect(
            addSmallEntry(tr("TEXT_OPTIONS_REC_STOP_DET"), tr("TEXT_OPTIONS_REC_STOP_DET"), x, 266),
            &Label::clicked, this, &CloudBroadcastSmallHoverWidget::slotButtonStopRecording);
    }
    RowMenu::init(position, background, value, m_rowId);
}

void CloudBroadcastSmallHoverWidget::slotButtonDetails()
{
    // Part 0 means the whole row, so the first episode, at position 0, is part 1.
    RowMenuHost::instance()->showDetailsBtn(index(), m_position + 1);
}

void CloudBroadcastSmallHoverWidget::slotButtonStopRecording()
{
    // Accepts a null episode and then does nothing; the list is repainted in either case.
    CloudBroadcastHoverWidget::stopCloudRecording(m_episode.data());
    if (QWidget *list = parentWidget())
        list->update();
}

void CloudBroadcastSmallHoverWidget::slotButtonDeleteSequence()
{
    if (cSendung *item = m_episode.data())
        askDelete({item}, "TEXT_POPUP_DELETE_TEXT", PopupWarning);
}

void CloudBroadcastSmallHoverWidget::slotButtonPlay()
{
    // With true, playback begins at this episode's own first file, not at the group's.
    CloudBroadcastHoverWidget::playLocalCopy(m_episode.data(), true);
}

void CloudBroadcastSmallHoverWidget::slotButtonDownload()
{
    // Loads this episode alone, where the row's menu would take the whole group.
    if (cSendung *item = m_episode.data())
        item->downloadFilesFromCloud();
}
