/*
 * Draws a podcast row from the top down: picture and heading texts first, then the episode lines,
 * then the badge beside the title data, which depends on what the lines showed. The part counts
 * and hover rectangles come from the same podcast record, whose listOpen flag decides between one
 * line and all of them. Painting also connects each drawn episode to the viewport, so later
 * download changes trigger a repaint without the model being involved.
 */
#include "browse/views/PodcastsDelegate.h"

#include "browse/views/AbstractListView.h"
#include "core/PlayerHelpers.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "store/Database.h"
#include "widgets/ElidedText.h"
#include "widgets/Font.h"
#include "widgets/ImageManager.h"
#include "widgets/cResourceManager.h"

#include <QCursor>
#include <QDate>
#include <QPainter>

namespace
{
// These pictures hold their button states side by side, which is why their widths are read through
// frameWidth().
constexpr int kMenuButton = 36;
constexpr int kEpisodeLine = 283;
constexpr int kDownloadMark = 284;
// Own podcasts are numbered above this.
constexpr int kLastCataloguePodcast = 1000000;
const QColor kLineHover(QStringLiteral("#f6e097"));

cResourceManager *rm()
{
    return cResourceManager::instance();
}

// A button picture consists of five equally wide states, so one that is 150 pixels wide has states
// of 30.
int frameWidth(int id)
{
    return rm()->GetResourceWidth(id) / 5;
}
} // namespace

PodcastsDelegate::PodcastsDelegate(QObject *parent)
    : AbstractViewDelegate(parent)
{
}

// A row whose podcast is not found still counts as having parts; only a known podcast with no
// episodes does not.
bool PodcastsDelegate::hasParts(const QModelIndex &index) const
{
    cPodcast *podcast = Database::instance()->GetPodcastFromHash(AbstractListView::rowId(index));
    return !podcast || podcast->GetFolgenCount() != 0;
}

// With a status of 0 the answer is a fixed 2, whatever the episode count.
int PodcastsDelegate::numParts(const QModelIndex &index) const
{
    cPodcast *podcast = Database::instance()->GetPodcast(AbstractListView::rowId(index));
    if (!podcast)
        return 0;
    return podcast->podcast_status != 0 ? podcast->GetFolgenCount() : 2;
}

// A folded row and an unknown podcast both give 1. An unfolded podcast without episodes gives 0,
// and smallHoverWidgetRect() then returns false.
int PodcastsDelegate::numOpenParts(const QModelIndex &index) const
{
    cPodcast *podcast = Database::instance()->GetPodcastFromHash(AbstractListView::rowId(index));
    if (podcast && podcast->listOpen)
        return podcast->GetFolgenCount();
    return 1;
}

bool PodcastsDelegate::smallHoverWidgetRect(const QModelIndex &index, QRect &rect) const
{
    const int n = numOpenParts(index);
    rect = episodeButtonArea(n);
    return n > 0;
}

QList<QRect> PodcastsDelegate::smallHoverWidgetRects(const QModelIndex &index) const
{
    return episodeButtonRects(numOpenParts(index));
}

void PodcastsDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    AbstractViewDelegate::paint(painter, option, index);
    const int id = AbstractListView::rowId(index);
    cPodcast *podcast = Database::instance()->GetPodcast(id);
    if (!podcast)
        return;
    // Has to come before GetFolgen() is read further down.
    podcast->LoadFolgenCached();

    const int x0 = option.rect.left();
    const int y0 = option.rect.top();
    const int vw = viewportWidth();
    const int R = contentRightEdge();
    const int s36 = frameWidth(kMenuButton);
    const QColor badgeFill = rm()->GetFont(25)->GetColor();

    const QString picture = podcast->GetBild();
    if (!picture.isEmpty()) {
        const QImage image = ImageManager::instance()->getImage(picture, true);
        if (!image.isNull())
            painter->drawImage(QPoint(x0 + 4, y0 + 4), image);
    }

    painter->save();
    QFont font = useFont(painter, 19);
    // The text starts at 72 and may be R - 85 wide, which leaves 13 pixels before R when the row
    // starts at 0.
    QString genre = ElidedText::outside(podcast->GetGenreString(), QFontMetrics(font), R - 85);
    if (genre.isEmpty())
        genre = tr("TEXT_GENRE_UNBEKANNT");
    painter->drawText(x0 + 72, y0 + 15, genre);
    const QString date = PlayerHelpers::prepareDate(podcast->creationtime);
    // Right-aligned by subtracting the text's own width, so the date ends 10 pixels before the
    // space kept for the menu button.
    painter->drawText(
        x0 + vw - s36 - 10 - QFontMetrics(font).horizontalAdvance(date), y0 + 60, date);
    painter->restore();

    font = useFont(painter, 20);
    painter->drawText(x0 + 72, y0 + 36,
        outsideLine(
            index, plain(podcast->titel), QFontMetrics(font), R - 85, QPoint(x0 + 72, y0 + 36)));

    // The limit itself still belongs to the catalogue: 1000000 gets stars, 1000001 does not.
    const bool own = podcast->id > kLastCataloguePodcast;
    if (!own)
        DrawRatingStars(
            painter, y0 + starRect().top(), podcast->ratingcount, podcast->ratingsum, index.row());

    const QList<cPodcastFolge *> loaded = podcast->GetFolgen();
    // The reported count can differ from the number of episodes loaded, so the smaller one
    // decides. A folded row is cut to one line, and a row with none ends here.
    int n = std::min(podcast->GetFolgenCount(), int(loaded.size()));
    if (!podcast->listOpen && n > 0)
        n = 1;
    if (n <= 0)
        return;

    bool badgeShown = false;
    int m = 0;
    AbstractListView *list = listView();
    if (list) {
        const int s283 = frameWidth(kEpisodeLine);
        const int s284 = frameWidth(kDownloadMark);
        const int h283 = rm()->GetResourceHeight(kEpisodeLine);
        // One row holds several lines, so the hovered line is found from the cursor's place in the
        // viewport, not from the row's hover state.
        const QPoint cursor = list->viewport()->mapFromGlobal(QCursor::pos());
        const QList<cPodcastFolge *> painted = n == 1 ? loaded.mid(0, 1) : loaded;
        // The unique connection keeps repeated painting from adding a further connection, and with
        // it a further update, each time.
        for (cPodcastFolge *episode : painted) {
            // The line follows its episode's download state and progress.
            connect(episode, &cPodcastFolge::displayChanged, list->viewport(),
                qOverload<>(&QWidget::update), Qt::UniqueConnection);
            const int top = y0 + EpisodeLinesTop + m * h283;
            const bool hovered = QRect(0, top, vw, h283).contains(cursor);
            if (hovered)
                painter->fillRect(QRect(1, top, vw - s283 - 4, h283 - 2), kLineHover);
            // Drawn after the highlight, so the button stays on top of it.
            rm()->ResDrawButton(painter, vw - s283 - 4, top, kEpisodeLine, hovered ? 1 : 0);

            int w = 0;
            font = useFont(painter, 23);
            if (!episode->datum.isEmpty()) {
                const QString day = QDate::fromString(episode->datum, QStringLiteral("yyyyMMdd"))
                                        .toString(QStringLiteral("dd.MM.yyyy"));
                // The date's width is also taken off the title's room below; without a date it
                // stays 0. With vw 400, a button state of 30 and a date of 60, the date spans 300
                // to 360 and the button starts at 366.
                w = QFontMetrics(font).horizontalAdvance(day);
                painter->drawText(QRect(vw - s283 - w - 10, top, vw, h283),
                    Qt::AlignLeft | Qt::AlignVCenter, day);
            }
            font = useFont(painter, 22);
            painter->drawText(QRect(x0 + 72, top, vw, h283), Qt::AlignLeft | Qt::AlignVCenter,
                ElidedText::outside(plain(episode->titel), QFontMetrics(font), R - 85 - w));

            switch (episode->downloadState) {
            case cPodcastFolge::DownloadIdle:
                // Only an episode that is neither heard nor in a download, failed or cancelled
                // state gets the badge. Saving the painter keeps the white pen from reaching the
                // next line's texts.
                if (!episode->schon_gehoert) {
                    painter->save();
                    useFont(painter, 25);
                    painter->setPen(Qt::white);
                    drawBadge(
                        painter, QRect(x0 + 29, top, 49, 24), newBadgeText(), badgeFill, 2, 1);
                    painter->restore();
                    badgeShown = true;
                }
                break;
            case cPodcastFolge::DownloadRunning:
                // The mark is centred in the line: a line of 30 and a mark of 20 leave 5 pixels
                // above it.
                rm()->ResDrawButton(painter, x0 + 10,
                    top + (h283 - rm()->GetResourceHeight(kDownloadMark)) / 2, kDownloadMark, 4);
                useFont(painter, 23);
                painter->drawText(
                    QRect(x0 + 18 + s284, top, 35, h283), Qt::AlignCenter, episode->getProgress());
                break;
            case cPodcastFolge::DownloadFailed:
                rm()->ResDrawButton(painter, x0 + 10,
                    top + (h283 - rm()->GetResourceHeight(kDownloadMark)) / 2, kDownloadMark, 3);
                break;
            case cPodcastFolge::DownloadCancelRequested:
                break;
            }
            ++m;
        }
        episodeLinesBottom = y0 + EpisodeLinesTop + m * h283;
    } else {
        // Without a view there is no viewport to locate the cursor in or to repaint, so no lines
        // are drawn and their bottom equals their top.
        episodeLinesBottom = y0 + EpisodeLinesTop;
    }

    if (badgeShown || podcast->HasNewFolgen()) {
        painter->save();
        useFont(painter, 25);
        painter->setPen(Qt::white);
        // Own podcasts have no stars, so their badge sits 67 pixels further left.
        const int b = own ? x0 : x0 + 67;
        const QString text = newBadgeText();
        QRect bound = painter->boundingRect(QRect(b + 60, y0 + 42, 49, 24), Qt::AlignCenter, text);
        // The box follows the text's measured size, moved down by 1 and widened by 2 on both
        // sides: a text of 30 gets a box of 34.
        bound = bound.translated(0, 1).adjusted(-2, 0, 2, 0);
        painter->fillRect(bound, badgeFill);
        painter->drawText(bound, Qt::AlignCenter, text);
        painter->restore();
    }
}
