/*
 * Builds the common frame of a detail page and moves it between a list row's rectangle and the
 * full detail area. The parts and arrows exist only after initialize(); initializeAnimation() then
 * hides the contents, puts the page on its start rectangle and runs a geometry animation that ends
 * in zoomInReady() or animFinished(). Arrows and page keys run nextItem() or backItem(), which
 * here only emit a signal and leave the step to its receiver. refresh() reloads through the
 * virtual SetId() and rebuilds the cached frame pixmap that paintEvent() draws.
 */
#include "browse/views/DetailView.h"

#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailFunctionWidget.h"
#include "browse/views/DetailInfoWidget.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/DetailStatusWidget.h"
#include "widgets/Button.h"
#include "widgets/FocusRing.h"
#include "widgets/PageView.h"
#include "widgets/SkinFrame.h"
#include "widgets/cResourceManager.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{
constexpr int ArrowUp = 253;
constexpr int ArrowDown = 254;

QString scrollBarStyle()
{
    QFile file(QStringLiteral(":/channel_scrollbar"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = file.readAll();
    // The style text ends at the first zero byte, if there is one; the rest is dropped before
    // decoding.
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromUtf8(text);
}
} // namespace

DetailView::DetailView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    setPalette(pal);
    setStyleSheet(scrollBarStyle());
    setFocusPolicy(Qt::StrongFocus);

    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(
        m_escape, &QShortcut::activated, this, [] { DetailPageHost::current()->showListView(); });
    m_pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(m_pageUp, &QShortcut::activated, this, &DetailView::backItem);
    // Qt sends activatedAmbiguously instead of activated when several enabled shortcuts match the
    // same key, as can happen while two pages exist during a step. Without this connection the key
    // press would be lost.
    connect(m_pageUp, &QShortcut::activatedAmbiguously, this, &DetailView::backItem);
    m_pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(m_pageDown, &QShortcut::activated, this, &DetailView::nextItem);
    connect(m_pageDown, &QShortcut::activatedAmbiguously, this, &DetailView::nextItem);
    // Nothing acts before the page is first shown.
    m_escape->setEnabled(false);
    m_pageUp->setEnabled(false);
    m_pageDown->setEnabled(false);
}

DetailView::~DetailView()
{
    // The arrows usually belong to another parent, so destroying the page would not remove them.
    // If that parent went first, the QPointers are already null and delete does nothing.
    delete m_next.data();
    delete m_back.data();
}

QWidget *DetailView::buttonParent()
{
    if (QWidget *parent = DetailPageHost::current()->popupParent())
        return parent;
    return parentWidget() ? parentWidget() : this;
}

void DetailView::initialize()
{
    // The scroll area marks the page as built; a second call would otherwise add a second set of
    // widgets and arrows.
    if (m_scroll)
        return;
    auto *pageRow = new QHBoxLayout(this);
    pageRow->setContentsMargins(0, 4, 8, 6);
    pageRow->setSpacing(0);

    m_scroll = new QScrollArea(this);
    FocusRing::attach(m_scroll);
    m_scroll->setFrameStyle(0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    pageRow->addWidget(m_scroll);

    auto *holder = new QWidget(this);
    QPalette pal = holder->palette();
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    holder->setPalette(pal);
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(10, 5, 0, 0);

    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    m_leftSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rightSpacer = new QSpacerItem(12, 1, QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_content = new DetailContentWidget(holder);
    m_info = new DetailInfoWidget(holder);
    m_status = new DetailStatusWidget(holder);
    m_function = new DetailFunctionWidget(holder);

    auto *infoColumn = new QWidget(holder);
    infoColumn->setFixedWidth(239);
    infoColumn->setMinimumHeight(263);
    auto *infoLayout = new QVBoxLayout(infoColumn);
    infoLayout->setContentsMargins(1, 2, 0, 0);
    m_info->setParent(infoColumn);
    m_status->setParent(infoColumn);
    m_function->setParent(infoColumn);
    infoLayout->addWidget(m_info);
    infoLayout->addSpacerItem(new QSpacerItem(1, 13, QSizePolicy::Fixed, QSizePolicy::Fixed));
    infoLayout->addWidget(m_status);
    // Takes up the spare height, which keeps the function widget at the bottom of the column.
    infoLayout->addStretch();
    infoLayout->addWidget(m_function);

    contentRow->addSpacerItem(m_leftSpacer);
    contentRow->addWidget(m_content, 1);
    contentRow->addWidget(infoColumn, 0, Qt::AlignTop);
    contentRow->addSpacerItem(m_rightSpacer);
    holderColumn->addLayout(contentRow);
    holderColumn->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
    // The scroll area takes ownership of the holder. The holder's layout has to be set before this
    // call, or Qt would not show it.
    m_scroll->setWidget(holder);

    QWidget *arrows = buttonParent();
    m_back = new Button(ArrowUp, arrows);
    m_back->setAccessibleName(tr("TEXT_DETAILS_PFEIL_UP"));
    m_back->toggle = false;
    connect(m_back.data(), &Button::clicked, this, &DetailView::backItem);
    // Both arrows start hidden, since they lie outside the page and would otherwise be seen before
    // the zoom in has ended.
    m_back->hide();
    m_next = new Button(ArrowDown, arrows);
    m_next->setAccessibleName(tr("TEXT_DETAILS_PFEIL_DOWN"));
    m_next->toggle = false;
    connect(m_next.data(), &Button::clicked, this, &DetailView::nextItem);
    m_next->hide();
}

void DetailView::SetId(int id, int part)
{
    m_id = id;
    m_part = part;
}

void DetailView::nextItem()
{
    emit nextClicked();
}

void DetailView::backItem()
{
    emit backClicked();
}

bool DetailView::showNextItemIfPossible()
{
    // An arrow's enabled state is the only test for a neighbour; arrows that do not exist yet
    // count as off.
    if (m_next && m_next->isEnabled()) {
        emit nextClicked();
        return true;
    }
    if (m_back && m_back->isEnabled()) {
        emit backClicked();
        return true;
    }
    return false;
}

void DetailView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    m_escape->setEnabled(visible);
    // The page keys copy the arrows' enabled state at this moment, so the arrows have to be set
    // before the page is shown. An arrow that is missing leaves its key off.
    m_pageUp->setEnabled(visible && m_back && m_back->isEnabled());
    m_pageDown->setEnabled(visible && m_next && m_next->isEnabled());
    if (visible)
        setFocus();
}

// Needed besides setVisible(): with a parent outside the page, the arrows stay on screen when the
// page itself is hidden.
void DetailView::setButtonsVisible(bool visible)
{
    if (m_next)
        m_next->setVisible(visible);
    if (m_back)
        m_back->setVisible(visible);
}

void DetailView::visibleContent(bool visible)
{
    if (m_scroll)
        m_scroll->setVisible(visible);
    setButtonsVisible(visible);
    refresh();
}

void DetailView::initializeAnimation(bool zoomIn, const QRect &rect)
{
    if (m_scroll)
        m_scroll->hide();
    setButtonsVisible(false);
    QWidget *area = DetailPageHost::current()->detailArea();
    // Without an area there is no full rectangle, so no animation starts and no finish signal
    // follows; the contents are hidden by then.
    if (!area)
        return;
    // The page is moved in its parent's coordinates, so the area should be that parent and the row
    // rectangle must use the same origin.
    m_fullRect = area->contentsRect();
    m_rowRect = rect;
    if (zoomIn) {
        // The page must sit on its start rectangle first, because zoomIn() and zoomOut() read
        // their start value from geometry().
        resize(m_rowRect.size());
        move(m_rowRect.topLeft());
        this->zoomIn();
    } else {
        resize(m_fullRect.size());
        move(m_fullRect.topLeft());
        zoomOut();
    }
}

void DetailView::zoomIn()
{
    // Stopping an animation partway does not emit finished(), so an interrupted zoom out cannot
    // report its end later. Called directly at 200 of 400 ms, this zoom starts from the size
    // reached and still takes the full 400 ms.
    if (m_zoom)
        m_zoom->stop();
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    m_zoom = animation;
    m_zoomingOut = false;
    animation->setDuration(ZoomMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(geometry());
    animation->setEndValue(m_fullRect);
    connect(animation, &QPropertyAnimation::finished, this, &DetailView::zoomInReady);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DetailView::zoomOut()
{
    if (m_zoom)
        m_zoom->stop();
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    m_zoom = animation;
    // The flag stays true after the zoom. isClosing() turns false because the animation deletes
    // itself when it stops, which clears m_zoom.
    m_zoomingOut = true;
    animation->setDuration(ZoomMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(geometry());
    animation->setEndValue(m_rowRect);
    connect(animation, &QPropertyAnimation::finished, this, &DetailView::animFinished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DetailView::zoomInReady()
{
    // Only the arrows come back here; the scroll area stays hidden until visibleContent(true).
    // Directly connected receivers of the signal run before refresh(), so an id they set is the
    // one reloaded.
    setButtonsVisible(true);
    emit animFinishForVisble();
    refresh();
}

void DetailView::refresh()
{
    // The call is virtual: with unchanged values it makes a concrete page fill its parts again,
    // before they are repainted below.
    SetId(m_id, m_part);
    if (m_info) {
        m_info->createBackgroundImage();
        m_info->update();
    }
    if (m_function)
        m_function->update();
    if (m_content)
        m_content->update();
    if (m_status)
        m_status->update();
    createBackground();
    update();
}

void DetailView::centerButtons()
{
    centerButtons(size());
}

void DetailView::centerButtons(QSize size)
{
    if (m_next && m_back) {
        QWidget *arrows = m_next->parentWidget();
        const QRect r = arrows ? arrows->contentsRect() : rect();
        const int bw = m_next->width();
        const int bh = m_next->height();
        // The horizontal place comes from the given size, the vertical one from the arrows'
        // parent. With a width of 900, a parent 600 high and arrows of 40 by 20, x is 450 - 20 - 3
        // = 427, the back arrow is at y 18 and the next arrow at 599 - 20 + 2 = 581.
        const int x = size.width() / 2 - bw / 2 - 3;
        m_back->move(x, r.top() + bh - 2);
        m_next->move(x, r.bottom() - bh + 2);
    }
    createBackground();
}

void DetailView::createBackground()
{
    const int w = width();
    const int h = height();
    // At least one pixel each way, since a page of zero width or height would give a null pixmap,
    // on which QPainter cannot draw.
    m_background = QPixmap(QSize(w, h).expandedTo(QSize(1, 1)));
    m_background.fill(Qt::transparent);
    QPainter p(&m_background);
    cResourceManager *rm = cResourceManager::instance();
    const auto W = &SkinFrame::width;
    const auto H = &SkinFrame::height;
    const auto stretch = [&](int x, int y, int sw, int sh, int id) {
        // During a zoom the page can be smaller than its corners: at width 50 with corners of 30,
        // the edge would be -10 wide and is left out.
        if (sw > 0 && sh > 0)
            rm->ResStretchBitmap(&p, x, y, sw, sh, id);
    };
    // Pieces 18, 23, 19 and 24 are the corners and keep their size; 21, 22, 20 and 25 stretch
    // between them and 26 fills the middle. At width 300 with top corners 20 wide, the top edge
    // starts at x 20 and is 260 wide.
    rm->ResDrawBitmap(&p, 0, 0, 18);
    stretch(W(18), 0, w - W(18) - W(23), H(18), 21);
    rm->ResDrawBitmap(&p, 0, h - H(19), 19);
    stretch(W(19), h - H(22), w - W(19) - W(24), H(22), 22);
    stretch(0, H(18), W(20), h - H(18) - H(19), 20);
    stretch(w - W(23), H(23), W(23), h - H(23) - H(24), 25);
    stretch(W(20), H(18), w - W(18) - W(23), h - H(18) - H(19), 26);
    rm->ResDrawBitmap(&p, w - W(24), h - H(24), 24);
    rm->ResDrawBitmap(&p, w - W(23), 0, 23);
}

void DetailView::followRowById()
{
    const int current = DetailPageHost::current()->getRow(m_id);
    // When the item has left the list the old row stays, so a later step still counts from where
    // it was.
    if (current >= 0)
        row = current;
}

void DetailView::scrollTop()
{
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
}

void DetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void DetailView::resizeEvent(QResizeEvent *event)
{
    // Runs for each size change of a zoom, so the frame is redrawn at that size instead of being
    // scaled. The widget already has its new size here, which createBackground() reads.
    centerButtons(event->size());
    QWidget::resizeEvent(event);
}

bool DetailView::openWebAddress(const QString &address)
{
    // Strict parsing turns a malformed address into an invalid URL instead of repairing it, so the
    // check judges the text as given, apart from blanks at its ends.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!PageView::isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}
