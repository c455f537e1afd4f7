/*
 * Lays two labels side by side and treats them as one row for clicks and highlighting. A click on
 * either label passes onClicked, which checks m_enabled, and after a delay SendClicked emits the
 * id. Pointer events of the row and, through the event filter, of its labels lead to
 * updateHighlight, which derives the background afresh from the current state.
 */
#include "SeqZeile.h"

#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTimer>

namespace
{

constexpr int kFont = 22;
const QColor kHighlight(0xf6, 0xe0, 0x97);

} // namespace

SeqZeile::SeqZeile(QWidget *parent)
    : QWidget(parent)
    , m_left(this)
    , m_right(this)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(5, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addWidget(&m_left);
    m_layout->addWidget(&m_right);
    connect(&m_left, &Label::clicked, this, &SeqZeile::onClicked);
    connect(&m_right, &Label::clicked, this, &SeqZeile::onClicked);
    // The row lights up while the pointer is over one of its texts.
    m_left.installEventFilter(this);
    m_right.installEventFilter(this);
}

void SeqZeile::setId(int id)
{
    m_id = id;
}

void SeqZeile::setText(const QString &left, const QString &right)
{
    Font *font = cResourceManager::instance()->GetFont(kFont);
    for (Label *label : {&m_left, &m_right}) {
        label->setFont(font);
        label->setWordWrap(false);
    }
    m_right.setText(right);
    const int textHeight = m_right.getTextHeight();
    m_right.setFixedSize(m_right.getTextWidth(), textHeight);
    m_left.setFixedHeight(textHeight);
    // The 4 pixels are the layout's upper and lower margins of 2 each.
    setFixedHeight(textHeight + 4);
    // The right text is never shortened; the left one gets what remains. A row 400 wide with a
    // right text of 120 leaves 250, so the row needs its width before this call.
    const int room = width() - m_right.width() - 30;
    m_left.setText(QFontMetrics(m_left.font()).elidedText(left, Qt::ElideRight, room));
}

void SeqZeile::setEnabled(bool enabled)
{
    // QWidget::setEnabled is not virtual: a call through a QWidget pointer would leave m_enabled
    // unchanged.
    m_enabled = enabled;
    if (!enabled) {
        m_left.setStatus(4);
        m_right.setStatus(4);
    }
    updateHighlight();
    QWidget::setEnabled(enabled);
}

void SeqZeile::onClicked()
{
    if (!m_enabled)
        return;
    // Bound to this row, so nothing is sent if the row is deleted during the delay.
    QTimer::singleShot(ClickDelayMs, this, &SeqZeile::SendClicked);
}

void SeqZeile::SendClicked()
{
    Q_EMIT clicked(m_id);
}

void SeqZeile::updateHighlight()
{
    const bool lit = m_enabled && (m_left.underMouse() || m_right.underMouse());
    setAutoFillBackground(true);
    WidgetColours::set(this, lit ? kHighlight : QColor(Qt::transparent), {QPalette::Window});
    update();
}

void SeqZeile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    updateHighlight();
}

void SeqZeile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    updateHighlight();
}

bool SeqZeile::eventFilter(QObject *watched, QEvent *event)
{
    // Crossing from one label to the other brings a Leave and then an Enter; waiting for the event
    // loop lets both arrive, so the row does not flicker.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        QTimer::singleShot(0, this, &SeqZeile::updateHighlight);
    return QWidget::eventFilter(watched, event);
}

void SeqZeile::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}
