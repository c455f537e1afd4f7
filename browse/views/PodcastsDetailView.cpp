/*
 * Fills a detail page for either a podcast or one of its episodes and carries out the actions
 * offered there. SetId() rebuilds content, facts, status and function entries from the podcast's
 * present state, and remembers podcast and episode for the slots. The slots run later, when either
 * may have changed, so they check the remembered podcast or go through shownEpisode() before
 * acting. Index 0 stands for the podcast itself, and higher indexes count its episodes from 1.
 */
#include "browse/views/PodcastsDetailView.h"

#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailFunctionWidget.h"
#include "browse/views/DetailInfoWidget.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/DetailStatusWidget.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "store/Database.h"
#include "widgets/ImageManager.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QDate>
#include <QLayout>
#include <QPixmap>
#include <QPointer>

namespace
{
constexpr int FirstFact = 52;
constexpr int FurtherFact = 53;

// A path of fewer than two characters counts as not downloaded.
bool isDownloaded(const cPodcastFolge *episode)
{
    return episode->datei_pfad.size() >= 2;
}

// A text that does not parse as year, month and day gives an empty string, so the label then shows
// its wording without a date.
QString episodeDate(const QString &datum, const QString &format)
{
    return QDate::fromString(datum, QStringLiteral("yyyyMMdd")).toString(format);
}
} // namespace

PodcastsDetailView::PodcastsDetailView(QWidget *parent)
    : DetailView(parent)
{
}

// Returns a fresh list without null entries. SetId() counts its index in this list, so positions
// refer to the episodes that are left.
QList<cPodcastFolge *> PodcastsDetailView::episodes() const
{
    QList<cPodcastFolge *> out;
    if (!m_podcast)
        return out;
    for (cPodcastFolge *episode : m_podcast->GetFolgen()) {
        if (episode)
            out << episode;
    }
    return out;
}

// The remembered episode is handed out only while the podcast still lists it. If the podcast is
// gone, episodes() is empty and the result is null.
cPodcastFolge *PodcastsDetailView::shownEpisode() const
{
    if (!m_episode || !episodes().contains(m_episode.data()))
        return nullptr;
    return m_episode.data();
}

void PodcastsDetailView::SetId(int _podcastsId, int index)
{
    DetailView::SetId(_podcastsId, index);
    cPodcast *podcast = Database::instance()->GetPodcast(_podcastsId);
    // Stored before the early return, so the slots find null when the id names no podcast, and do
    // not act on the one shown before.
    m_podcast = podcast;
    if (!podcast || !m_info)
        return;
    podcast->LoadFolgenCached();
    m_hasEpisodes = podcast->GetFolgenCount() > 0;
    const QList<cPodcastFolge *> list = episodes();
    // The index is one higher than the list position: 3 picks list.at(2). Index 0, a negative one
    // or one past the end leaves the episode null.
    cPodcastFolge *episode = index > 0 && index <= list.size() ? list.at(index - 1) : nullptr;
    m_episode = episode;
    // Ids above 1000000 are own podcasts. They get no rating or recommendation, but a settings
    // entry.
    const bool own = podcast->id > 1000000;
    const bool subscribed = podcast->podcast_status == 1;

    m_content->SetBild(
        QPixmap::fromImage(ImageManager::instance()->getImage(podcast->GetBild(), true)));
    if (index == 0) {
        m_content->SetName(podcast->titel.trimmed());
        m_content->SetContentText(podcast->description);
    } else if (episode) {
        m_content->SetName(episode->titel.trimmed());
        m_content->SetContentText(episode->description);
    }
    // Room below the text for the fold-out list.
    m_content->SetContentZusatzinfo(QStringLiteral("<br/><br/><br/>"));

    m_info->Clear();
    m_info->setIndex(_podcastsId);
    m_info->initializeRatingStars(!own, DetailInfoWidget::Podcast);
    m_info->AddLabel(FirstFact, podcast->GetGenreString(), false);
    // The podcast's own page shows the date of the first episode in the list, an episode's page
    // the date of that episode.
    if (index == 0 && !list.isEmpty()) {
        m_info->AddLabel(FurtherFact,
            tr("TEXT_DETAILS_PODCASTS_DATUM")
                .arg(episodeDate(list.first()->datum, QStringLiteral("dd.MM.yy"))),
            false);
    } else if (episode) {
        m_info->AddLabel(FurtherFact,
            tr("TEXT_DETAILS_PODCASTS_FOLGE_DATUM")
                .arg(episodeDate(episode->datum, QStringLiteral("dd.MM.yyyy"))),
            false);
    }
    if (!podcast->autor.isEmpty()) {
        // The returned label is checked for null before its wrapping is turned off.
        if (Label *author = m_info->AddLabel(
                FurtherFact, tr("TEXT_DETAILS_PODCASTS_AUTHOR").arg(podcast->autor), false))
            author->setWordWrap(false);
    }
    const QString language = podcast->GetSprachenString();
    if (!language.isEmpty())
        m_info->AddLabel(FurtherFact, tr("TEXT_DETAILS_PODCASTS_LANGUAGE").arg(language), false);
    const bool hasHome = !podcast->homepage.isEmpty();
    // The icon is requested in both cases, with a flag for whether there is a homepage; the click
    // is connected only when there is one.
    Label *home = m_info->addHomeIcon(tr("TEXT_OPTIONS_TOOL_HOME_PODCAST"), hasHome);
    if (hasHome)
        connect(home, &Label::clicked, this, &PodcastsDetailView::slotHome);
    Label *recommend = m_info->addRecommendIcon(tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST"), !own);
    if (!own)
        connect(recommend, &Label::clicked, this, &PodcastsDetailView::slotRecommend);

    m_status->Clear();
    if (subscribed) {
        m_status->AddStatusIcon(264);
        m_status->SetStatusText(tr("TEXT_STATUS_PODABO"));
    }

    m_function->Clear();
    // The slots are passed as text, so renaming one without changing its entry here still compiles
    // and fails only at run time.
    m_function->AddLabel(DetailFunctionWidget::Head, 259, tr("TEXT_OPTIONS_LISTEN"), QString(),
        SLOT(slotPlay()), this);
    // Status 0 offers to subscribe and status 1 to unsubscribe, both through the same toggling
    // slot. Other status values get neither entry.
    if (podcast->podcast_status == 0)
        m_function->AddLabel(DetailFunctionWidget::Left, 156, tr("TEXT_OPTIONS_PODABO"), QString(),
            SLOT(slotSubscribe()), this);
    else if (subscribed)
        m_function->AddLabel(DetailFunctionWidget::Left, 156, tr("TEXT_OPTIONS_PODABO_NO"),
            QString(), SLOT(slotSubscribe()), this);
    if (subscribed)
        m_function->AddLabel(DetailFunctionWidget::Left, 153, tr("TEXT_OPTIONS_KATEGORIE"),
            QString(), SLOT(slotAddCategory()), this);
    // At most one of three entries appears. A running download can be cancelled even without a
    // subscription, starting one needs a subscription, and a downloaded file can be deleted either
    // way. An episode that is not subscribed, not downloaded and not running gets none.
    if (episode) {
        const bool downloaded = isDownloaded(episode);
        const bool downloading = episode->downloadState == cPodcastFolge::DownloadRunning;
        if (!downloaded && downloading)
            m_function->AddLabel(DetailFunctionWidget::Left, 300,
                tr("TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE"), QString(),
                SLOT(slotCancelDownloadFolge()), this);
        else if (!downloaded && subscribed)
            m_function->AddLabel(DetailFunctionWidget::Left, 299,
                tr("TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE"), QString(), SLOT(slotDownloadFolge()),
                this);
        else if (downloaded)
            m_function->AddLabel(DetailFunctionWidget::Left, 158,
                tr("TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE"), QString(), SLOT(slotDeleteFolge()),
                this);
    } else if (index == 0 && subscribed) {
        m_function->AddLabel(DetailFunctionWidget::Left, 299, tr("TEXT_OPTIONS_POD_DOWNLOAD_ALL"),
            QString(), SLOT(slotDownloadAll()), this);
    }
    if (own)
        m_function->AddLabel(DetailFunctionWidget::Right, 270, tr("TEXT_OPTIONS_SETTINGS"),
            QString(), SLOT(slotPreferences()), this);
    // The layouts are settled now, not at the next event, because sequenceWidth() is read just
    // below to size the episode list.
    m_function->AdjustLayouts();
    if (layout())
        layout()->activate();

    if (m_hasEpisodes)
        m_content->setSequenceWidget(
            DetailDialogs::current()->podcastSequence(podcast, index, m_content->sequenceWidth()));
    else
        m_content->setSequenceWidget(nullptr);
}

void PodcastsDetailView::slotAddCategory()
{
    if (m_podcast)
        DetailDialogs::current()->openNewCategory(
            m_podcast->id, 3, DetailPageHost::current()->popupParent());
}

void PodcastsDetailView::slotSubscribe()
{
    if (!m_podcast)
        return;
    // ToggleAbo() can wait for an answer, and the page may be destroyed meanwhile. The guard is
    // checked before any member is used again.
    QPointer<PodcastsDetailView> self(this);
    // Unsubscribing may ask about the downloaded files: the page follows once that is answered.
    m_podcast->ToggleAbo();
    if (!self)
        return;
    // In the podcast search the page stays and is rebuilt; in other groups it gives way to the
    // next item or the list.
    if (DetailPageHost::current()->currentGroup() == FilterManager::SearchPodcastsGroup)
        refresh();
    else
        slotdelayedRefresh();
}

void PodcastsDetailView::slotdelayedRefresh()
{
    // The next item is chosen before the list model is refreshed, with the list view as the
    // fallback when there is none.
    if (!showNextItemIfPossible())
        DetailPageHost::current()->showListView();
    FilterManager::instance()->slotRefreshListModel();
}

void PodcastsDetailView::slotPreferences()
{
    if (m_podcast && m_podcast->id > 1000000)
        DetailDialogs::current()->openNewPodcasts(
            m_podcast->id, DetailPageHost::current()->popupParent());
}

void PodcastsDetailView::slotPlay()
{
    if (!m_podcast)
        return;
    // The player counts from 0, the page from 1: part 3 plays episode 2, while the podcast's own
    // page and part 1 both play episode 0.
    DetailPageHost::current()->playPodcast(m_podcast->id, m_part > 0 ? m_part - 1 : 0);
}

void PodcastsDetailView::slotHome()
{
    if (m_podcast)
        openWebAddress(m_podcast->homepage);
}

void PodcastsDetailView::slotRecommend()
{
    // Applies the same id limit that decides in SetId() whether the icon can be clicked.
    if (m_podcast && m_podcast->id <= 1000000)
        DetailDialogs::current()->openRecommend(
            m_podcast->id, 2, DetailPageHost::current()->popupParent());
}

void PodcastsDetailView::slotDownloadFolge()
{
    if (cPodcastFolge *episode = shownEpisode())
        episode->DownloadEpisode();
}

void PodcastsDetailView::slotCancelDownloadFolge()
{
    if (cPodcastFolge *episode = shownEpisode())
        episode->CancelDownloadEpisode();
}

void PodcastsDetailView::slotDeleteFolge()
{
    cPodcastFolge *episode = shownEpisode();
    if (!episode)
        return;
    // Fetched before the deletion; afterwards only its result is used, and the episode is not read
    // again.
    QWidget *popups = DetailPageHost::current()->popupParent();
    if (episode->DeleteEpisode())
        DetailDialogs::current()->notice(tr("TEXT_POPUP_DELETE_OK_TITEL"),
            tr("TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT"), PopupNotice, popups);
    else
        DetailDialogs::current()->notice(tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
            tr("TEXT_POPUP_DELETE_PODCAST_FOLGE_FAIL_TEXT"), PopupNotice, popups);
}

void PodcastsDetailView::slotDownloadAll()
{
    if (!m_podcast)
        return;
    // The loop runs over its own copy of the list, so a change to the podcast's list during a
    // download start does not shift it. Episodes with a stored path or a running download are
    // skipped, so a repeated click does not start those again.
    for (cPodcastFolge *episode : episodes()) {
        if (episode->datei_pfad.isEmpty() &&
            episode->downloadState != cPodcastFolge::DownloadRunning)
            episode->DownloadEpisode();
    }
}
