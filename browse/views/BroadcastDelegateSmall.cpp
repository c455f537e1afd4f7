/*
 * Paints compact rows of fixed height with one line of text and a selection mark, without episode
 * lines. Two background pixmaps, normal and hovered, are built ahead from nine skin pieces each,
 * and paint() merely picks one and draws it unscaled. They have the width of the list's viewport
 * at that time, so createBackgroundImage() has to run again when the width changes. The text is
 * composed by lineText, which keeps the time or part number whole and shortens the title.
 */
#include "browse/views/BroadcastDelegateSmall.h"

#include "browse/views/AbstractListView.h"
#include "core/LogCategories.h"
#include "core/OutsideText.h"
#include "core/PlayerHelpers.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "widgets/ElidedText.h"
#include "widgets/cResourceManager.h"

#include <QDebug>
#include <QPainter>

namespace
{
// The normal frame's pieces; the hover frame's lie 9 ids above.
constexpr int kTopLeft = 352;
constexpr int kBottomLeft = 353;
constexpr int kLeftEdge = 354;
constexpr int kTopEdge = 355;
constexpr int kBottomEdge = 356;
constexpr int kTopRight = 357;
constexpr int kBottomRight = 358;
constexpr int kRightEdge = 359;
constexpr int kCentre = 360;
// Added to each normal id to get the hover piece: 352 to 360 become 361 to 369, so the two sets do
// not overlap and must stay in the same order.
constexpr int kHoverOffset = 9;
constexpr int kSelectionMark = 260;

cResourceManager *rm()
{
    return cResourceManager::instance();
}
} // namespace

BroadcastDelegateSmall::BroadcastDelegateSmall(QObject *parent)
    : AbstractViewDelegate(parent)
{
    // Within the constructor this call reaches this class's own version. If there is no list or it
    // has no width yet, both pixmaps stay null and paint() leaves the background out until a later
    // call builds them.
    createBackgroundImage();
}

QSize BroadcastDelegateSmall::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), RowHeight);
}

QList<QRect> BroadcastDelegateSmall::smallHoverWidgetRects(const QModelIndex &) const
{
    qCDebug(lcBrowse) << "BroadcastDelegate::smallHoverWidgetRects";
    // An empty list means that no place in the row reacts as an episode button.
    return {};
}

void BroadcastDelegateSmall::createBackgroundImage()
{
    createBackgroundImage(RowHeight);
}

void BroadcastDelegateSmall::createBackgroundImage(int height)
{
    AbstractListView *list = listView();
    if (!list)
        return;
    const int b = list->viewport()->width();
    const int h = height - 2;
    // Leaves the earlier pixmaps in place when there is no area to paint on, as a painter cannot
    // work on an empty pixmap.
    if (b <= 0 || h <= 0)
        return;
    auto W = [](int id) { return rm()->GetResourceWidth(id); };
    auto H = [](int id) { return rm()->GetResourceHeight(id); };
    // Positions and sizes come from the normal pieces for both looks.
    auto build = [&](int o, bool hoverOrder) {
        QPixmap pixmap(b, h);
        // A new pixmap has undefined content, so it is cleared for the places that the pieces
        // leave open or half transparent.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        rm()->ResDrawBitmap(&p, 0, 1, kTopLeft + o);
        // Corners keep their size and the edges are stretched between them: at a width of 600 with
        // corners 10 pixels wide, the top edge starts at 10 and is 580 wide.
        rm()->ResStretchBitmap(
            &p, W(kTopLeft), 1, b - W(kTopLeft) - W(kTopRight), H(kTopLeft), kTopEdge + o);
        rm()->ResDrawBitmap(&p, 0, h - H(kBottomLeft) + 1, kBottomLeft + o);
        rm()->ResStretchBitmap(&p, W(kBottomLeft), h - H(kBottomEdge) + 1,
            b - W(kBottomLeft) - W(kBottomRight), H(kBottomEdge), kBottomEdge + o);
        rm()->ResStretchBitmap(
            &p, 0, H(kTopLeft) + 1, W(kLeftEdge), h - H(kTopLeft) - H(kBottomLeft), kLeftEdge + o);
        rm()->ResStretchBitmap(&p, b - W(kTopRight), H(kTopRight) + 1, W(kTopRight),
            h - H(kTopRight) - H(kBottomRight), kRightEdge + o);
        rm()->ResStretchBitmap(&p, W(kLeftEdge), H(kTopLeft) + 1, b - W(kTopLeft) - W(kTopRight),
            h - H(kTopLeft) - H(kBottomLeft), kCentre + o);
        // The right-hand corners come after the stretched pieces, so they lie on top where they
        // overlap. Their order among themselves differs between the two looks.
        auto topRight = [&] { rm()->ResDrawBitmap(&p, b - W(kTopRight), 1, kTopRight + o); };
        auto bottomRight = [&] {
            rm()->ResDrawBitmap(&p, b - W(kBottomRight), h - H(kBottomRight) + 1, kBottomRight + o);
        };
        if (hoverOrder) {
            topRight();
            bottomRight();
        } else {
            bottomRight();
            topRight();
        }
        // The painter has to let go of the pixmap before it is handed out.
        p.end();
        return pixmap;
    };
    m_hover = build(kHoverOffset, true);
    m_normal = build(0, false);
}

cSendung *BroadcastDelegateSmall::lookup(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const int id = AbstractListView::rowId(index);
    Database *db = Database::instance();
    return isCloudGroup(group()) ? db->GetCloudSendung(id, false) : db->GetSendung(id, false);
}

QString BroadcastDelegateSmall::lineText(
    cSendung *sendung, int width, const QFontMetrics &metrics) const
{
    QString title;
    // Tips prefer their headline; an empty one falls through to the ordinary title below.
    if (group() == FilterManager::ProgramTipBroadcastGroup)
        title = sendung->vorschau_headline;
    if (title.isEmpty())
        title = sendung->GetTitel();
    // A line that paint() starts at x = 30 keeps 10 pixels free on the right: a row 600 wide gives
    // 560, and the text ends at 590 at the latest.
    const int room = width - 40;
    if (sendung->status == cSendung::RecordingNow || sendung->status == cSendung::CloudRecording) {
        // The time stays whole after the title, which cannot reorder it.
        const QString time = QLatin1Char(' ') + PlayerHelpers::prepareTime(sendung->datum);
        return ElidedText::outside(plain(title), metrics, room - metrics.horizontalAdvance(time)) +
            time;
    }
    QString part;
    // A part number is shown from two parts on. A current part of 0 counts as 1, so 0 of 4 reads
    // as part 1 of 4.
    if (sendung->vorschau_anzahlteile >= 2) {
        const int current =
            sendung->vorschau_aktuellerteil == 0 ? 1 : sendung->vorschau_aktuellerteil;
        part = QStringLiteral(" | ") +
            tr("TEXT_DETAILS_CONTENT_FOLGE")
                .arg(QString::number(current), QString::number(sendung->vorschau_anzahlteile));
    }
    if (part.isEmpty())
        return ElidedText::outside(plain(title), metrics, room);
    // The part text's room is reserved in front, then the part moves to the end whole.
    const QString elided = ElidedText::cut(part + plain(title), metrics, room);
    // The cut takes from the end, so the part text in front is skipped by its length and the rest
    // is the shortened title. If the room does not even hold the part, mid() gives an empty title
    // and the part is still shown whole.
    return OutsideText::isolated(elided.mid(part.size())) + part;
}

void BroadcastDelegateSmall::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int x0 = option.rect.left();
    const int y0 = option.rect.top();
    // Keyboard focus gives a row the same look as the mouse, so more than one row can look hovered
    // at a time.
    const bool hovered = option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QPixmap &background = hovered ? m_hover : m_normal;
    if (!background.isNull())
        painter->drawPixmap(QPoint(x0, y0), background);
    const int r = option.rect.height();
    // The mark is centred in the row's height: 17 pixels in a row of 73 start 28 below the top. It
    // is drawn before the lookup, so a row without an item still shows its selection.
    rm()->ResDrawButton(painter, x0 + 10, y0 + (r - rm()->GetResourceHeight(kSelectionMark)) / 2,
        kSelectionMark, (option.state & QStyle::State_Selected) ? 2 : 0);
    cSendung *sendung = lookup(index);
    if (!sendung)
        return;
    const QFont font = useFont(painter, 20);
    const QFontMetrics metrics(font);
    const QString line = lineText(sendung, option.rect.width(), metrics);
    // A running recording is written from a fixed baseline, other lines are centred in the row's
    // height. QRect::right() is the last pixel inside, hence the + 1: a row from 0 to 599 gives a
    // width of 570 from x = 30.
    if (sendung->status == cSendung::RecordingNow || sendung->status == cSendung::CloudRecording)
        painter->drawText(x0 + 72, y0 + 36, line);
    else
        painter->drawText(
            QRect(30, y0, option.rect.right() - 30 + 1, r), Qt::AlignLeft | Qt::AlignVCenter, line);
}
