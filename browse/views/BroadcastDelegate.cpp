/*
 * Paints one list row at a time from the row's id, looking the item up in the database caches on
 * each call instead of keeping it. Painting starts with the shared background, then puts picture,
 * genre, date, title, status marks and episode lines on top. The group set on the base class
 * decides which cache is asked and whether episodes exist at all. The counting and hit-test
 * methods use the same group check and fold state as the painting, so a change to the line layout
 * must be made in both.
 */
#include "browse/views/BroadcastDelegate.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/ResultListHost.h"
#include "core/OutsideText.h"
#include "core/PlayerHelpers.h"
#include "playback/cChannel.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "widgets/ElidedText.h"
#include "widgets/Font.h"
#include "widgets/HoverWidget.h"
#include "widgets/ImageManager.h"
#include "widgets/cResourceManager.h"

#include <QCursor>
#include <QPainter>

namespace
{
constexpr int kMenuButton = 36;
constexpr int kProtected = 150;
constexpr int kShutdown = 267;
constexpr int kRecording = 273;
constexpr int kPlanned = 275;
constexpr int kWarning = 277;
constexpr int kNotPlanned = 278;
constexpr int kEpisodeLine = 283;
constexpr int kDownloadMark = 284;
const QColor kLineHover(QStringLiteral("#f6e097"));

cResourceManager *rm()
{
    return cResourceManager::instance();
}

// Treats the picture as five frames of equal width side by side and gives the width of one; a
// remainder of the division is dropped.
int frameWidth(int id)
{
    return rm()->GetResourceWidth(id) / 5;
}

// An invalid index gives an empty list, so callers can count or loop without a check of their own.
QVariantList episodeIds(const QModelIndex &index)
{
    return index.isValid() ? index.data(cSendung::GroupedIdsRole).toList() : QVariantList();
}

// What one status contributes to the flags; `grouped` for an episode of a grouped row.
void addStatus(BroadcastDelegate::StatusFlags &flags, cSendung *item, bool grouped)
{
    // Flags are only ever set here, never cleared, so calling this for one episode after another
    // collects the marks of the whole group.
    switch (item->status) {
    case 0:
        if (!grouped) {
            // An item without a recording status of its own can still show as planned through its
            // cloud status. Unlike an own status of 15 or 16, the cloud values 15 and 16 raise no
            // warning.
            const int cloud = item->getCloudRecordingStatus();
            if (cloud == 4 || cloud == 15 || cloud == 16)
                flags.planned = true;
        }
        break;
    case 1:
    case 4:
        flags.planned = true;
        break;
    case 3:
    case 5:
        flags.recording = true;
        break;
    case 15:
    case 16:
        flags.planned = true;
        flags.warning = true;
        break;
    case 2:
    case 6:
    case 7:
    case 8:
        flags.finished = true;
        break;
    case 9:
    case 13:
        flags.finished = true;
        flags.warning = true;
        break;
    case 14:
        // Status 14 counts as finished for an episode of a group, while a single row with it gets
        // no flag and so ends up with the "not planned" icon.
        if (grouped)
            flags.finished = true;
        break;
    default:
        break;
    }
}

// Works on fresh flags, so the answer is about this one item and not about what earlier episodes
// have already set.
bool contributesFinished(cSendung *item)
{
    BroadcastDelegate::StatusFlags flags;
    addStatus(flags, item, true);
    return flags.finished;
}
} // namespace

BroadcastDelegate::BroadcastDelegate(QObject *parent)
    : AbstractViewDelegate(parent)
{
}

bool BroadcastDelegate::showsEpisodes() const
{
    return group() != FilterManager::WishListBroadcastGroup &&
        group() != FilterManager::ProgramTipBroadcastGroup;
}

bool BroadcastDelegate::cloudGroup() const
{
    return isCloudGroup(group());
}

cSendung *BroadcastDelegate::lookup(int id) const
{
    Database *db = Database::instance();
    // The same number may mean different items in the two caches, so the group must be set before
    // ids are resolved. The result can be null, and callers check for it.
    return cloudGroup() ? db->GetCloudSendung(id, false) : db->GetSendung(id, false);
}

QList<cSendung *> BroadcastDelegate::episodesOf(const QModelIndex &index) const
{
    QList<cSendung *> out;
    if (!showsEpisodes())
        return out;
    // Ids that give no item are left out: with five ids of which one is not found, four episodes
    // are returned.
    for (const QVariant &id : episodeIds(index)) {
        if (cSendung *item = lookup(id.toInt()))
            out << item;
    }
    return out;
}

bool BroadcastDelegate::hasParts(const QModelIndex &index) const
{
    // Goes by the ids and not by the loaded items, so a row stays a grouped row even when none of
    // its episodes can be loaded.
    return showsEpisodes() && !episodeIds(index).isEmpty();
}

int BroadcastDelegate::numParts(const QModelIndex &index) const
{
    // Counts the grouped ids whether the row is folded or not; numOpenParts gives the number of
    // lines on show.
    return int(episodeIds(index).size());
}

int BroadcastDelegate::numOpenParts(const QModelIndex &index) const
{
    // The wish list and the tips paint no episode lines, so none are reserved or offered.
    if (!showsEpisodes() || !index.isValid())
        return 0;
    cSendung *item = lookup(AbstractListView::rowId(index));
    if (!item)
        return 0;
    // A folded row still shows its first episode. With four ids this gives 4 when unfolded and 1
    // when folded; without ids it is 0 either way.
    const int ids = int(episodeIds(index).size());
    if (item->listOpen)
        return ids;
    return ids > 0 ? 1 : 0;
}

bool BroadcastDelegate::smallHoverWidgetRect(const QModelIndex &index, QRect &rect) const
{
    const int n = numOpenParts(index);
    rect = episodeButtonArea(n);
    return n > 0;
}

QList<QRect> BroadcastDelegate::smallHoverWidgetRects(const QModelIndex &index) const
{
    // Takes its count from numOpenParts, as smallHoverWidgetRect does, so the single rectangles
    // and the whole area describe the same lines.
    return episodeButtonRects(numOpenParts(index));
}

QString BroadcastDelegate::dateTimeText(cSendung *sendung, bool small)
{
    // Without a valid start the text is empty, which paintDateTime then measures as width 0, so
    // the title gets the room.
    const QDateTime start = PlayerHelpers::getQDateTime(sendung->datum);
    if (!start.isValid())
        return QString();
    QString text = start.toString(
        small ? QStringLiteral("dd.MM.yy | HH:mm") : QStringLiteral("dd.MM.yyyy | HH:mm"));
    // A negative length is taken as 0. A length of 93784 seconds gives (26:03:04), since the hours
    // are not wrapped at 24.
    if (sendung->status == cSendung::Recorded) {
        // A length, not a time of day: a day or more still shows.
        const int seconds = std::max(0, sendung->dauer);
        text += QString::asprintf(
            " (%02d:%02d:%02d)", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    } else if (sendung->dauer > 0) {
        // The end is a clock time without a date: a start at 23:30 with 3600 seconds shows " -
        // 00:30". A length of 0 or less shows no end.
        text +=
            QStringLiteral(" - ") + start.addSecs(sendung->dauer).toString(QStringLiteral("HH:mm"));
    }
    return text;
}

int BroadcastDelegate::paintDateTime(QPainter *painter, cSendung *sendung,
    const QFontMetrics &metrics, int x, int y, bool small) const
{
    const QString text = dateTimeText(sendung, small);
    // The text is measured first so that it can end at x, which means `metrics` must belong to the
    // font the painter has now. In the small form y is the top of the line and the text is centred
    // in its height; otherwise y is the baseline.
    const int w = metrics.horizontalAdvance(text);
    if (small)
        painter->drawText(QRect(x - w, y, viewportWidth(), rm()->GetResourceHeight(kEpisodeLine)),
            Qt::AlignLeft | Qt::AlignVCenter, text);
    else
        painter->drawText(x - w, y, text);
    return w;
}

QString BroadcastDelegate::getGenreZeile(cSendung *sendung) const
{
    cChannel *channel = Database::instance()->GetChannel(sendung->channel_id);
    QString text = sendung->GetGenreString();
    // With a sendung_id the result may be empty, and paint() then puts in the text for an unknown
    // genre. Without one, that text is put in here, so that the channel name can still follow it.
    if (sendung->sendung_id != 0) {
        if ((!sendung->GetThema().isEmpty() || sendung->m_isCloud) && channel) {
            // Each outside name on its own: none may reorder the line's other parts.
            text += QStringLiteral(" | ") + OutsideText::isolated(channel->GetSenderName());
            if (!sendung->sendung_name.isEmpty() && !sendung->m_isCloud)
                text += QStringLiteral(" \"") + OutsideText::isolated(sendung->sendung_name) +
                    QLatin1Char('"');
        }
        return text;
    }
    if (text.isEmpty())
        text = tr("TEXT_GENRE_UNBEKANNT");
    // The channel name is left out when the item's own name already contains it in the same
    // spelling, which avoids showing it twice.
    if (channel && !sendung->sendung_name.contains(channel->GetSenderName(), Qt::CaseSensitive))
        text += QStringLiteral(" | ") + OutsideText::isolated(channel->GetSenderName());
    return text;
}

BroadcastDelegate::StatusFlags BroadcastDelegate::statusFlags(
    cSendung *row, const QList<cSendung *> &episodes, bool grouped)
{
    StatusFlags flags;
    if (!grouped) {
        addStatus(flags, row, false);
        flags.protectedMark = row->geschuetzt == 1;
        flags.unseen = flags.finished && row->schon_gehoert == 0;
    } else {
        bool finishedSeen = false;
        for (cSendung *episode : episodes) {
            if (!episode)
                continue;
            addStatus(flags, episode, true);
            if (episode->geschuetzt == 1)
                flags.protectedMark = true;
            finishedSeen = finishedSeen || contributesFinished(episode);
            if (finishedSeen && episode->schon_gehoert == 0)
                flags.unseen = true;
        }
    }
    // These two depend on the flags collected above, so they must come last. Both ask the row
    // itself and not its episodes, even when it is grouped.
    flags.shutdown = (flags.recording || flags.planned) && row->GetRunterfahrenNachAufnahme();
    flags.downloading = flags.finished && row->isDownloading();
    return flags;
}

int BroadcastDelegate::statusIcon(const StatusFlags &flags)
{
    // The order is the priority: a group with one episode recording and another at status 15 shows
    // the recording icon, and the warning stays hidden. A finished row without a warning needs no
    // icon, as its other marks speak for it.
    if (flags.recording)
        return kRecording;
    if (flags.planned)
        return flags.warning ? kWarning : kPlanned;
    if (flags.finished)
        return flags.warning ? kWarning : 0;
    return kNotPlanned;
}

void BroadcastDelegate::paintMarks(QPainter *painter, cSendung *row,
    const QList<cSendung *> &episodes, bool grouped, int x0, int y0) const
{
    const StatusFlags flags = statusFlags(row, episodes, grouped);
    const int icon = statusIcon(flags);
    // `c` is the left edge of the next mark and moves right with each one drawn. The icon starts
    // at 66 and `c` at 71, so adding the icon's width leaves a gap of 5 pixels.
    int c = x0 + 71;
    if (icon != 0) {
        rm()->ResDrawBitmap(painter, x0 + 66, y0 + 69 - rm()->GetResourceHeight(icon), icon);
        c += rm()->GetResourceWidth(icon);
    }
    if (flags.shutdown) {
        rm()->ResDrawBitmap(painter, c, y0 + 62 - rm()->GetResourceHeight(kShutdown), kShutdown);
        c += rm()->GetResourceWidth(kShutdown) + 5;
    }
    // Progress, "new" badge and protection mark belong to finished items; on a planned or running
    // row a set protectedMark is not drawn.
    if (!flags.finished)
        return;
    const QRect box(c, y0 + 43, 40, 24);
    if (flags.downloading) {
        painter->save();
        useFont(painter, 23);
        const QString text = row->getDownloadProgress();
        // The text is measured to get a box whose lower end is at y0 + 62, level with the shutdown
        // and protection marks. A text 30 pixels wide gets a box of 34 and moves `c` by 39, again
        // a gap of 5.
        QRect bound = painter->boundingRect(QRect(c, y0 + 43, 40, 24), Qt::AlignCenter, text);
        const QRect place(c, y0 + 61 - bound.height() + 1, bound.width() + 4, bound.height());
        painter->drawText(place, Qt::AlignCenter, text);
        c += bound.width() + 9;
        painter->restore();
    }
    if (flags.unseen && !cloudGroup()) {
        painter->save();
        useFont(painter, 25);
        // The font's skin colour becomes the badge's fill and the text turns white. The pen must
        // be set after useFont, which sets the pen itself.
        const QColor fill = rm()->GetFont(25)->GetColor();
        painter->setPen(Qt::white);
        const QString text = newBadgeText();
        const QRect bound = painter->boundingRect(QRect(c, y0 + 43, 40, 24), Qt::AlignCenter, text);
        const QRect place(c, y0 + 61 - bound.height() + 1, bound.width() + 4, bound.height());
        painter->fillRect(place, fill);
        painter->drawText(place, Qt::AlignCenter, text);
        c += bound.width() + 9;
        painter->restore();
    }
    if (flags.protectedMark)
        rm()->ResDrawBitmap(painter, c, y0 + 62 - rm()->GetResourceHeight(kProtected), kProtected);
}

QString BroadcastDelegate::titleLine(cSendung *row, bool grouped) const
{
    QString title;
    if (grouped) {
        // A series is named by its title; another group is named by channel and quoted name, or by
        // the quoted name alone when the channel is not found.
        if (row->IsRegelmaessigeSendung() == cSendung::Series) {
            title = row->GetTitel();
        } else {
            const QString quoted =
                QLatin1Char('"') + OutsideText::isolated(row->sendung_name) + QLatin1Char('"');
            cChannel *channel = Database::instance()->GetChannel(row->channel_id);
            title = channel
                ? OutsideText::isolated(channel->GetSenderName()) + QLatin1Char(' ') + quoted
                : quoted;
        }
    } else if (group() == FilterManager::ProgramTipBroadcastGroup &&
        !row->vorschau_headline.isEmpty()) {
        title = row->vorschau_headline;
    } else {
        title = row->GetTitel();
    }
    // The title is isolated before the time is added, so that a right-to-left title cannot move
    // the time to another place in the line.
    if (row->status == cSendung::RecordingNow || row->status == cSendung::CloudRecording)
        title = OutsideText::isolated(title) + QLatin1Char(' ') +
            PlayerHelpers::prepareTime(row->datum);
    return plain(title);
}

void BroadcastDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base must paint first, as its background would cover everything drawn below. A row whose
    // item is not found keeps just what the base painted.
    AbstractViewDelegate::paint(painter, option, index);
    cSendung *row = lookup(AbstractListView::rowId(index));
    if (!row)
        return;
    const QList<cSendung *> episodes = episodesOf(index);
    const bool grouped = hasParts(index);

    // The margins are set again at each paint, so a panel follows the episodes loaded at that
    // moment. Panels are looked up in column 0 whichever column is painted, and the two episode
    // panels keep their own margins.
    if (AbstractListView *list = listView()) {
        QWidget *widget = list->indexWidget(index.siblingAtColumn(0));
        const int kind = ResultListHost::panelKind(widget);
        auto *panel = qobject_cast<HoverWidget *>(widget);
        if (panel && kind != ResultListHost::BroadcastEpisodePanel &&
            kind != ResultListHost::CloudBroadcastEpisodePanel)
            panel->SetRechtsRand(32, episodes.isEmpty() ? 33 : 0);
    }

    const int x0 = option.rect.left();
    const int y0 = option.rect.top();
    const int W = option.rect.width();
    const int s36 = frameWidth(kMenuButton);
    // Room for text that starts at 72 and ends 5 pixels before the menu button. With W = 600, a
    // button of 20 and x0 = 0 this is 503, so the text ends at 575 and the button's space starts
    // at 580.
    const int A = W - s36 - 77 - x0;

    const QString picture = row->GetBild();
    if (!picture.isEmpty()) {
        const QImage image = ImageManager::instance()->getImage(picture, false);
        if (!image.isNull())
            painter->drawImage(QPoint(x0 + 4, y0 + 4), image);
    }

    QFont font = useFont(painter, 19);
    QFontMetrics metrics(font);
    QString genre =
        ElidedText::outside(grouped ? row->GetGenreString() : getGenreZeile(row), metrics, A);
    if (genre.isEmpty())
        genre = ElidedText::outside(tr("TEXT_GENRE_UNBEKANNT"), metrics, A);
    painter->drawText(x0 + 72, y0 + 15, genre);
    // A grouped row has no single date; paintFolgen writes one on each episode line instead.
    if (!grouped)
        paintDateTime(painter, row, metrics, x0 + viewportWidth() - s36 - 5, y0 + 60, false);

    font = useFont(painter, 20);
    // outsideLine gets the same baseline point as drawText, because the tooltip finds a cut title
    // by that place. Change both together.
    painter->drawText(x0 + 72, y0 + 36,
        outsideLine(
            index, titleLine(row, grouped), QFontMetrics(font), A, QPoint(x0 + 72, y0 + 36)));

    paintMarks(painter, row, episodes, grouped, x0, y0);

    if (grouped)
        paintFolgen(painter, row->listOpen, episodes, x0, y0, W - s36 - 5);
}

void BroadcastDelegate::paintFolgen(
    QPainter *painter, bool open, QList<cSendung *> episodes, int x, int y, int width) const
{
    if (!open && episodes.size() > 1)
        episodes = episodes.mid(0, 1);
    const int vw = viewportWidth();
    const int s283 = frameWidth(kEpisodeLine);
    const int s284 = frameWidth(kDownloadMark);
    const int h283 = rm()->GetResourceHeight(kEpisodeLine);
    AbstractListView *list = listView();
    // The hover state of the option covers the whole row, so the pointer itself is read to find
    // the line and button under it. It is mapped to the viewport, the coordinates the lines are
    // painted in.
    const QPoint cursor = list ? list->viewport()->mapFromGlobal(QCursor::pos()) : QPoint();
    int m = 0;
    for (cSendung *episode : qAsConst(episodes)) {
        const int top = y + EpisodeLinesTop + m * h283;
        const int bottom = top + 26;
        if (list) {
            // The whole width of the line reacts to the pointer, but the fill is kept to the part
            // left of the button. It is painted first so that button, icons and text lie on top.
            if (QRect(0, top, vw, h283).contains(cursor))
                painter->fillRect(QRect(1, top, vw - s283 - 4, h283 - 2), kLineHover);
            const QRect button(vw - s283 - 4, top, s283, h283);
            rm()->ResDrawButton(
                painter, button.left(), top, kEpisodeLine, button.contains(cursor) ? 1 : 0);
        }

        // Icons end at x + 66, however wide they are. With an icon 16 pixels wide the shutdown
        // mark ends at x + 45, which leaves 5 pixels between them.
        if (episode->status == cSendung::Planned || episode->status == cSendung::RecordingNow) {
            const int icon = episode->status == cSendung::Planned ? kPlanned : kRecording;
            rm()->ResDrawBitmap(painter, x + 66 - rm()->GetResourceWidth(icon),
                bottom - rm()->GetResourceHeight(icon), icon);
            if (episode->GetRunterfahrenNachAufnahme())
                rm()->ResDrawBitmap(painter,
                    x + 61 - rm()->GetResourceWidth(icon) - rm()->GetResourceWidth(kShutdown),
                    bottom - rm()->GetResourceHeight(kShutdown) - 5, kShutdown);
        } else if (episode->status == cSendung::Recorded) {
            // `anchor` is the right-hand limit for the "new" badge. A protection mark takes the
            // place first and moves the limit to 5 pixels left of itself.
            int anchor = x + 66;
            if (episode->geschuetzt == 1) {
                rm()->ResDrawBitmap(painter, x + 66 - rm()->GetResourceWidth(kProtected),
                    bottom - rm()->GetResourceHeight(kProtected) - 5, kProtected);
                anchor = x + 61 - rm()->GetResourceWidth(kProtected);
            }
            if (episode->schon_gehoert == 0) {
                painter->save();
                useFont(painter, 25);
                const QColor fill = rm()->GetFont(25)->GetColor();
                painter->setPen(Qt::white);
                drawBadge(painter, QRect(anchor - 44, top, 49, 24), newBadgeText(), fill, 2, 1);
                painter->restore();
            }
        }

        QFont font = useFont(painter, 23);
        // The date goes first because its width `t` limits the title. The download progress below
        // is written in the same font, so both must come before the switch to font 22.
        const int t =
            paintDateTime(painter, episode, QFontMetrics(font), vw - s283 - 10, top, true);
        if (episode->isDownloading())
            painter->drawText(QRect(x + 18 + s284, top, 35, h283), Qt::AlignCenter,
                episode->getDownloadProgress());

        font = useFont(painter, 22);
        QString title;
        if (episode->IsRegelmaessigeSendung() == cSendung::Series) {
            // A part number of 0 is shown as part 1.
            const int part =
                episode->vorschau_aktuellerteil == 0 ? 1 : episode->vorschau_aktuellerteil;
            title = tr("TEXT_DETAILS_CONTENT_FOLGE")
                        .arg(QString::number(part), QString::number(episode->vorschau_anzahlteile));
        } else {
            title = plain(episode->GetTitel());
        }
        // The rectangle is wider than the free space, so the cut text is what keeps the title off
        // the date. With width 575, x = 0, a button of 20 and a date of 150, the title gets 334
        // pixels.
        painter->drawText(QRect(x + 71, top, vw, h283), Qt::AlignLeft | Qt::AlignVCenter,
            ElidedText::outside(title, QFontMetrics(font), width - x - 71 - s283 - t));
        ++m;
    }
    // Counts the lines really painted: three lines of 26 pixels in a row at y = 100 end at 100 +
    // 69 + 78 = 247. Without any line it is the place where the first would start.
    episodeLinesBottom = y + EpisodeLinesTop + m * h283;
}
