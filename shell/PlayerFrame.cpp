// The main window's colour layer, shape, re-layout, focus chain, minimising and restoring.

#include "shell/Player.h"

#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "settings/ConfigWizard.h"
#include "shell/PlayerView.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Button.h"
#include "widgets/ShellLink.h"
#include "widgets/Volume.h"
#include "widgets/vlSizeGrip.h"

#include <QApplication>
#include <QBitmap>
#include <QChildEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QSlider>
#include <QTimer>
#include <QWindow>

namespace
{
// How close to an edge a drag resizes instead of moving.
constexpr int kEdge = 6;

// Opaque where `shape` is wholly opaque, transparent everywhere else.
QImage fullyCovered(const QImage &shape)
{
    QImage covered = shape.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < covered.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(covered.scanLine(y));
        for (int x = 0; x < covered.width(); ++x)
            line[x] = qAlpha(line[x]) == 255 ? 0xff000000u : 0u;
    }
    return covered;
}

// Opaque where `shape` has shape and `picture` is partly transparent (its soft edges).
QImage softParts(const QImage &picture, const QImage &shape)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage mask = shape.convertToFormat(QImage::Format_ARGB32);
    QImage soft(argb.size(), QImage::Format_ARGB32);
    soft.fill(Qt::transparent);
    const int height = qMin(soft.height(), mask.height());
    const int width = qMin(soft.width(), mask.width());
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        const auto *in = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(soft.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(from[x]);
            if (alpha > 0 && alpha < 255 && qAlpha(in[x]) != 0)
                to[x] = 0xff000000u;
        }
    }
    return soft;
}

} // namespace

void Player::createColorLayer()
{
    const QSize area = size().isEmpty() ? QSize(1, 1) : size();
    m_colorLayer = QPixmap(area);
    m_colorLayer.fill(Qt::transparent);
    m_shapeImage = QImage(area, QImage::Format_ARGB32_Premultiplied);
    m_shapeImage.fill(Qt::transparent);
}

void Player::createBackgroundImage()
{
    if (m_shapeImage.isNull())
        return;
    m_shapeImage.fill(Qt::transparent);
    {
        QPainter painter(&m_shapeImage);
        if (extraScreen && extraScreen->isVisibleTo(this) && !extraScreen->maskImage.isNull())
            painter.drawImage(extraScreen->pos(), extraScreen->maskImage);
        // Bitwise OR of the pixel values: the raster operation works on QImage only.
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        if (mainView && !mainView->maskPixmap().isNull())
            painter.drawImage(mainView->pos(), mainView->maskPixmap().toImage());
        if (optionBrowser) {
            const QImage mask = optionBrowser->getAlphaMask().toImage();
            painter.drawImage(QPoint(optionBrowser->x(),
                                  optionBrowser->y() + optionBrowser->height() - mask.height()),
                mask);
        }
        if (webPanel && webPanel->isVisibleTo(this)) {
            const QImage mask = webPanel->getAlphaMask().toImage();
            painter.drawImage(
                QPoint(webPanel->x(), webPanel->y() + webPanel->height() - mask.height()), mask);
        }
    }

    QColor colour(255, 255, 255, 150);
    if (mainView) {
        const QList<int> rgba = mainView->GetParamNumbers(QStringLiteral("RGBA_COLOR_LAYER"));
        if (rgba.size() == 4)
            colour = QColor(qBound(0, rgba[0], 255), qBound(0, rgba[1], 255),
                qBound(0, rgba[2], 255), qBound(0, rgba[3], 255));
    }
    QImage layer(m_shapeImage.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(colour);
    {
        // The layer keeps its colour only where a child has shape, and not under the children's
        // softened edges: there it would tint the outline's corners with its colour.
        QPainter painter(&layer);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QImage covered = fullyCovered(m_shapeImage);
        {
            // The browse screen's shape is a plain region and the web panel's shape picture is
            // opaque to its edge: their own pictures tell where their edges are soft.
            QPainter cut(&covered);
            cut.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            if (extraScreen && extraScreen->isVisibleTo(this))
                cut.drawImage(extraScreen->pos(),
                    softParts(extraScreen->backgroundPixmap().toImage(), extraScreen->maskImage));
            if (webPanel && webPanel->isVisibleTo(this)) {
                const QImage mask = webPanel->getAlphaMask().toImage();
                cut.drawImage(
                    QPoint(webPanel->x(), webPanel->y() + webPanel->height() - mask.height()),
                    softParts(webPanel->visiblePicture().toImage(), mask));
            }
        }
        painter.drawImage(0, 0, covered);
    }
    m_colorLayer = QPixmap::fromImage(layer);
    // Without a compositor X11 ignores the alpha: the shape is the window's mask as well. An
    // overlay over a hidden part (the browse screen's, say) would not show outside it.
    QRegion shape(PlayerView::shapeOf(m_shapeImage));
    for (QObject *child : children())
        if (isOverlay(child))
            shape += static_cast<QWidget *>(child)->geometry();
    setMask(shape);
    update();
}

void Player::OnChildMaskChanged()
{
    createBackgroundImage();
}

bool Player::isOverlay(const QObject *child, bool shownOnly) const
{
    if (!child->isWidgetType() || child->parent() != this)
        return false;
    const auto *widget = static_cast<const QWidget *>(child);
    if (widget == mainView || widget == extraScreen || widget == optionBrowser ||
        widget == webPanel || widget == sizeGrip || widget->isWindow())
        return false;
    return !shownOnly || widget->isVisibleTo(this);
}

void Player::scheduleShape()
{
    if (m_shapeScheduled)
        return;
    m_shapeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_shapeScheduled = false;
        createBackgroundImage();
    });
}

void Player::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added())
        event->child()->installEventFilter(this);
    else if (event->removed())
        scheduleShape();
}

bool Player::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (isOverlay(watched, false))
            scheduleShape();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Player::isBrowseScreenShown() const
{
    return extraScreen && extraScreen->isVisibleTo(this);
}

void Player::setBrowseScreenShown(bool shown)
{
    if (!extraScreen)
        return;
    extraScreen->setVisible(shown);
    if (webPanel)
        webPanel->setVisible(shown);
    if (mainView)
        mainView->createBackgroundImage(shown);
    createBackgroundImage();
}

void Player::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(event->rect(), m_colorLayer, event->rect());
}

void Player::resizeEvent(QResizeEvent *event)
{
    // The first resize, before the window was first shown, carries no old size.
    if (event->oldSize().width() < 0 || event->oldSize().height() < 0)
        return;
    if (extraScreen) {
        const QSize delta = event->size() - event->oldSize();
        extraScreen->resize(
            extraScreen->width() + delta.width(), extraScreen->height() + delta.height());
    }
    QWidget::resizeEvent(event);
    createColorLayer();
    createBackgroundImage();
    if (sizeGrip)
        sizeGrip->repos();
}

void Player::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    Q_EMIT windowMoved(pos());
    Q_EMIT ShellLink::instance()->windowMoved(pos());
}

void Player::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_restoring)
        Restore();
}

// Not every window system stops the drawing of a minimised window (one without a window
// manager keeps it mapped and exposed), and a playing station changes the window every second.
void Player::paintOnlyWhileShown()
{
    const bool shown = !isMinimized();
    if (updatesEnabled() != shown)
        setUpdatesEnabled(shown);
}

bool Player::isDragHandle(const QWidget *target) const
{
    return !target || target == this || target == mainView || target == extraScreen;
}

bool Player::startWindowDrag(Qt::Edges edges)
{
    QWindow *window = windowHandle();
    bool started = false;
    if (m_windowDrag)
        started = m_windowDrag(edges);
    else if (window)
        started = edges ? window->startSystemResize(edges) : window->startSystemMove();
    if (started && window)
        endPressTakenByTheWindowSystem(window);
    return started;
}

void Player::endPressTakenByTheWindowSystem(QWindow *window)
{
    // The window manager owns the pointer now and takes the button's release, which the
    // toolkit then never sees: it would send every later click to the widget pressed here (the
    // window's close button needed several clicks) until the pointer left and came back. A
    // release of our own ends the press.
    const QPointF global = QCursor::pos();
    QMouseEvent release(QEvent::MouseButtonRelease, window->mapFromGlobal(global),
        window->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
        QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &release);
}

void Player::mousePressEvent(QMouseEvent *event)
{
    m_dragState = DragState::None;
    const QPoint p = event->position().toPoint();
    // Presses that a control let pass come here too: only the background may drag.
    if (event->button() != Qt::LeftButton || !isDragHandle(childAt(p))) {
        QWidget::mousePressEvent(event);
        return;
    }
    Qt::Edges edges;
    if (p.x() < kEdge)
        edges |= Qt::LeftEdge;
    if (p.x() >= width() - kEdge)
        edges |= Qt::RightEdge;
    if (p.y() < kEdge)
        edges |= Qt::TopEdge;
    if (p.y() >= height() - kEdge)
        edges |= Qt::BottomEdge;
    // Nothing starts yet: the window system's drag, begun on a press, runs on after a release
    // that came before it took the pointer, and the window then follows the pointer unheld.
    m_dragEdges = edges;
    m_dragPressGlobal = event->globalPosition().toPoint();
    m_dragWindowStart = pos();
    m_dragState = DragState::Armed;
    event->accept();
}

void Player::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragState == DragState::None) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: nothing drags without the button held.
        m_dragState = DragState::None;
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint delta = event->globalPosition().toPoint() - m_dragPressGlobal;
    if (m_dragState == DragState::Armed) {
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        if (startWindowDrag(m_dragEdges) || m_dragEdges) {
            // The window system has it now (a declined resize is left undone).
            m_dragState = DragState::None;
            return;
        }
        m_dragState = DragState::Following;
    }
    move(m_dragWindowStart + delta);
}

void Player::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragState == DragState::None || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragState = DragState::None;
    event->accept();
}

void Player::createTabOrderList()
{
    m_tabOrderList.clear();
    for (int id : {180, 181, 183, 184, 1, 2, 3, 185, 186, 145})
        m_tabOrderList << (mainView ? static_cast<QWidget *>(mainView->GetButton(id)) : nullptr);
    m_tabOrderList << (mainView ? static_cast<QWidget *>(mainView->volumeSlider()) : nullptr);
    m_tabOrderList << (optionBrowser ? static_cast<QWidget *>(optionBrowser->openButton())
                                     : nullptr);
}

void Player::createTabOrder()
{
    m_tabOrderList.removeAll(nullptr);
    for (int i = 0; i + 1 < m_tabOrderList.size(); ++i)
        QWidget::setTabOrder(m_tabOrderList.at(i), m_tabOrderList.at(i + 1));
}

void Player::MoveFocusToStartPosition()
{
    // The first-run wizard, when it is open, holds the start position.
    if (ConfigWizard *wizard = ConfigWizard::instance()) {
        wizard->activateWindow();
        QTimer::singleShot(500, wizard, [wizard] {
            wizard->raise();
            if (QWidget *next = wizard->nextInFocusChain())
                next->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    if (!mainView)
        return;
    mainView->activateWindow();
    if (Button *play = mainView->GetButton(1))
        play->setFocus(Qt::OtherFocusReason);
}

void Player::Minimize()
{
    QTimer::singleShot(20, this, &QWidget::showMinimized);
}

void Player::showNormal()
{
    Restore();
}

void Player::Restore()
{
    m_restoring = true;
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    setVisible(true);
    for (QWidget *widget : m_independentChildWidgets)
        widget->setVisible(true);
    update();
    if (optionBrowser)
        optionBrowser->update();
    if (webPanel)
        webPanel->update();
    if (extraScreen)
        extraScreen->update();
    MoveFocusToStartPosition();
    // One pixel larger and back: the resize handling rebuilds the layer and the shape.
    const QSize current = size();
    resize(current + QSize(1, 1));
    resize(current);
    m_restoring = false;
}
