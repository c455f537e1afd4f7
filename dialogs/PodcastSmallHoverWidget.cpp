/*
 * Builds the icon menu of one episode line and acts on that episode. init reads the podcast id
 * from the model index and keeps the episode as a position; currentEpisode turns this position
 * into an object each time it is needed, so a click acts on the episode standing there at that
 * moment. A left click beside the entries of the open panel plays it. The download, cancel and
 * delete slots end by calling killMe, whether or not an episode was found.
 */
#include "dialogs/PodcastSmallHoverWidget.h"

#include "core/LogCategories.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QDebug>
#include <QMouseEvent>
#include <QTimer>

namespace
{

constexpr int kOpenDelayMs = 200;
constexpr int kQuestionSeconds = 3;

} // namespace

PodcastSmallHoverWidget::PodcastSmallHoverWidget(int index, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(index);
}

void PodcastSmallHoverWidget::init(
    QPoint position, int background, int mask, QModelIndex &index, int episode)
{
    m_position = episode;
    // The row's display value is the podcast id. Without a usable index the id becomes -1 and no
    // entries are added, but the base is still initialised.
    if (!index.isValid() || !index.model()) {
        m_podcastId = -1;
        m_podcast = nullptr;
    } else {
        m_podcastId = index.data(Qt::DisplayRole).toInt();
        m_podcast = Database::instance()->GetPodcast(m_podcastId);
    }
    if (cPodcast *podcast = m_podcast.data()) {
        // The list has loaded the episodes to draw the line; a fresh podcast object loads them.
        podcast->LoadFolgenCached();
        int x = kFirstEntryX;
        connect(addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_DET"), x, 147), &Label::clicked,
            this, &PodcastSmallHoverWidget::slotDetails);
        cPodcastFolge *item = currentEpisode();
        // An unsubscribed podcast, or a position without an episode, leaves just the details
        // entry.
        if (podcast->podcast_status == 1 && item) {
            // Exactly one of delete, cancel and download is offered. The file is checked first, so
            // an episode with a file gets delete whatever its download state; a path shorter than
            // two characters counts as no file.
            if (item->datei_pfad.size() >= 2)
                connect(
                    addSmallEntry(QString(), tr("TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE"), x, 158),
                    &Label::clicked, this, &PodcastSmallHoverWidget::slotDeleteSequence);
            else if (item->downloadState == cPodcastFolge::DownloadRunning)
                connect(addSmallEntry(QString(),
                            tr("TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE"), x, 300),
                    &Label::clicked, this, &PodcastSmallHoverWidget::slotCancelDownload);
            else
                connect(addSmallEntry(
                            QString(), tr("TEXT_OPTIONS_TOOL_DOWNLOAD_PODCAST_FOLGE"), x, 299),
                    &Label::clicked, this, &PodcastSmallHoverWidget::slotDownload);
        }
    }
    RowMenu::init(position, background, mask, m_podcastId);
    QTimer::singleShot(kOpenDelayMs, this, &HoverWidget::delayStart);
}

void PodcastSmallHoverWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Folded, a click on the tab opens the panel (the base's way); open, the mark plays.
    const bool open = !isOpening() && currentRect().width() > closedRect().width();
    // The rect() test is needed because a button pressed inside the widget can be released outside
    // it, and a negative x would also be below kFirstEntryX.
    if (open && event->button() == Qt::LeftButton && event->position().x() < kFirstEntryX &&
        rect().contains(event->position().toPoint()) && currentEpisode()) {
        event->accept();
        RowMenuHost::instance()->playPodcastEpisode(m_podcastId, m_position);
        return;
    }
    RowMenu::mouseReleaseEvent(event);
}

cPodcastFolge *PodcastSmallHoverWidget::currentEpisode() const
{
    cPodcast *podcast = m_podcast.data();
    if (!podcast)
        return nullptr;
    const QList<cPodcastFolge *> episodes = podcast->GetFolgen();
    // Positions count from 0: with three episodes, 0 to 2 give an episode, while -1 and 3 give
    // null. The list can have changed since init, so callers have to check the result.
    return m_position >= 0 && m_position < episodes.size() ? episodes.at(m_position) : nullptr;
}

void PodcastSmallHoverWidget::slotDetails()
{
    if (!m_podcast)
        return;
    qCDebug(lcDialogs) << "------------>  PodcastSmallHoverWidget::slotDetails()  fuer Podcast "
                       << m_podcastId << "  Zeile " << m_position;
    // The host counts the podcast itself as 0 and its episodes from 1, so the episode at position
    // 0 is passed as 1.
    RowMenuHost::instance()->showDetailsBtn(index(), m_position + 1);
}

void PodcastSmallHoverWidget::slotDownload()
{
    if (cPodcastFolge *episode = currentEpisode())
        episode->DownloadEpisode();
    killMe();
}

void PodcastSmallHoverWidget::slotCancelDownload()
{
    if (cPodcastFolge *episode = currentEpisode())
        episode->CancelDownloadEpisode();
    killMe();
}

void PodcastSmallHoverWidget::slotDeleteSequence()
{
    qCDebug(lcDialogs)
        << "------------>  PodcastSmallHoverWidget::slotDeleteSequence()  fuer Podcast "
        << m_podcastId << "  Zeile " << m_position;
    // The guarded pointer is copied into the answer's handler and turns null if the episode is
    // deleted while the question is open.
    QPointer<cPodcastFolge> episode = currentEpisode();
    if (episode) {
        // A lost file cannot be fetched back from an old feed: the user confirms first, and the
        // answer acts on the episode itself, whatever became of this menu meanwhile.
        QWidget *parent = popupParent();
        auto *question = new PlayerPopup(tr("TEXT_POPUP_DELETE_TITEL"),
            tr("TEXT_POPUP_DELETE_TEXT"), PopupWarning, parent, kQuestionSeconds);
        // Input to the application's other windows is blocked until the question is closed.
        question->setWindowModality(Qt::ApplicationModal);
        Label *yes = question->addWarningButton(1, tr("TEXT_POPUP_JA"));
        Label *no = question->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
        // The question is the context object, not this menu: killMe is called below, and a
        // connection bound to the menu would end with it, leaving the yes button without its
        // delete.
        connect(yes, &Label::clicked, question, [episode] {
            if (!episode)
                return;
            if (episode->DeleteEpisode())
                notice("TEXT_POPUP_DELETE_OK_TITEL", "TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT");
            else
                notice("TEXT_POPUP_DELETE_FAIL_TITEL", "TEXT_POPUP_DELETE_PODCAST_FOLGE_FAIL_TEXT");
        });
        // Connected after the delete handler; Qt calls slots in the order of connection, so the
        // deletion is done before the question closes.
        connect(yes, &Label::clicked, question, &QWidget::close);
        connect(no, &Label::clicked, question, &QWidget::close);
    }
    killMe();
}
