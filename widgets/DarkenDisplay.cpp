#include "DarkenDisplay.h"

#include "widgets/OverlayHost.h"
#include "widgets/PopupWidget.h"
#include "widgets/ShellLink.h"
#include "widgets/cResourceManager.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

DarkenDisplay::DarkenDisplay(QWidget *parent)
    : QWidget(parent)
{
    connect(
        ShellLink::instance(), &ShellLink::windowMoved, this, &DarkenDisplay::onParentWindowMoved);
}

DarkenDisplay::~DarkenDisplay()
{
    // Destroyed with the window while its dialog is open: the dialog, a child of the veil, goes
    // now, before the children are deleted, and must not delete the veil once more.
    if (PopupWidget *dialog = m_dialog) {
        m_dialog = nullptr;
        dialog->m_overlay = nullptr;
        delete dialog;
    }
}

void DarkenDisplay::init(QWidget *window)
{
    m_covered = window;
    QWidget *host = OverlayHost::of(window);
    if (host) {
        setParent(host);
        setGeometry(OverlayHost::rectIn(window, host));
        raise();
    } else {
        // No shown window yet: a frameless window of the covered widget's size on the screen.
        setParent(nullptr);
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        const QSize size = window ? window->size() : QSize(367, 269);
        QRect r(QPoint(0, 0), size);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            r.moveCenter(screen->availableGeometry().center());
        setGeometry(r);
    }
    createBackgroundImage();
    setVisible(true);
}

void DarkenDisplay::onParentWindowMoved(QPoint)
{
    // A child overlay moves with its window by itself; it only keeps its place over the covered
    // widget should that have moved inside the window.
    if (!m_covered || isWindow() || !parentWidget())
        return;
    move(OverlayHost::rectIn(m_covered, parentWidget()).topLeft());
}

void DarkenDisplay::createBackgroundImage()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) {
        m_background = QPixmap();
        return;
    }
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(255, 255, 255, 130));

    QBitmap maskBits(w, h);
    maskBits.fill(Qt::color1);
    QImage mask = maskBits.toImage().convertToFormat(QImage::Format_ARGB32);
    {
        cResourceManager *rm = cResourceManager::instance();
        QPainter p(&mask);
        // A corner resource's mask is opaque (black) where the corner is drawn and white where
        // it is fully transparent: there the veil leaves the window's rounded corner free.
        const auto drawCorner = [&](int id, int x, int y) {
            const QBitmap corner = rm->GetMaskFromResource(id);
            if (corner.isNull())
                return;
            p.drawImage(x, y, corner.toImage().convertToFormat(QImage::Format_ARGB32));
        };
        drawCorner(203, 0, 0);
        drawCorner(205, w - rm->GetResourceWidth(205), 0);
        drawCorner(204, 0, h - rm->GetResourceHeight(204));
        drawCorner(206, w - rm->GetResourceWidth(206), h - rm->GetResourceHeight(206));
    }
    pixmap.setMask(QBitmap::fromImage(mask.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor)));
    m_background = pixmap;
}

void DarkenDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}
