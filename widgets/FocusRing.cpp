#include "widgets/FocusRing.h"

#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace
{
// Whether the focus last moved by the keys: the mark shows then, and goes when a click moves
// the focus (a control the pointer just pressed needs no mark). Start-up focus shows none.
bool g_byKeys = false;

class FocusWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees every event of the program: the receivers of all but focus events are
        // left untouched (many are the libraries' own objects). Focus events also pass through
        // objects that filter a widget's own (its style).
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return QObject::eventFilter(watched, event);
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::FocusOut) {
            // A focused widget that hides hands its focus to the next one "by the tab key";
            // that move leaves the mark as the last real move left it.
            m_handOver = !static_cast<QWidget *>(watched)->isVisible() &&
                static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason;
        } else if (event->type() == QEvent::FocusIn) {
            const bool handOver = std::exchange(m_handOver, false);
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
                if (!handOver)
                    g_byKeys = true;
                break;
            case Qt::ShortcutFocusReason:
                g_byKeys = true;
                break;
            case Qt::MouseFocusReason:
                g_byKeys = false;
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_handOver = false;
};

void watchFocus()
{
    static QPointer<FocusWatcher> watcher;
    if (!watcher && qApp) {
        watcher = new FocusWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

// The mark over a container: a child of it, shown only while the container has the focus.
class FocusMark : public QWidget
{
public:
    explicit FocusMark(QWidget *target)
        : QWidget(target)
        , m_target(target)
    {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        target->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == QEvent::Resize)
            setGeometry(m_target->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_target)
            FocusRing::draw(painter, m_target, rect());
    }

private:
    void follow()
    {
        const bool focused = m_target && m_target->hasFocus();
        if (focused) {
            setGeometry(m_target->rect());
            raise();
        }
        setVisible(focused);
    }

    QPointer<QWidget> m_target;
};

// The skin font whose hover colour marks what the pointer or the keys are on.
constexpr int kHighlightFont = 8;
constexpr int kHoverStatus = 1;
} // namespace

QColor FocusRing::colour()
{
    if (Font *font = cResourceManager::instance()->GetFont(kHighlightFont)) {
        Font look(*font);
        look.setStatus(kHoverStatus);
        const QColor colour = look.GetColor();
        if (colour.isValid())
            return colour;
    }
    return QColor(0xdd, 0xa4, 0x18);
}

void FocusRing::draw(QPainter &painter, const QWidget *widget, const QRect &rect)
{
    // A widget that hands its focus to another (a caption to its field) leaves the mark to it.
    watchFocus();
    if (!g_byKeys || !widget || !widget->hasFocus() || widget->focusProxy() || rect.width() < 3 ||
        rect.height() < 3)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour(), 1.5));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = qMin(3.0, qMin(rect.width(), rect.height()) / 4.0);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

void FocusRing::attach(QWidget *target)
{
    watchFocus();
    if (target &&
        !target->findChild<QWidget *>(QStringLiteral("focusMark"), Qt::FindDirectChildrenOnly))
        new FocusMark(target);
}

void FocusRing::draw(QPainter &painter, const QWidget *widget)
{
    if (widget)
        draw(painter, widget, widget->rect());
}
