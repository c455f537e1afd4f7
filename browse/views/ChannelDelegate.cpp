/*
 * Paints a station row on top of what the base delegate draws, and works out the chart movement
 * for the top stations list. paint() looks the station up by the row id, draws the logo, then in
 * that list the chart column, and last the texts and stars. chartMark() is static and depends only
 * on the two places, so the movement can be worked out without a painter.
 */
#include "browse/views/ChannelDelegate.h"

#include "browse/views/AbstractListView.h"
#include "playback/cChannel.h"
#include "store/Database.h"
#include "widgets/ElidedText.h"
#include "widgets/HoverWidget.h"
#include "widgets/ImageManager.h"
#include "widgets/cResourceManager.h"

#include <QPainter>

namespace
{
// Picture numbers for ResDrawBitmap(), one for each direction of movement.
constexpr int kPlaceUp = 94;
constexpr int kPlaceDown = 95;
constexpr int kPlaceUnchanged = 96;
// A previous place beyond this one is treated as not listed.
constexpr int kLastListedPlace = 100;
// The texts move right by the chart column in the top stations list.
constexpr int kChartColumn = 57;
} // namespace

ChannelDelegate::ChannelDelegate(QObject *parent)
    : AbstractViewDelegate(parent)
{
}

// A smaller number is a better place: from 12 to 9 is Up, from 9 to 12 is Down. A previous place
// of 0 or 120 with a current 9 gives NewInChart, while a previous place of -1 gives NoChart.
ChannelDelegate::ChartMark ChannelDelegate::chartMark(int last, int current)
{
    // A place of 0 is what the store answers for "not in the chart", like -1.
    if (current <= 0 || last < 0)
        return NoChart;
    if (last == 0 || last > kLastListedPlace)
        return NewInChart;
    if (last == current)
        return Unchanged;
    return last > current ? Up : Down;
}

void ChannelDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    AbstractViewDelegate::paint(painter, option, index);
    AbstractListView *list = listView();
    if (list) {
        // A row menu that is open on this row sits as index widget in column 0, whichever column
        // is being painted.
        auto *panel = qobject_cast<HoverWidget *>(list->indexWidget(index.siblingAtColumn(0)));
        if (panel)
            panel->SetRechtsRand(32, 33);
    }
    const int id = AbstractListView::rowId(index);
    cChannel *channel = Database::instance()->GetChannel(id);
    // For an unknown id the row keeps only what the base class has drawn.
    if (!channel)
        return;
    cResourceManager *rm = cResourceManager::instance();
    const int x0 = option.rect.left();
    const int y0 = option.rect.top();
    painter->drawImage(QPoint(x0 + 4, y0 + 4), ImageManager::instance()->getChannelImage(id));

    // Shift of the texts to the right. It is set for every row of the top stations list, even one
    // without a chart mark, so that the texts of all rows line up.
    int o = 0;
    if (group() == FilterManager::TopChannelGroup) {
        painter->save();
        const int last = channel->GetLastTopPlatzierung(genreGroup());
        const int cur = channel->GetTopPlatzierung(genreGroup());
        const ChartMark mark = chartMark(last, cur);
        if (mark != NoChart) {
            useFont(painter, 24);
            painter->drawText(QRect(x0 + 70, y0 + 12, 49, 24), Qt::AlignHCenter | Qt::AlignVCenter,
                QString::number(cur));
            if (mark == Unchanged) {
                rm->ResDrawBitmap(painter, x0 + 90, y0 + 51, kPlaceUnchanged);
            } else if (mark == Up || mark == Down) {
                // From 12 to 9 gives 3 and is drawn as "+3"; from 9 to 12 gives -3, where the
                // number brings its own sign.
                const int d = last - cur;
                useFont(painter, 26);
                painter->drawText(QRect(x0 + 90, y0 + 49, 30, 21), Qt::AlignLeft,
                    d > 0 ? QStringLiteral("+%1").arg(d) : QString::number(d));
                rm->ResDrawBitmap(painter, x0 + 80, y0 + 51, mark == Up ? kPlaceUp : kPlaceDown);
            } else {
                useFont(painter, 25);
                const QRect box(x0 + 71, y0 + 44, 49, 24);
                const QString text = newBadgeText();
                painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
                drawBadge(painter, box, text, Qt::white, 2, 1);
            }
        }
        painter->restore();
        o = kChartColumn;
    }

    // Takes off the texts' own offset of 72 + o and 3 more, so the chart column narrows the texts
    // by as much as it moves them.
    const int width = contentRightEdge() - 75 - o;
    QFont font = useFont(painter, 19, false);
    painter->drawText(x0 + o + 72, y0 + 15,
        ElidedText::outside(channel->GetGenreString(), QFontMetrics(font), width));
    font = useFont(painter, 20, false);
    painter->drawText(x0 + o + 72, y0 + 36,
        outsideLine(index, plain(channel->GetSenderName()), QFontMetrics(font), width,
            QPoint(x0 + o + 72, y0 + 36)));

    // Stations the user added have another type and get no stars.
    if (channel->GetChannelType() == 0)
        DrawRatingStars(
            painter, y0 + starRect().top(), channel->ratingcount, channel->ratingsum, index.row());
}
