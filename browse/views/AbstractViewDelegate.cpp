/*
 * Paints what result rows have in common: a skinned background, rating stars, a fold footer for
 * rows with parts, and badges, and answers where their clickable areas lie. Backgrounds are
 * composed once per row height and cached as a hovered and a normal pixmap; sizeHint fills that
 * cache on demand and paint reads it. The cache is keyed by height alone, so a change of viewport
 * width or group needs createBackgroundImage() to empty it. Text cut while a row is painted is
 * remembered with its place, and helpEvent later looks it up to show the whole text.
 */
#include "browse/views/AbstractViewDelegate.h"

#include "browse/views/AbstractListView.h"
#include "core/OutsideText.h"
#include "core/PlayerHelpers.h"
#include "widgets/ElidedText.h"
#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace
{
// Skin resources of the row background, normal set; the hovered set lies 9 ids above.
constexpr int kTopLeft = 18;
constexpr int kBottomLeft = 19;
constexpr int kLeftEdge = 20;
constexpr int kTopEdge = 21;
constexpr int kBottomEdge = 22;
constexpr int kTopRight = 23;
constexpr int kBottomRight = 24;
constexpr int kRightEdge = 25;
constexpr int kCentre = 26;
constexpr int kHoverOffset = 9;
constexpr int kMenuButton = 36;
constexpr int kRankBadge = 93;
constexpr int kStarsFilled = 138;
constexpr int kStarsEmpty = 139;
constexpr int kStarsHovered = 140;
constexpr int kFooterLeftCap = 279;
constexpr int kFooterStrip = 280;
constexpr int kFooterRightCap = 281;
constexpr int kFooterButton = 282;
constexpr int kEpisodeLine = 283;

cResourceManager *rm()
{
    return cResourceManager::instance();
}

// The leftmost `width` pixels of a resource, drawn at (x, y).
void drawLeftPart(QPainter *painter, int x, int y, int id, int width)
{
    // The part is cropped, not scaled, so a partly filled star strip lines up with the empty one
    // beneath it. Limiting the width to the image keeps copy() from padding the result with
    // transparent columns.
    if (width <= 0)
        return;
    const QImage image = rm()->GetResourceImage(id);
    painter->drawImage(
        QPoint(x, y), image.copy(0, 0, std::min(width, image.width()), image.height()));
}

// A group listed here gets a null star rectangle in setResource; starCell and starAt answer 0 for
// such a rectangle.
bool groupShowsNoStars(int group)
{
    switch (group) {
    case 8:
    case 10:
    case 11:
    case 12:
    case 16:
    case 18:
    case 23:
        return true;
    default:
        return false;
    }
}
} // namespace

// The footer button height is read here because sizeHint adds it to each row with parts. No
// background is built yet; that waits for setGroup or the first sizeHint of a valid index.
AbstractViewDelegate::AbstractViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_footerButtonHeight = rm()->GetResourceHeight(kFooterButton);
    if (AbstractListView *list = listView())
        m_viewportWidth = list->viewport()->width();
    setResource();
}

// No votes or no points give 0, which also keeps the division from meeting a zero. With 4 votes, a
// sum of 14 gives 32 / 8 = 4 stars, while 13 gives 30 / 8 = 3.
int AbstractViewDelegate::averageStars(int votes, int sum)
{
    if (votes <= 0 || sum <= 0)
        return 0;
    // sum / votes rounded with halves up, in integers.
    const int stars = (2 * sum + votes) / (2 * votes);
    return std::min(stars, StarCount);
}

int AbstractViewDelegate::starCell(const QRect &starRect)
{
    if (starRect.isNull() || starRect.width() <= 0)
        return 0;
    // (right - left + 3) / star count, right being the last column inside.
    return (starRect.right() - starRect.left() + 3) / StarCount;
}

// Stars count from 1; 0 means there is no star area. With cells 16 wide, a pointer 20 pixels from
// the left edge gives 20 / 16 + 1 = 2. Positions outside the rectangle are clamped to the first or
// last star.
int AbstractViewDelegate::starAt(const QRect &starRect, int x)
{
    const int cell = starCell(starRect);
    if (cell <= 0)
        return 0;
    return std::clamp((x - starRect.left()) / cell + 1, 1, StarCount);
}

// Three layers share one origin: the empty strip, the average cropped to whole stars, then the
// hovered stars on the current row only. The last layer covers the average, so the order matters.
// Only x comes from m_starRect; the caller supplies y.
void AbstractViewDelegate::DrawRatingStars(
    QPainter *painter, int y, int votes, int sum, int row) const
{
    const int x = m_starRect.left();
    rm()->ResDrawBitmap(painter, x, y, kStarsEmpty);
    const int stars = averageStars(votes, sum);
    if (stars > 0)
        drawLeftPart(
            painter, x, y, kStarsFilled, stars * rm()->GetResourceWidth(kStarsFilled) / StarCount);
    if (row == m_currentRow && m_hoveredStar > 0)
        drawLeftPart(painter, x, y, kStarsHovered,
            std::min(m_hoveredStar, StarCount) * rm()->GetResourceWidth(kStarsHovered) / StarCount);
}

bool AbstractViewDelegate::smallHoverWidgetRect(const QModelIndex &, QRect &) const
{
    return false;
}

// Only the plain row height is rebuilt at once. Taller backgrounds return through sizeHint when a
// row asks for them.
void AbstractViewDelegate::createBackgroundImage()
{
    m_hoveredBackgrounds.clear();
    m_normalBackgrounds.clear();
    createBackgroundImage(RowHeight, QModelIndex());
}

void AbstractViewDelegate::createBackgroundImage(const QModelIndex &)
{
    createBackgroundImage();
}

// Builds both pixmaps for one row height. Without a list, or with no area to draw, nothing is
// cached, so sizeHint tries again on its next call and paint draws no background meanwhile.
void AbstractViewDelegate::createBackgroundImage(int height, const QModelIndex &) const
{
    AbstractListView *list = listView();
    if (!list)
        return;
    const int W = list->viewport()->width();
    m_viewportWidth = W;
    m_contentRight = W - rm()->GetResourceWidth(kMenuButton) / 5;
    // Sizes are measured on the normal set only and reused for the hovered one, so both sets of
    // images must have matching dimensions.
    const int W18 = rm()->GetResourceWidth(kTopLeft), H18 = rm()->GetResourceHeight(kTopLeft);
    const int W19 = rm()->GetResourceWidth(kBottomLeft), H19 = rm()->GetResourceHeight(kBottomLeft);
    const int W20 = rm()->GetResourceWidth(kLeftEdge);
    const int H22 = rm()->GetResourceHeight(kBottomEdge);
    const int W23 = rm()->GetResourceWidth(kTopRight), H23 = rm()->GetResourceHeight(kTopRight);
    const int W24 = rm()->GetResourceWidth(kBottomRight),
              H24 = rm()->GetResourceHeight(kBottomRight);
    // The pixmap is 3 pixels shorter than the row, which leaves a gap before the next one: a
    // 73-pixel row gets a 70-pixel background.
    const int H = height - 3;
    if (W <= 0 || H <= 0)
        return;
    const QImage buttonFrame = rm()->GetResourceBtnImage(kMenuButton, 0);
    const QImage button =
        buttonFrame.copy(0, 0, std::max(0, buttonFrame.width() - 1), buttonFrame.height());

    // The right-hand corners are drawn after the menu button so that they lie over it. The rank
    // badge is baked in as well, which ties the cached pixmaps to the group.
    auto build = [&](int offset) {
        QPixmap pixmap(W, H);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        rm()->ResDrawBitmap(&p, 0, 0, kTopLeft + offset);
        rm()->ResStretchBitmap(&p, W18, 0, W - W18 - W23, H18, kTopEdge + offset);
        rm()->ResDrawBitmap(&p, 0, H - H19, kBottomLeft + offset);
        rm()->ResStretchBitmap(&p, W19, H - H22, W - W19 - W24, H22, kBottomEdge + offset);
        rm()->ResStretchBitmap(&p, 0, H18, W20, H - H18 - H19, kLeftEdge + offset);
        rm()->ResStretchBitmap(&p, W - W23, H23, W23, H - H23 - H24, kRightEdge + offset);
        rm()->ResStretchBitmap(&p, W20, H18, W - W18 - W23, H - H18 - H19, kCentre + offset);
        p.drawImage(QPoint(W - rm()->GetResourceWidth(kMenuButton) / 5 - 3, 1), button);
        rm()->ResDrawBitmap(&p, W - W23, 0, kTopRight + offset);
        rm()->ResDrawBitmap(&p, W - W24, H - H24, kBottomRight + offset);
        if (m_group == FilterManager::TopChannelGroup)
            rm()->ResDrawBitmap(&p, 70, 1, kRankBadge);
        // The return value is made before the locals are destroyed, so the painter has to let go
        // of the pixmap here.
        p.end();
        return pixmap;
    };
    // Both maps are filled together; sizeHint relies on this when it looks only in the hovered
    // one.
    m_hoveredBackgrounds.insert(height, build(kHoverOffset));
    m_normalBackgrounds.insert(height, build(0));
}

// A row with parts grows by the footer button, one line per open part and 6 pixels. With a
// 73-pixel row, a 17-pixel button and two open 20-pixel lines, that is 73 + 17 + 40 + 6 = 136.
QSize AbstractViewDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int h = RowHeight;
    if (index.isValid()) {
        if (hasParts(index))
            h = RowHeight + m_footerButtonHeight +
                numOpenParts(index) * rm()->GetResourceHeight(kEpisodeLine) + 6;
        if (!m_hoveredBackgrounds.contains(h))
            createBackgroundImage(h, index);
    }
    return QSize(option.rect.width(), h);
}

void AbstractViewDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Cut lines of the previous paint are dropped first. An override that calls outsideLine must
    // do so after this base paint, or its entries are lost.
    m_cutLines.remove(index.row());
    // Besides giving the height, this call makes sure the background for it has been built before
    // the lookup below.
    const int h = sizeHint(option, index).height();
    const bool hovered = option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QPixmap background = (hovered ? m_hoveredBackgrounds : m_normalBackgrounds).value(h);
    if (!background.isNull())
        painter->drawPixmap(option.rect.topLeft(), background);
    if (listView() && hasParts(index))
        drawFooter(painter, option, index, background.isNull() ? h - 3 : background.height());
}

void AbstractViewDelegate::drawFooter(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index, int backgroundHeight) const
{
    AbstractListView *list = listView();
    const int W = m_viewportWidth;
    const bool open = list->isOpen(index);
    const int n = numParts(index);
    // GetOpenBtnRect is relative to the row, while the pointer position belongs to the viewport,
    // so the row's top is added before they are compared.
    const QRect footer = GetOpenBtnRect(index).translated(0, list->visualRect(index).top());
    // Frame 2 is an open row, 4 a row with fewer than two parts, 0 a closed one. Under the
    // pointer, a row with at least two parts takes caps frame 1, and its button frame 3 when open
    // or 1 when closed.
    int caps = open ? 2 : (n < 2 ? 4 : 0);
    int button = caps;
    if (index.row() == m_currentRow && n >= 2 && footer.contains(list->lastMousePos())) {
        caps = 1;
        button = open ? 3 : 1;
    }
    const int leftW = rm()->GetResourceWidth(kFooterLeftCap) / 5;
    const int leftH = rm()->GetResourceHeight(kFooterLeftCap);
    const int rightW = rm()->GetResourceWidth(kFooterRightCap) / 5;
    const int rightH = rm()->GetResourceHeight(kFooterRightCap);
    const int B = option.rect.top() + backgroundHeight - 3;
    rm()->ResDrawButton(painter, 1, B - leftH, kFooterLeftCap, caps);
    rm()->ResStretchButton(
        painter, leftW + 1, B - rightH, W - 6 - leftW - rightW, rightH, kFooterStrip, caps);
    rm()->ResDrawButton(painter, W - 5 - rightW, B - rightH, kFooterRightCap, caps);
    rm()->ResDrawButton(painter, W / 2 - rm()->GetResourceWidth(kMenuButton) / 5,
        option.rect.top() + backgroundHeight - 4 - m_footerButtonHeight, kFooterButton, button);
}

// The result is relative to the row's top, and null for a row without parts. Both corners are
// inclusive: with a height of 100 and a 20-pixel cap it spans 77 to 96, ending on the background's
// last line.
QRect AbstractViewDelegate::GetOpenBtnRect(const QModelIndex &index) const
{
    AbstractListView *list = listView();
    if (!list || !hasParts(index))
        return QRect();
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, m_viewportWidth, RowHeight);
    const int h = sizeHint(option, index).height();
    const int rightCap = rm()->GetResourceHeight(kFooterRightCap);
    return QRect(QPoint(1, h - 3 - rightCap),
        QPoint(m_viewportWidth - rm()->GetResourceWidth(kFooterRightCap) / 5 - 5, h - 4));
}

void AbstractViewDelegate::setCurrentGenreGroup(int value)
{
    m_genreGroup = value;
}

// The row being left is announced through updateIndex so its highlight can be repainted; the new
// row is not. An invalid index just clears the current row. The value -1 lights no star, since
// drawing needs one above 0.
void AbstractViewDelegate::setCurrentRow(const QModelIndex &index)
{
    if (index.isValid() && index.row() != m_currentRow) {
        if (m_currentRow >= 0 && index.model())
            Q_EMIT updateIndex(index.model()->index(m_currentRow, 0));
        m_hoveredStar = -1;
    }
    m_currentRow = index.isValid() ? index.row() : -1;
}

// A single star's width is the strip divided by the star count. Stars start further right in
// TopChannelGroup, where the rank badge is drawn from x = 70.
void AbstractViewDelegate::setResource()
{
    m_starHeight = rm()->GetResourceHeight(kStarsEmpty);
    m_starWidth = rm()->GetResourceWidth(kStarsEmpty) / StarCount;
    const QSize stars(rm()->GetResourceWidth(kStarsEmpty), m_starHeight);
    if (groupShowsNoStars(m_group))
        m_starRect = QRect();
    else if (m_group == FilterManager::TopChannelGroup)
        m_starRect = QRect(QPoint(128, 50), stars);
    else if (m_group != FilterManager::TopPodcastsGroup)
        m_starRect = QRect(QPoint(71, 50), stars);
}

void AbstractViewDelegate::setGroup(FilterManager::Group group)
{
    // The group must be stored first, because both calls below read it.
    m_group = group;
    createBackgroundImage();
    setResource();
}

// Null when the parent is not an AbstractListView. drawFooter uses the result untested, so paint
// checks it before calling.
AbstractListView *AbstractViewDelegate::listView() const
{
    return qobject_cast<AbstractListView *>(parent());
}

// Replaces the painter's font and pen together. The returned copy lets a caller measure text with
// the font just set.
QFont AbstractViewDelegate::useFont(QPainter *painter, int fontId, bool withWeight)
{
    Font *font = rm()->GetFont(fontId);
    if (withWeight)
        font->applyWeight();
    const QFont plainFont = *font;
    painter->setFont(plainFont);
    painter->setPen(font->GetColor());
    return plainFont;
}

QString AbstractViewDelegate::newBadgeText()
{
    return tr("TEXT_TOPS_NEU");
}

// The text is measured with the painter's current font, so set that first. A 30 by 14 text with
// grow 3 and shrink 2 gets a 36 by 10 fill, painted before the text so as not to cover it.
void AbstractViewDelegate::drawBadge(QPainter *painter, const QRect &box, const QString &text,
    const QColor &fill, int grow, int shrink)
{
    const QRect bound = painter->boundingRect(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter->fillRect(bound.adjusted(-grow, shrink, grow, -shrink), fill);
    painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

QString AbstractViewDelegate::plain(const QString &text)
{
    // Rows stored before names were bounded where they arrive are bounded here: no paint
    // converts more than a name's length.
    return PlayerHelpers::unicodeToString(OutsideText::name(text));
}

// Returns the text to draw and, when it does not fit, notes the whole text for the tooltip. The
// baseline must be in viewport coordinates, as cutTextAt compares the noted place with the
// pointer.
QString AbstractViewDelegate::outsideLine(const QModelIndex &index, const QString &text,
    const QFontMetrics &metrics, int width, QPoint baseline) const
{
    if (ElidedText::isCut(text, metrics, width))
        m_cutLines[index.row()].append({QRect(baseline.x(), baseline.y() - metrics.ascent(),
                                            std::max(width, 0), metrics.height()),
            OutsideText::description(text)});
    return ElidedText::outside(text, metrics, width);
}

// Empty when the row has no cut line under the position; where places overlap, the one noted first
// wins.
QString AbstractViewDelegate::cutTextAt(const QModelIndex &index, QPoint pos) const
{
    for (const auto &[place, text] : m_cutLines.value(index.row()))
        if (place.contains(pos))
            return text;
    return QString();
}

// Cut text takes precedence over the item's own tooltip; everything else falls through to the Qt
// handling.
bool AbstractViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString whole = cutTextAt(index, event->pos());
        if (!whole.isEmpty()) {
            QToolTip::showText(event->globalPos(), whole, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool AbstractViewDelegate::isCloudGroup(FilterManager::Group group)
{
    return group == FilterManager::CloudRecordingGroup ||
        group == FilterManager::CloudPlannedRecordingGroup;
}

// One rectangle per line, stacked without gaps from the first; zero lines give an empty list.
QList<QRect> AbstractViewDelegate::episodeButtonRects(int lines) const
{
    QList<QRect> out;
    const int h283 = rm()->GetResourceHeight(kEpisodeLine);
    const QRect first = episodeButtonArea(1);
    for (int i = 0; i < lines; ++i)
        out << first.translated(0, i * h283);
    return out;
}

// The area covers all lines as one block, relative to the row's top. In a 600-pixel viewport a
// 30-pixel button spans 566 to 595, leaving 4 pixels at the right.
QRect AbstractViewDelegate::episodeButtonArea(int lines) const
{
    const int s283 = rm()->GetResourceWidth(kEpisodeLine) / 5;
    return QRect(m_viewportWidth - s283 - 4, EpisodeLinesTop, s283,
        lines * rm()->GetResourceHeight(kEpisodeLine));
}
