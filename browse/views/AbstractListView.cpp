/*
 * Shows result rows and sorts pointer events by the part of the row they hit: episode lines,
 * rating stars, footer, menu button or the line itself. The handlers for these parts are empty
 * here and left to subclasses, while the delegate supplies the rectangles, relative to the row's
 * top. Hovering stars opens a tooltip, and a click rates only once that tooltip has reported
 * itself visible. The current row is remembered by its id, not its index, so it can be found again
 * after a model reset. Panels are placed on rows as index widgets and remove themselves through a
 * signal.
 */
#include "browse/views/AbstractListView.h"

#include "browse/views/AbstractViewDelegate.h"
#include "browse/views/ResultListHost.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "widgets/FocusRing.h"
#include "widgets/HoverWidget.h"
#include "widgets/PlayerPopup.h"
#include "widgets/SkinStyleText.h"
#include "widgets/TooltipPopup.h"
#include "widgets/cResourceManager.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace
{
constexpr int kMenuButton = 36;
constexpr int kEpisodeLine = 283;
constexpr int kToolTipFont = 27;
constexpr int kThanksSeconds = 3;
} // namespace

AbstractListView::AbstractListView(QWidget *parent)
    : QListView(parent)
{
    FocusRing::attach(this);
    setViewportMargins(0, 0, 3, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setCursor(Qt::PointingHandCursor);

    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    QPalette transparent = palette();
    transparent.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    transparent.setBrush(QPalette::All, QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setPalette(transparent);

    cResourceManager *rm = cResourceManager::instance();
    m_buttonWidth = rm->GetResourceWidth(kMenuButton) / 5;
    m_buttonHeight = rm->GetResourceHeight(kMenuButton);

    // Moves must arrive without a pressed button, or none of the hover handling in
    // mouseMoveEvent() would run.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    const QString style = SkinStyleText::read(QStringLiteral(":/channel_scrollbar"));
    if (!style.isEmpty()) {
        setStyleSheet(style);
        viewport()->setStyleSheet(style);
    }
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
        &AbstractListView::setScrollBarScrollable);
    // rangeChanged comes only when the range changes, so the bar starts disabled and
    // setScrollBarScrollable() enables it once there is something to scroll.
    verticalScrollBar()->setEnabled(false);
    viewport()->setAttribute(Qt::WA_Hover);
    // Activating a row by keyboard thus ends in the same virtual handler as a click on its line.
    connect(this, &QAbstractItemView::activated, this, &AbstractListView::handleLineClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

AbstractListView::~AbstractListView() = default;

AbstractViewDelegate *AbstractListView::rowPainter() const
{
    return qobject_cast<AbstractViewDelegate *>(itemDelegate());
}

// The id is the display value of column 0, whatever column `index` is in; an index without a model
// gives 0.
int AbstractListView::rowId(const QModelIndex &index)
{
    if (!index.model())
        return 0;
    return index.model()->index(index.row(), 0, index.parent()).data(Qt::DisplayRole).toInt();
}

// Reads the rows from the top, so the first one wins if an id occurs twice. The -1 for an unknown
// id can go straight into getIndexAt(), which answers it with an invalid index.
int AbstractListView::getRow(int id) const
{
    QAbstractItemModel *m = model();
    if (!m)
        return -1;
    const QVariant wanted(id);
    for (int row = 0; row < m->rowCount(); ++row) {
        if (m->index(row, 0).data(Qt::DisplayRole).toInt() == wanted.toInt())
            return row;
    }
    return -1;
}

QModelIndex AbstractListView::getIndexAt(int row) const
{
    QAbstractItemModel *m = model();
    if (!m || row < 0 || row >= m->rowCount())
        return QModelIndex();
    return m->index(row, 0);
}

// In viewport coordinates: at a viewport width of 300 and a button width of 36 the left edge is at
// 260, which leaves 4 pixels on the right.
QRect AbstractListView::menuButtonRect(const QModelIndex &index) const
{
    const int W = viewport()->width();
    return QRect(W - m_buttonWidth - 4, visualRect(index).top() + 1, m_buttonWidth, m_buttonHeight);
}

void AbstractListView::setModel(QAbstractItemModel *newModel)
{
    // Cut before the base takes the new model, so that a later reset of the replaced one no longer
    // reaches the lambdas below.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QListView::setModel(newModel);
    if (!newModel)
        return;
    // A reset leaves no current index and drops the panels; the row of the item that was
    // current becomes current again once the new rows are there.
    connect(newModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        rememberCurrent(currentIndex());
        leaveStars();
    });
    connect(newModel, &QAbstractItemModel::modelReset, this,
        [this] { QTimer::singleShot(RestoreCurrentMs, this, &AbstractListView::gotoCurrent); });
}

// An invalid index leaves the saved id alone, so losing the current row does not lose the memory
// of it.
void AbstractListView::rememberCurrent(const QModelIndex &index)
{
    if (index.isValid())
        m_savedId = rowId(index);
}

void AbstractListView::handleToolTip(QMouseEvent *, QRect &, int) { }
void AbstractListView::handleRatingPopup(int, int) { }
void AbstractListView::handleHoverWidget(QRect &, int, QModelIndex &, QWidget *) { }
void AbstractListView::handleSmallHoverWidget(QRect &, int, QModelIndex &, QWidget *) { }
void AbstractListView::handleFolgeClicked(QModelIndex &, int) { }
void AbstractListView::handleOpenOption(QModelIndex &) { }
void AbstractListView::handleLineClicked(const QModelIndex &) { }

// m_starTooltipRow is -1 while no star tooltip belongs to a row, so repeated calls emit nothing.
// The signal closes the tooltip through the connection made in showStarToolTip().
void AbstractListView::leaveStars()
{
    if (m_starTooltipRow == -1)
        return;
    Q_EMIT leaveStartRect();
    m_starTooltipRow = -1;
    m_starTooltipShown = false;
}

void AbstractListView::unlightStars()
{
    leaveStars();
    AbstractViewDelegate *painter = rowPainter();
    // With no star lit there is nothing to repaint; this runs on nearly every pointer move, so the
    // early return matters.
    if (!painter || m_hoveredStar == 0)
        return;
    m_hoveredStar = 0;
    painter->setHoveredStar(-1);
    viewport()->update();
}

// Leaving the viewport sends no further move, so the stars are put out here.
bool AbstractListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        unlightStars();
    return QListView::viewportEvent(event);
}

// The order of the tests decides which part wins where areas overlap: episode lines first, then
// stars, then the menu button. Whatever is not the stars puts them out.
void AbstractListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMousePos = pos;
    QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        unlightStars();
        QListView::mouseMoveEvent(event);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    AbstractViewDelegate *painter = rowPainter();
    if (!painter)
        return;
    const int T = visualRect(index).top();
    const int id = rowId(index);

    QRect area;
    painter->smallHoverWidgetRect(index, area);
    area.translate(0, T + 1);
    const int lineHeight = cResourceManager::instance()->GetResourceHeight(kEpisodeLine);
    // A line height of zero would divide by zero below.
    if (!area.isNull() && area.contains(pos) && lineHeight > 0) {
        const int part = (pos.y() - area.top()) / lineHeight;
        area.setTop(area.top() + part * lineHeight);
        unlightStars();
        handleSmallHoverWidget(area, part, index, this);
        unsetCursor();
        QListView::mouseMoveEvent(event);
        return;
    }

    QRect stars = painter->starRect().translated(0, T);
    if (!stars.isNull() && stars.contains(pos)) {
        // The star is noted even before the tooltip shows; starBewertungVisible() hands it to the
        // delegate then.
        m_hoveredStar = AbstractViewDelegate::starAt(stars, pos.x());
        if (m_starTooltipShown)
            painter->setHoveredStar(m_hoveredStar);
        handleToolTip(event, stars, id);
        update(index);
        QListView::mouseMoveEvent(event);
        return;
    }

    unlightStars();
    QRect button = menuButtonRect(index);
    if (button.contains(pos)) {
        unsetCursor();
        handleHoverWidget(button, id, index, this);
    }
    update(index);
    QListView::mouseMoveEvent(event);
}

// Tests stars, footer, menu button and episode lines in turn; a click that none of them takes goes
// to the line. Each hit returns, so one release runs at most one of these handlers.
void AbstractListView::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractItemView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    AbstractViewDelegate *painter = rowPainter();
    if (!painter)
        return;
    painter->setResource();
    const int T = visualRect(index).top();

    const QRect stars = painter->starRect().translated(0, T);
    // Until the tooltip is visible a click on the stars does not rate and falls through to the
    // tests below.
    if (!stars.isNull() && stars.contains(pos) && m_starTooltipShown) {
        const int star = AbstractViewDelegate::starAt(stars, pos.x());
        if (star > 0) {
            handleRatingPopup(rowId(index), star);
            return;
        }
    }

    const QRect footer = painter->GetOpenBtnRect(index).translated(0, T);
    if (!footer.isNull() && footer.contains(pos)) {
        // A footer with fewer than two parts has nothing to open, yet the click still ends here
        // and does not count as one on the line.
        if (painter->numParts(index) >= 2)
            handleOpenOption(index);
        return;
    }

    // A click on the menu button opens the row's menu, never the row: the panel that a move
    // there made takes the click itself, this is a click that came without one.
    QRect button = menuButtonRect(index);
    if (button.contains(pos)) {
        handleHoverWidget(button, rowId(index), index, this);
        if (auto *panel = qobject_cast<HoverWidget *>(indexWidget(index)))
            panel->startMe();
        return;
    }

    const QList<QRect> parts = painter->smallHoverWidgetRects(index);
    for (int i = 0; i < parts.size(); ++i) {
        const QRect &part = parts.at(i);
        // Only the height is compared, so a click anywhere across an episode's line counts. The
        // extra 1 matches the shift in mouseMoveEvent().
        if (part.top() + T + 1 <= pos.y() && pos.y() <= part.bottom() + T + 1) {
            handleFolgeClicked(index, i);
            return;
        }
    }
    handleLineClicked(index);
}

void AbstractListView::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    // Scrolling is per pixel, so the angle is used as a distance: a usual wheel notch of 120 moves
    // 120 pixels. From value 50 a notch upwards gives -70, which is clamped to the minimum.
    const int value = bar->value() - event->angleDelta().y();
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    event->accept();
    leaveStars();
}

void AbstractListView::resizeEvent(QResizeEvent *event)
{
    if (AbstractViewDelegate *painter = rowPainter()) {
        // The backgrounds follow the new width; the viewport has it once the base has run, so
        // they are built again after it too.
        painter->createBackgroundImage();
        QListView::resizeEvent(event);
        painter->createBackgroundImage();
        return;
    }
    QListView::resizeEvent(event);
}

void AbstractListView::focusInEvent(QFocusEvent *)
{
    QItemSelectionModel *selection = selectionModel();
    if (selection) {
        const QModelIndex current = currentIndex();
        // NoUpdate moves the current index without selecting anything; a list with no current row
        // starts at its first.
        selection->setCurrentIndex(
            current.isValid() ? current : getIndexAt(0), QItemSelectionModel::NoUpdate);
    }
    QAccessibleEvent focus(this, QAccessible::Focus);
    // Qt's accessible list divides by its column count to find a child: an empty list
    // announces itself, and a list of one row its only child.
    if (model() && model()->rowCount() > 0 && model()->columnCount() > 0)
        focus.setChild(qMin(1, model()->rowCount() - 1));
    QAccessible::updateAccessibility(&focus);
}

void AbstractListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current.isValid()) {
        rememberCurrent(current);
    } else {
        // The previous row is remembered, and the delayed gotoCurrent() tries to return to it once
        // the model has settled.
        rememberCurrent(previous);
        QTimer::singleShot(RestoreCurrentMs, this, &AbstractListView::gotoCurrent);
    }
    QListView::currentChanged(current, previous);
}

void AbstractListView::gotoCurrent()
{
    // Does nothing if a row has become current in the meantime, so a late timer never overrides a
    // newer choice.
    if (m_savedId == -1 || !selectionModel() || currentIndex().isValid())
        return;
    const QModelIndex index = getIndexAt(getRow(m_savedId));
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void AbstractListView::setScrollBarScrollable(int min, int max)
{
    verticalScrollBar()->setEnabled(min != max);
}

void AbstractListView::showStarToolTip(int votes, const QRect &starRect, QPoint pos)
{
    const QString text =
        votes == 1 ? tr("TEXT_VOTE_INFO_EINZAHL") : tr("TEXT_VOTE_INFO").arg(votes);
    if (m_toolTip)
        m_toolTip->slotCloseToolTip();
    Q_UNUSED(pos);
    // Beside the stars on their right, where the row shows nothing: the logo and the name
    // stay in sight while the pointer picks a star.
    m_toolTip = new TooltipPopup(QPoint(), kToolTipFont, text, this);
    // The tooltip is a child of the view, but the stars are in viewport coordinates, hence the
    // mapping. Subtracting half its height centres it on the stars: centre 50 and height 30 give a
    // top of 35.
    m_toolTip->move(viewport()->mapToParent(
        QPoint(starRect.right() + StarTipGap, starRect.center().y() - m_toolTip->height() / 2)));
    // The pointer's moves and clicks must still reach what lies under it.
    m_toolTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &AbstractListView::leaveStartRect, m_toolTip, &TooltipPopup::slotCloseToolTip);
    connect(m_toolTip, &TooltipPopup::visible, this, &AbstractListView::starBewertungVisible);
}

void AbstractListView::starBewertungVisible()
{
    // A tooltip that shows after the pointer left the stars rates nothing.
    if (m_starTooltipRow == -1)
        return;
    m_starTooltipShown = true;
    if (AbstractViewDelegate *painter = rowPainter())
        painter->setHoveredStar(m_hoveredStar);
    viewport()->update();
}

void AbstractListView::showRatingPopup(const QString &title, const QString &text)
{
    new PlayerPopup(
        title, text, PopupNotice, ResultListHost::current()->popupParent(), kThanksSeconds);
}

// The first move over the stars opens the tooltip and stores the row; later moves only pass the
// position on, until leaveStars() sets the row back to -1.
void AbstractListView::hoverStars(QMouseEvent *event, const QRect &starRect, int votes)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    if (m_starTooltipRow == -1) {
        showStarToolTip(votes, starRect, pos);
        m_starTooltipRow = index.row();
    } else {
        Q_EMIT moveOverStar(pos);
    }
}

void AbstractListView::thankForVote()
{
    // Also when this run's vote for the item was counted already.
    showRatingPopup(tr("TEXT_POPUP_VOTE_OK_TITEL"), tr("TEXT_POPUP_VOTE_OK_TEXT"));
}

// Called through a panel's deleteIndex signal with its row. The row may be gone by then, in which
// case getIndexAt() gives an invalid index and nothing is done.
void AbstractListView::slotDeleteIndexWidget(int row)
{
    const QModelIndex index = getIndexAt(row);
    if (!index.isValid())
        return;
    if (auto *panel = qobject_cast<HoverWidget *>(indexWidget(index)))
        panel->slotCloseWidget();
    setIndexWidget(index, nullptr);
    viewport()->update();
}

// Scrolling closes every panel, as it would no longer sit at its row. On a resize of the host a
// panel either closes or only retracts, depending on `closeOnResize`.
void AbstractListView::connectPanel(QWidget *panel, bool closeOnResize)
{
    auto *hover = qobject_cast<HoverWidget *>(panel);
    if (!hover)
        return;
    connect(verticalScrollBar(), &QScrollBar::valueChanged, hover, &HoverWidget::slotCloseWidget);
    if (closeOnResize)
        connect(ResultListHost::current(), &ResultListHost::resized, hover,
            &HoverWidget::slotCloseWidget);
    else
        connect(
            ResultListHost::current(), &ResultListHost::resized, hover, &HoverWidget::slotRetract);
    connect(hover, &HoverWidget::deleteIndex, this, &AbstractListView::slotDeleteIndexWidget);
}

// A hidden list asks for no refresh.
void AbstractListView::refreshWhileShown()
{
    if (isVisible())
        FilterManager::instance()->slotRefreshListModel();
}

void AbstractListView::relayoutRows()
{
    updateGeometries();
    // Scheduling marks the layout as due and executing runs it at once, so visualRect() gives the
    // new places when this returns.
    scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    viewport()->update();
}

FilterManager::Group AbstractListView::listGroup() const
{
    AbstractViewDelegate *painter = rowPainter();
    return painter ? painter->group() : FilterManager::NoGroup;
}

cSendung *AbstractListView::sendungOf(const QModelIndex &index, bool cloud)
{
    if (!index.isValid())
        return nullptr;
    Database *db = Database::instance();
    const int id = rowId(index);
    return cloud ? db->GetCloudSendung(id, false) : db->GetSendung(id, false);
}

// The open state is kept on the item that the store hands out, not in the view. The backgrounds
// are rebuilt before the new layout is painted.
void AbstractListView::toggleOpen(const QModelIndex &index, bool cloud)
{
    cSendung *item = sendungOf(index, cloud);
    if (!item)
        return;
    item->listOpen = !item->listOpen;
    if (AbstractViewDelegate *painter = rowPainter())
        painter->createBackgroundImage();
    relayoutRows();
}

HoverWidget *AbstractListView::openRowPanel(ResultListHost::PanelKind kind, const QRect &button,
    int id, const QModelIndex &index, int rightTop, int rightBottom)
{
    ResultListHost *host = ResultListHost::current();
    HoverWidget *panel = host->createPanel(kind, index.row(), this);
    panel->setProperty(ResultListHost::PanelKindProperty, int(kind));
    const bool podcast = kind == ResultListHost::PodcastPanel;
    // Podcast panels are connected before they are placed and set up, so signals sent during
    // init() already arrive; the other kinds are connected only afterwards, and what they send
    // during init() is not heard.
    if (podcast)
        connectPanel(panel, true);
    setIndexWidget(index, panel);
    panel->SetRechtsRand(rightTop, rightBottom);
    panel->init(button.topLeft(), kMenuButton, 238, id);
    if (!podcast)
        connectPanel(panel, false);
    return panel;
}

HoverWidget *AbstractListView::openEpisodePanel(
    ResultListHost::PanelKind kind, const QRect &partRect, int part, const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    ResultListHost *host = ResultListHost::current();
    HoverWidget *panel = host->createPanel(kind, index.row(), this);
    panel->setProperty(ResultListHost::PanelKindProperty, int(kind));
    const bool podcast = kind == ResultListHost::PodcastEpisodePanel;
    if (podcast) {
        connectPanel(panel, true);
        // A podcast episode panel that has finished collapsing closes itself; for the other kinds
        // no such link is made here.
        connect(panel, &HoverWidget::animCollapsed, panel, &HoverWidget::slotCloseWidget);
    }
    setIndexWidget(index, panel);
    host->initEpisodePanel(panel, kind, QPoint(partRect.left(), partRect.top() - 1), index, part);
    if (!podcast)
        connectPanel(panel, false);
    return panel;
}
