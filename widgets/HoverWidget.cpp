#include "HoverWidget.h"

#include "widgets/Label.h"
#include "widgets/ShellLink.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>

namespace
{

constexpr int kFullHover = 161;
constexpr int kSmallHover = 285;
constexpr int kSmallGap = 5;
// The column of the background and mask strips that is stretched over the opened body.
constexpr int kBodyColumn = 7;

} // namespace

HoverWidget::HoverWidget(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    WidgetColours::set(this, Qt::transparent, {QPalette::Window});
    setFocusPolicy(Qt::StrongFocus);
    m_esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_esc, &QShortcut::activated, this, &HoverWidget::closeByKey);
}

HoverWidget::~HoverWidget() = default;

void HoverWidget::SetRechtsRand(int top, int bottom)
{
    if (top == m_rightTop && bottom == m_rightBottom)
        return;
    cResourceManager *rm = cResourceManager::instance();
    m_rightTop = top;
    m_rightBottom = bottom;
    m_rightTopWidth = top < 0 ? 0 : rm->GetResourceWidth(top);
    m_rightBottomWidth = bottom < 0 ? 0 : rm->GetResourceWidth(bottom);
    if (m_frameHeight > 0)
        createBackgroundImage();
    update();
}

void HoverWidget::init(QPoint pos, int background, int mask, int)
{
    cResourceManager *rm = cResourceManager::instance();
    m_background = background;
    m_mask = mask;
    if (mask != -1)
        m_openWidth = MaskedOpenWidth;
    m_frameWidth = rm->GetResourceWidth(background) / 5;
    m_frameHeight = rm->GetResourceHeight(background);
    m_closedRect = QRect(pos.x(), pos.y(), m_frameWidth, m_frameHeight);
    m_openRect = openRect();
    setGeometry(m_closedRect);
    createBackgroundImage();

    delete m_openAnim;
    delete m_closeAnim;
    m_openAnim = new QPropertyAnimation(this, "geometry", this);
    m_openAnim->setDuration(AnimationMs);
    m_openAnim->setEasingCurve(QEasingCurve::InOutCubic);
    m_openAnim->setStartValue(m_closedRect);
    m_openAnim->setEndValue(m_openRect);
    m_closeAnim = new QPropertyAnimation(this, "geometry", this);
    m_closeAnim->setDuration(AnimationMs);
    m_closeAnim->setEasingCurve(QEasingCurve::InOutCubic);
    m_closeAnim->setStartValue(m_openRect);
    m_closeAnim->setEndValue(m_closedRect);
    connect(m_openAnim, &QVariantAnimation::valueChanged, this, &HoverWidget::slotValueChanged);
    connect(m_closeAnim, &QVariantAnimation::valueChanged, this, &HoverWidget::slotValueChanged);
    connect(m_closeAnim, &QAbstractAnimation::finished, this, &HoverWidget::slotDelete);
    m_currentRect = m_closedRect;
}

QRect HoverWidget::openRect() const
{
    // From the current open width: compact panels widen it with every label after init.
    return QRect(m_closedRect.x() + m_frameWidth - m_openWidth, m_closedRect.y(), m_openWidth,
        m_frameHeight);
}

bool HoverWidget::isOpening() const
{
    return m_openAnim && m_openAnim->state() == QAbstractAnimation::Running;
}

bool HoverWidget::isClosing() const
{
    return m_closeAnim && m_closeAnim->state() == QAbstractAnimation::Running;
}

void HoverWidget::setIndex(int index)
{
    m_index = index;
}

int HoverWidget::index() const
{
    return m_index;
}

void HoverWidget::startMe()
{
    if (!m_openAnim)
        return;
    m_openRect = openRect();
    m_openAnim->setStartValue(m_currentRect);
    m_openAnim->setEndValue(m_openRect);
    m_closeAnim->stop();
    if (m_openAnim->state() != QAbstractAnimation::Running)
        m_openAnim->start();
    for (Label *label : qAsConst(m_labels))
        label->setEnabled(true);
}

void HoverWidget::killMe()
{
    if (!m_closeAnim)
        return;
    if (m_openAnim->state() == QAbstractAnimation::Running)
        m_openAnim->stop();
    if (m_closeAnim->state() == QAbstractAnimation::Running)
        return;
    m_closeAnim->setStartValue(m_currentRect);
    m_closeAnim->setEndValue(m_closedRect);
    m_closeAnim->start();
    // A disabled focused label would pass the focus on to the panel as if tabbed into, which
    // opens it again: the panel takes it first, for a reason that opens nothing.
    for (Label *label : qAsConst(m_labels))
        if (label->hasFocus())
            setFocus(Qt::OtherFocusReason);
    for (Label *label : qAsConst(m_labels))
        label->setEnabled(false);
}

void HoverWidget::slotValueChanged(const QVariant &value)
{
    m_currentRect = value.toRect();
    createBackgroundImage();
    Q_EMIT animDisplayed();
}

void HoverWidget::slotDelete()
{
    update();
    // The receiver of deleteIndex removes the panel from its row, which deletes it.
    QPointer<HoverWidget> self(this);
    Q_EMIT deleteIndex(m_index);
    if (!self)
        return;
    Q_EMIT animCollapsed();
}

void HoverWidget::delayStart()
{
    if (underMouse())
        startMe();
}

void HoverWidget::delayClose()
{
    if (!underMouse())
        killMe();
}

void HoverWidget::slotFocusLost()
{
    if (underMouse())
        return;
    for (Label *label : qAsConst(m_labels))
        if (label->hasFocus())
            return;
    killMe();
}

void HoverWidget::closeByKey()
{
    killMe();
    if (QWidget *view = ShellLink::instance()->mainView())
        view->activateWindow();
}

void HoverWidget::slotRetract()
{
    setGeometry(m_closedRect);
}

void HoverWidget::slotCloseWidget()
{
    setGeometry(m_closedRect);
    close();
}

void HoverWidget::init_label(
    Label *label, int x, int y, QString tooltip, int animId, int hoverBackground, int frames)
{
    label->setHoverEnabled(true);
    label->setHoverBGImage(hoverBackground);
    label->move(x, y);
    label->setToolTip(tooltip);
    label->setAnim(animId, 0, 5, frames, 200);
    // One line beside the icon: a long action name is drawn smaller rather than broken.
    label->setWordWrap(false);
    label->setFitToSize(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setVisible(true);
    m_labels.append(label);
    connect(label, &Label::leaved, this, &HoverWidget::slotFocusLost);
}

void HoverWidget::init_labels(Label *label, int x, int y, QString tooltip, int animId, int frames)
{
    init_label(label, x, y, tooltip, animId, kFullHover, frames);
}

int HoverWidget::add_small_labels(Label *label, int x, int y, QString tooltip, int animId)
{
    init_label(label, x, y, tooltip, animId, kSmallHover, 5);
    const int step = cResourceManager::instance()->GetResourceWidth(kSmallHover) + kSmallGap;
    // A shaped panel keeps the width of its shape.
    if (m_mask == -1)
        m_openWidth += step;
    return x + step;
}

void HoverWidget::mousePressEvent(QMouseEvent *event)
{
    // The row beneath must not react.
    event->accept();
}

void HoverWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The row beneath must not react; a click on the folded tab opens the panel at once.
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !isOpening() && m_currentRect.width() < openRect().width())
        startMe();
}

void HoverWidget::keyPressEvent(QKeyEvent *event)
{
    // Esc that a focused action label passed on: the shortcut only sees it when the panel's
    // window holds the application's focus.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeByKey();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HoverWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::OtherFocusReason:
        return;
    default:
        break;
    }
    if (m_labels.isEmpty())
        return;
    startMe();
    m_labels.first()->setFocus(Qt::OtherFocusReason);
}

void HoverWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    slotFocusLost();
}

void HoverWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    QTimer::singleShot(HoverDelayMs, this, &HoverWidget::delayStart);
    update();
}

void HoverWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    QTimer::singleShot(HoverDelayMs, this, &HoverWidget::delayClose);
    update();
}

void HoverWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT geometrieChanged(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void HoverWidget::drawRightEdge(QPainter *painter, int w, int h) const
{
    cResourceManager *rm = cResourceManager::instance();
    if (m_rightTop >= 0)
        rm->ResDrawBitmap(painter, w + 4 - m_rightTopWidth, -1, m_rightTop);
    if (m_rightBottom >= 0)
        rm->ResDrawBitmap(painter, w + 4 - m_rightBottomWidth,
            h + 3 - rm->GetResourceHeight(m_rightBottom), m_rightBottom);
}

int HoverWidget::bodyColumn(const QImage &frame)
{
    // The body repeats one column of the tab. A tab with its mark in the middle (the episode
    // panel's play mark) would stretch the mark into a bar: the column is the one from the
    // usual one rightwards that is closest to the tab's plain ground, its column beside the
    // left edge (corners left out).
    constexpr int kGround = 2;
    constexpr int kCorner = 3;
    const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    const auto distance = [&image](int x) {
        int sum = 0;
        for (int y = kCorner; y < image.height() - kCorner; ++y) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = image.pixelColor(kGround, y);
            sum += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                qAbs(a.blue() - b.blue()) + qAbs(a.alpha() - b.alpha());
        }
        return sum;
    };
    int best = kBodyColumn;
    int bestDistance = distance(kBodyColumn);
    for (int x = kBodyColumn + 1; x < image.width() - 2 && bestDistance > 0; ++x) {
        const int d = distance(x);
        if (d < bestDistance) {
            best = x;
            bestDistance = d;
        }
    }
    return best;
}

void HoverWidget::createBackgroundImage()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    cResourceManager *rm = cResourceManager::instance();

    m_backgroundPixmap = QPixmap(w, h);
    m_backgroundPixmap.fill(isMainHoverWidget() ? QColor(Qt::transparent) : QColor(Qt::white));

    QPixmap source;
    if (m_mask == -1) {
        source = QPixmap(w, h);
        source.fill(QColor(1, 1, 1));
    } else {
        // The mask resource's alpha as grey: fully transparent pixels become black.
        const QImage alpha = rm->GetResourceImage(m_mask).convertToFormat(QImage::Format_ARGB32);
        QImage grey(alpha.size(), QImage::Format_RGB32);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x) {
                const int a = qAlpha(alpha.pixel(x, y));
                grey.setPixel(x, y, qRgb(a, a, a));
            }
        source = QPixmap::fromImage(grey);
    }
    m_maskPixmap = QPixmap(w, h);
    m_maskPixmap.fill(Qt::white);
    {
        QPainter p(&m_maskPixmap);
        if (!source.isNull()) {
            p.drawPixmap(0, 0, source);
            if (w - kBodyColumn > 0 && source.width() > kBodyColumn)
                p.drawPixmap(QRect(kBodyColumn, 0, w - kBodyColumn, h), source,
                    QRect(kBodyColumn, 0, 1, source.height()));
            if (source.width() > 5)
                p.drawPixmap(
                    w + 5 - source.width(), 0, source, 5, 0, source.width() - 5, source.height());
        }
    }
    // The black pixels are cut out. QBitmap takes a mono image's set bits as transparent, so
    // the image's mask marks the black ones (mask-in), as a pixmap's mask from colour would.
    const QImage maskImage = m_maskPixmap.toImage().convertToFormat(QImage::Format_RGB32);
    m_maskBitmap =
        QBitmap::fromImage(maskImage.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor));
    setMask(m_maskBitmap);

    QPainter p(&m_backgroundPixmap);
    if (w - m_frameWidth > 0) {
        const QImage frame = rm->GetResourceBtnImage(m_background, 1);
        if (frame.width() > kBodyColumn)
            p.drawImage(QRect(m_frameWidth, 0, w - m_frameWidth, h), frame,
                QRect(bodyColumn(frame), 0, 1, frame.height()));
    }
    drawRightEdge(&p, w, h);
}

void HoverWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_backgroundPixmap);
    cResourceManager *rm = cResourceManager::instance();
    if (isMainHoverWidget()) {
        const bool lit = underMouse() || width() != m_closedRect.width();
        rm->ResDrawButton(&p, 0, 0, MainPanelBackground, lit ? 1 : 0);
        return;
    }
    rm->ResDrawButton(&p, 0, 0, m_background, 1);
    drawRightEdge(&p, width(), height());
}
