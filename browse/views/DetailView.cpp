#include "browse/views/DetailView.h"

#include "widgets/Button.h"
#include "widgets/Label.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace
{
constexpr int kNextButton = 254; // down arrow
constexpr int kBackButton = 253; // up arrow
constexpr int kContentFont = 25;
} // namespace

DetailView::DetailView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

DetailView::~DetailView() = default;

void DetailView::initialize()
{
    if (m_content)
        return;
    m_content = new Label(kContentFont, QString(), this);
    m_back = new Button(kBackButton, this);
    m_next = new Button(kNextButton, this);
    m_back->setAccessibleName(tr("TEXT_DETAILS_PFEIL_UP"));
    m_next->setAccessibleName(tr("TEXT_DETAILS_PFEIL_DOWN"));
    connect(m_back, &Button::clicked, this, &DetailView::backClicked);
    connect(m_next, &Button::clicked, this, &DetailView::nextClicked);
    m_back->hide();
    m_next->hide();
    refresh();
}

void DetailView::SetId(int id, int part)
{
    m_id = id;
    m_part = part;
    if (m_content)
        m_content->setText(QStringLiteral("%1 / %2").arg(id).arg(part));
}

void DetailView::refresh()
{
    if (m_content)
        m_content->setGeometry(rect().adjusted(8, 8, -40, -8));
    centerButtons();
    update();
}

void DetailView::centerButtons()
{
    if (!m_next || !m_back)
        return;
    const int x = width() - m_next->width() - 4;
    m_back->move(x, 4);
    m_next->move(x, height() - m_next->height() - 4);
}

void DetailView::scrollTop() { }

void DetailView::setButtonsVisible(bool visible)
{
    if (m_next)
        m_next->setVisible(visible);
    if (m_back)
        m_back->setVisible(visible);
}

void DetailView::visibleContent(bool visible)
{
    if (m_content)
        m_content->setVisible(visible);
    setButtonsVisible(visible);
    refresh();
}

bool DetailView::isZooming() const
{
    return m_zoom != nullptr;
}

void DetailView::initializeAnimation(bool zoomIn, QRect rect)
{
    if (m_content)
        m_content->hide();
    setButtonsVisible(false);
    const QRect full = parentWidget() ? parentWidget()->contentsRect() : geometry();
    if (m_zoom)
        m_zoom->stop();
    // Parented to the page: a page deleted while it zooms takes its animation along, and no
    // signal of a gone page reaches the browse screen.
    auto *zoom = new QVariantAnimation(this);
    zoom->setDuration(ZoomMs);
    zoom->setStartValue(zoomIn ? rect : full);
    zoom->setEndValue(zoomIn ? full : rect);
    setGeometry(zoom->startValue().toRect());
    connect(zoom, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setGeometry(value.toRect()); });
    connect(zoom, &QAbstractAnimation::finished, this, [this, zoomIn] {
        m_zoom = nullptr;
        if (zoomIn) {
            setButtonsVisible(true);
            Q_EMIT animFinishForVisble();
            refresh();
        } else {
            Q_EMIT animFinished();
        }
    });
    m_zoom = zoom;
    zoom->start(QAbstractAnimation::DeleteWhenStopped);
}

void DetailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

void DetailView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        Q_EMIT nextClicked();
        break;
    case Qt::Key_PageUp:
        Q_EMIT backClicked();
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}
