/*
 * Shows fact labels in a box drawn from skin bitmaps, with optional rating stars painted by hand,
 * and turns a click on the stars into a vote. setIndex has to come before initializeRatingStars,
 * which looks the item up by that id and caches its vote sum and count. Painting, hovering and
 * clicking then share the star rectangle, the active flag and the cached rating. Labels, gaps and
 * corner icons are collected in m_labels so that Clear can remove them for the next fill. After a
 * click the stars are loaded again from the item.
 */
#include "browse/views/DetailInfoWidget.h"

#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailPageHost.h"
#include "playback/cChannel.h"
#include "recording/cPodcast.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/SkinFrame.h"
#include "widgets/TooltipPopup.h"
#include "widgets/cResourceManager.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace
{
constexpr int BoxTop = 255;
constexpr int BoxBottom = 256;
constexpr int BoxMiddle = 257;
constexpr int StarsEmpty = 139;
constexpr int StarsFull = 138;
constexpr int StarsHover = 140;
constexpr int IconHover = 285;
constexpr int IconFont = 40;
constexpr int TooltipFont = 27;

} // namespace

DetailInfoWidget::DetailInfoWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 6, 0, 6);
    outer->setSpacing(0);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    outer->addLayout(m_column);
    outer->addStretch();
    setMinimumWidth(SkinFrame::width(BoxTop) + 8);
    setMinimumHeight(72);
    // Without tracking, move events arrive only while a button is held, and a plain hover would
    // light no stars.
    setMouseTracking(true);
    createBackgroundImage();
}

// Only stores the id; stars already shown keep their values until initializeRatingStars runs
// again.
void DetailInfoWidget::setIndex(int id)
{
    m_id = id;
}

// Rounds in integers: a sum of 7 from 2 votes gives (14 + 2) / 4 = 4 stars, a sum of 10 from 3
// gives (20 + 3) / 6 = 3. Without votes the rating is 0 and nothing is divided.
void DetailInfoWidget::initializeRatingStars(bool show, InfoType type)
{
    m_type = type;
    // Reset before the lookup, so an id that finds no item shows empty stars instead of the
    // previous item's rating.
    m_voteCount = 0;
    m_ratingSum = 0;
    m_rating = 0;
    if (!show) {
        // The spacer stays in the column once added, so hiding the stars does not move the facts
        // up.
        m_starsActive = false;
        update();
        return;
    }
    // Added once, at the column's current end. The first call therefore belongs before the facts,
    // or the room would not be at the top, where the stars are painted.
    if (!m_starSpacer) {
        m_starSpacer = new QSpacerItem(1, 15, QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_column->addSpacerItem(m_starSpacer);
    }
    m_starsActive = true;
    m_starRect =
        QRect(QPoint(15, 8), QSize(SkinFrame::width(StarsEmpty), SkinFrame::height(StarsEmpty)));
    if (type == Station) {
        if (cChannel *channel = Database::instance()->GetChannel(m_id)) {
            m_ratingSum = channel->ratingsum;
            m_voteCount = channel->ratingcount;
        }
    } else if (cPodcast *podcast = Database::instance()->GetPodcast(m_id)) {
        m_ratingSum = podcast->ratingsum;
        m_voteCount = podcast->ratingcount;
    }
    // Whole stars, a half rounding up.
    m_rating =
        m_voteCount > 0 ? qBound(0, (2 * m_ratingSum + m_voteCount) / (2 * m_voteCount), 5) : 0;
    update();
}

void DetailInfoWidget::closeOpenRow()
{
    if (!m_openRow)
        return;
    m_openRow->addStretch();
    // Only the pointer is dropped; the row layout still belongs to m_column.
    m_openRow = nullptr;
}

// Calls with `inRow` share one row until a call without it ends the row. Font 0 creates no label
// and returns null, but without `inRow` it still closes an open row.
Label *DetailInfoWidget::AddLabel(int fontId, const QString &text, bool inRow)
{
    if (m_openRow && !inRow)
        closeOpenRow();
    if (fontId == 0)
        return nullptr;
    if (!m_openRow && inRow) {
        m_openRow = new QHBoxLayout;
        m_openRow->setContentsMargins(0, 0, 0, 0);
        m_column->addLayout(m_openRow);
    }
    auto *label = new Label(fontId, text, this);
    label->setHoverEnabled(false);
    label->setWordWrap(!inRow);
    // Facts are outside texts (genres, station names, titles): one too long for the box is cut
    // with "…", in its row or after two lines of its own.
    label->setElideWhenCut(true, inRow ? 1 : 2);
    label->setMinimumHeight(label->getTextHeight());
    if (inRow)
        m_openRow->addWidget(label);
    else
        m_column->addWidget(label);
    m_labels << label;
    return label;
}

void DetailInfoWidget::AddSpacing(int height)
{
    closeOpenRow();
    auto *label = new Label(this);
    // The gap is an empty label listed in m_labels, so Clear removes it like any fact.
    label->setFixedHeight(height);
    m_column->addWidget(label);
    m_labels << label;
}

Label *DetailInfoWidget::cornerIcon(const QString &toolTip, bool enabled, int icon, int x, int y)
{
    auto *label = new Label(IconFont, QString(), this);
    label->setFixedSize(SkinFrame::width(IconHover), SkinFrame::height(IconHover));
    label->setHoverEnabled(enabled);
    label->setEnabled(enabled);
    if (enabled)
        label->setHandCursor(true);
    label->setHoverBGImage(enabled ? IconHover : 0);
    label->setAnim(icon, 0, x, 5, 200);
    // No layout holds the icon. Its place comes from the width at this moment and is not updated
    // on resize, so the box needs its width first: 200 wide with a 24 wide hover image puts it at
    // 169.
    label->move(width() - SkinFrame::width(IconHover) - 7, y);
    label->setToolTip(toolTip);
    // A child added to a visible parent stays hidden until shown, and no layout does that here.
    label->show();
    m_labels << label;
    return label;
}

Label *DetailInfoWidget::addHomeIcon(const QString &toolTip, bool enabled)
{
    // Room for the two icons beside the facts.
    m_column->setContentsMargins(0, 0, 35, 0);
    return cornerIcon(toolTip, enabled, enabled ? 155 : 332, 5, 6);
}

Label *DetailInfoWidget::addRecommendIcon(const QString &toolTip, bool enabled)
{
    // Sits 20 below the home icon and relies on addHomeIcon for the margin that keeps the facts
    // clear of both.
    return cornerIcon(toolTip, enabled, enabled ? 154 : 339, 4, 26);
}

void DetailInfoWidget::Clear()
{
    // Done first, so that m_openRow does not point to a row layout deleted further down.
    closeOpenRow();
    for (Label *label : std::as_const(m_labels)) {
        m_column->removeWidget(label);
        // Deleted immediately, not deferred, so Clear must not run from a signal of one of these
        // labels.
        delete label;
    }
    m_labels.clear();
    // Rows and stretches left by earlier fills; the stars' spacer stays.
    for (int i = m_column->count() - 1; i >= 0; --i) {
        if (m_column->itemAt(i) == m_starSpacer)
            continue;
        // Counting down, a removed item leaves the indices still to visit unchanged.
        delete m_column->takeAt(i);
    }
}

// Renders the box once per size, so that paintEvent, which runs at each hover change, only copies
// a pixmap.
void DetailInfoWidget::createBackgroundImage()
{
    const int h = height();
    // At least 1 by 1, because a painter cannot start on an empty pixmap.
    m_background = QPixmap(size().expandedTo(QSize(1, 1)));
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    cResourceManager *rm = cResourceManager::instance();
    rm->ResDrawBitmap(&painter, 7, 0, BoxTop);
    // What the two caps leave over: with caps of 10 each, a height of 72 stretches the middle to
    // 52. Nothing is stretched when the caps alone fill the height.
    const int middle = h - SkinFrame::height(BoxTop) - SkinFrame::height(BoxBottom);
    if (middle > 0)
        rm->ResStretchBitmap(
            &painter, 7, SkinFrame::height(BoxTop), SkinFrame::width(BoxMiddle), middle, BoxMiddle);
    rm->ResDrawBitmap(&painter, 7, h - SkinFrame::height(BoxBottom), BoxBottom);
}

void DetailInfoWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    createBackgroundImage();
}

void DetailInfoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, m_background);
    if (!m_starsActive)
        return;
    cResourceManager *rm = cResourceManager::instance();
    const QPoint corner = m_starRect.topLeft();
    rm->ResDrawBitmap(&painter, corner.x(), corner.y(), StarsEmpty);
    // Copies the left part of the full image over the empty one: 3 of 5 stars on an image 75 wide
    // copy 45.
    if (m_rating > 0) {
        const QImage full = rm->GetResourceImage(StarsFull);
        painter.drawImage(corner, full,
            QRect(0, 0, SkinFrame::width(StarsFull) * m_rating / m_starCount, full.height()));
    }
    // Painted last, over the rating: hovering star 2 at a rating of 4 leaves stars 3 and 4 as the
    // rating drew them.
    if (m_hoverStars > 0) {
        const QImage hover = rm->GetResourceImage(StarsHover);
        painter.drawImage(corner, hover,
            QRect(0, 0, SkinFrame::width(StarsHover) * m_hoverStars / m_starCount, hover.height()));
    }
}

int DetailInfoWidget::starAt(int x) const
{
    // With 5 stars and a width of 77 the step is 79 / 5 = 15: offset 14 is star 1 and offset 15 is
    // star 2. Offset 76 would give star 6, which the bound below brings back to 5.
    const int step = qMax(1, (m_starRect.width() + 2) / m_starCount);
    return qBound(1, (x - m_starRect.left()) / step + 1, m_starCount);
}

void DetailInfoWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_starsActive)
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_starRect.contains(pos)) {
        unlightStars();
        return;
    }
    m_hoverStars = starAt(pos.x());
    update();
    // The tooltip is a child of the page, so it can reach beyond this box. mapTo needs a page that
    // contains this widget.
    QWidget *page = DetailPageHost::current()->currentDetailView();
    if (!page)
        page = window();
    // Entering the stars creates the tooltip; later moves only report the position. The pointer is
    // tested too, as the tooltip can be gone while the state is still 1.
    if (m_tooltipState != 1 || !m_tooltip) {
        const QString text =
            m_voteCount == 1 ? tr("TEXT_VOTE_INFO_EINZAHL") : tr("TEXT_VOTE_INFO").arg(m_voteCount);
        // Beside the stars on their right, clear of the logo and the texts.
        m_tooltip = new TooltipPopup(QPoint(), TooltipFont, text, page);
        m_tooltip->move(mapTo(page,
            QPoint(m_starRect.right() + StarTipGap,
                m_starRect.center().y() - m_tooltip->height() / 2)));
        // Otherwise a cursor over the tooltip would leave this box, and leaveEvent would close it.
        m_tooltip->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &DetailInfoWidget::leaveStartRect, m_tooltip.data(),
            &TooltipPopup::slotCloseToolTip);
        m_tooltipState = 1;
    } else {
        emit moveOverStar(mapTo(page, pos));
    }
}

void DetailInfoWidget::unlightStars()
{
    // Signals only when there is a tooltip or a highlight to end. The state -1 makes the next move
    // over the stars create a new tooltip.
    if (m_tooltipState == 1 || m_hoverStars != 0)
        emit leaveStartRect();
    m_tooltipState = -1;
    m_hoverStars = 0;
    update();
}

void DetailInfoWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    unlightStars();
}

void DetailInfoWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (!m_starsActive || !m_starRect.contains(pos))
        return;
    // Uses the same calculation as the hover, so the vote matches the stars lit at that position.
    const int stars = starAt(pos.x());
    bool rated = false;
    if (m_type == Podcast) {
        if (cPodcast *podcast = Database::instance()->GetPodcast(m_id))
            rated = podcast->AddNewRating(stars);
    } else if (cChannel *channel = Database::instance()->GetChannel(m_id)) {
        rated = channel->AddNewRating(stars);
    }
    // Stays false when the item is not found or AddNewRating returns false; no thanks are shown
    // then.
    if (rated) {
        DetailDialogs::current()->notice(tr("TEXT_POPUP_VOTE_OK_TITEL"),
            tr("TEXT_POPUP_VOTE_OK_TEXT"), PopupNotice, DetailPageHost::current()->popupParent());
    }
    // Runs after a refused vote too, and reads sum and count anew from the item.
    initializeRatingStars(true, m_type);
}
