/*
 * Fills the fold-out list with a podcast's episodes and decides on opening whether the feed has to
 * be fetched first. openMe either unfolds at once or starts the fetch and returns; updatePodcast
 * then refills the list and unfolds it when the fetch reports success or failure. openMe judges
 * the podcast last given to setSequence.
 */
#include "dialogs/PodcastSeqWidget.h"

#include "dialogs/RowMenu.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "widgets/PlayerPopup.h"
#include "widgets/SeqZeile.h"

#include <QDate>

namespace
{

constexpr int kNarrowerBy = 20;
constexpr int kWaitSymbol = 195;

} // namespace

PodcastSeqWidget::PodcastSeqWidget(QWidget *parent)
    : SeqWidget(parent)
{
}

void PodcastSeqWidget::setSequence(cPodcast *podcast, int current)
{
    m_podcast = podcast;
    clear();
    if (!podcast)
        return;
    const auto addRow = [this](const QString &left, const QString &right, int id, bool enabled) {
        auto *row = new SeqZeile;
        row->setMaximumWidth(width());
        row->setMinimumWidth(qMax(0, width() - kNarrowerBy));
        row->setText(left, right);
        row->setEnabled(enabled);
        row->setId(id);
        connect(row, &SeqZeile::clicked, this, &SeqWidget::slotSetId);
        addContentZeile(row);
    };
    podcast->LoadFolgenCached();
    addRow(podcast->titel.trimmed(), QString(), 0, current != 0);
    // Ids count from 1 because 0 is the head row; null entries get neither a row nor a number. The
    // row of the shown part is disabled: with `current` 2, the second episode cannot be clicked.
    int id = 1;
    for (cPodcastFolge *episode : podcast->GetFolgen()) {
        if (!episode)
            continue;
        // A stored "20240305" shows as "05.03.2024"; a text that is not a date leaves the right
        // side blank.
        const QDate day = QDate::fromString(episode->datum, QStringLiteral("yyyyMMdd"));
        addRow(episode->titel,
            day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString(), id,
            current != id);
        ++id;
    }
    addContentZeile(nullptr);
}

void PodcastSeqWidget::openMe()
{
    cPodcast *podcast = m_podcast.data();
    if (podcast && podcast->podcast_status == 0 && !podcast->listOpen &&
        podcast->GetFolgenCount() <= 1 && !podcast->manuallyUpdated) {
        connect(podcast, &cPodcast::podcastsInserted, this, &PodcastSeqWidget::updatePodcast,
            Qt::UniqueConnection);
        connect(podcast, &cPodcast::podcastsFaild, this, &PodcastSeqWidget::updatePodcast,
            Qt::UniqueConnection);
        m_wait = new PlayerPopup(tr("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL"),
            tr("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TEXT"), PopupWait, RowMenu::popupParent(), 0);
        m_wait->addAnimSymbol(kWaitSymbol);
        // Set before the fetch starts and kept on the podcast, so a failed fetch is not repeated
        // at the next opening either.
        podcast->manuallyUpdated = true;
        podcast->LoadFromUrl();
        return;
    }
    SeqWidget::openMe();
}

void PodcastSeqWidget::updatePodcast()
{
    // The fetch ended, well or not: the wait is over.
    if (m_wait)
        m_wait->closePopup();
    setSequence(m_podcast.data(), 0);
    SeqWidget::openMe();
}
