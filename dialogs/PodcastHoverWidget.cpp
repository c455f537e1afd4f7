/*
 * Builds the menu of one podcast and carries out its entries. init loads the podcast, adds labels
 * in two columns, connects them to the slots and then hands over to RowMenu::init. An unsubscribed
 * podcast gets four entries, a subscribed one six. The podcast is held by a guarded pointer that
 * each slot checks again, because it can be deleted while the menu is open.
 */
#include "dialogs/PodcastHoverWidget.h"

#include "dialogs/DialogOpener.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "store/Database.h"
#include "widgets/Label.h"

#include <QTimer>

namespace
{

constexpr int kSubscribeDelayMs = 200;

} // namespace

PodcastHoverWidget::PodcastHoverWidget(int index, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(index);
}

void PodcastHoverWidget::init(QPoint position, int background, int mask, int podcastId)
{
    m_podcast = Database::instance()->GetPodcast(podcastId);
    if (cPodcast *podcast = m_podcast.data()) {
        // Only status 1 counts as subscribed. The value is read once, so a menu that is already
        // open keeps its entries when the subscription changes.
        const bool subscribed = podcast->podcast_status == 1;
        connect(
            addEntry(tr("TEXT_OPTIONS_DET"), tr("TEXT_OPTIONS_TOOL_DET"), LeftColumn, Row1, 147),
            &Label::clicked, this, &PodcastHoverWidget::slotDetail);
        Label *abo = subscribed ? addEntry(tr("TEXT_OPTIONS_PODABO_NO"),
                                      tr("TEXT_OPTIONS_TOOL_PODABO_NO"), LeftColumn, Row2, 156)
                                : addEntry(tr("TEXT_OPTIONS_PODABO"),
                                      tr("TEXT_OPTIONS_TOOL_PODABO"), LeftColumn, Row2, 156);
        connect(abo, &Label::clicked, this, &PodcastHoverWidget::slotSubscribe);
        if (subscribed)
            connect(addEntry(tr("TEXT_OPTIONS_KATEGORIE"), tr("TEXT_OPTIONS_TOOL_KATEGORIE"),
                        LeftColumn, Row3, 153),
                &Label::clicked, this, &PodcastHoverWidget::slotAddCategory);
        // An address made of blanks counts as missing. The entry is still added, with another
        // symbol and disabled, so its place in the column is not left empty.
        const bool noHome = podcast->homepage.trimmed().isEmpty();
        Label *home = addEntry(tr("TEXT_OPTIONS_HOME"), tr("TEXT_OPTIONS_TOOL_HOME_PODCAST"),
            RightColumn, Row1, noHome ? NoHomePageSymbol : 155);
        connect(home, &Label::clicked, this, &PodcastHoverWidget::slotHome);
        if (noHome)
            keepDisabled(home);
        connect(addEntry(tr("TEXT_OPTIONS_EMPFEHLEN"), tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST"),
                    RightColumn, Row2, 154),
            &Label::clicked, this, &PodcastHoverWidget::slotRecommend);
        if (subscribed)
            connect(addEntry(tr("TEXT_OPTIONS_POD_DOWNLOAD_ALL"),
                        tr("TEXT_OPTIONS_TOOL_POD_DOWNLOAD_ALL"), RightColumn, Row3, 299),
                &Label::clicked, this, &PodcastHoverWidget::slotDownloadAll);
    }
    RowMenu::init(position, background, mask, podcastId);
}

void PodcastHoverWidget::slotDetail()
{
    cPodcast *podcast = m_podcast.data();
    if (!podcast)
        return;
    RowMenuHost *host = RowMenuHost::instance();
    // Over a list row, index() is the row to open. In the main window it is not, so the row has to
    // be looked up further down. The 0 passed as second argument selects the podcast itself, not
    // an episode.
    if (!isMainHoverWidget()) {
        host->showDetailsBtn(index(), 0);
        return;
    }
    // Deferred to the next pass of the event loop, so the focus is set after this click has been
    // handled.
    QTimer::singleShot(0, this, [this] { setFocus(); });
    openBrowseScreen();
    if (!host->hasNavigationTree())
        return;
    host->setCurrentNavItem(6, 7);
    // Looked up after the navigation item was set, since the row depends on the list then current.
    // A podcast that is not in it gives -1.
    const QModelIndex row = host->currentListIndexOf(podcast->id);
    host->showDetailsBtnDelayed(row.isValid() ? row.row() : -1, 0);
}

void PodcastHoverWidget::slotSubscribe()
{
    // The podcast is the timer's context, not this menu: the toggle still happens if the menu
    // closes within the delay, and is dropped if the podcast is deleted.
    if (cPodcast *podcast = m_podcast.data())
        QTimer::singleShot(kSubscribeDelayMs, podcast, &cPodcast::ToggleAbo);
}

void PodcastHoverWidget::slotAddCategory()
{
    cPodcast *podcast = m_podcast.data();
    if (!podcast)
        return;
    openBrowseScreen();
    DialogOpener::newCategory(podcast->id, NewCategory::PodcastCategory, popupParent());
}

void PodcastHoverWidget::slotRecommend()
{
    cPodcast *podcast = m_podcast.data();
    if (!podcast)
        return;
    openBrowseScreen();
    DialogOpener::recommend(podcast->id, RecommendStation::PodcastRecommend, popupParent());
}

void PodcastHoverWidget::slotHome()
{
    if (cPodcast *podcast = m_podcast.data())
        openHomePage(podcast->homepage);
}

void PodcastHoverWidget::slotDownloadAll()
{
    cPodcast *podcast = m_podcast.data();
    if (!podcast)
        return;
    podcast->LoadFolgenCached();
    // The loop runs over its own list, so it stays valid even if starting a download changes the
    // podcast's list. Episodes with a file or a running download are skipped: of five episodes,
    // two with files and one running, two are started.
    const QList<cPodcastFolge *> episodes = podcast->GetFolgen();
    for (cPodcastFolge *episode : episodes) {
        if (!episode || !episode->datei_pfad.isEmpty() ||
            episode->downloadState == cPodcastFolge::DownloadRunning)
            continue;
        episode->DownloadEpisode();
    }
}
