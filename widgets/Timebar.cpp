/*
 * Turns a slider into a skinned position display fed by the current player. Each time report sets
 * range and value, and also switches the bar on or off according to the length reported. Mouse
 * positions are converted to seconds against the width of the bar's bitmap, for the seek request
 * as well as for the tooltip. The tooltip is created on the first move over the bar and follows it
 * through the bar's own signals until the pointer leaves or the bar is disabled.
 */
#include "Timebar.h"

#include "playback/cChannelPlayer.h"
#include "widgets/FocusRing.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFill.h"
#include "widgets/TooltipPopup.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTime>

Timebar::Timebar(QWidget *parent, Qt::Orientation orientation)
    : QSlider(orientation, parent)
{
    const cResourceManager *rm = cResourceManager::instance();
    setGeometry(0, 0, rm->GetResourceWidth(BarId), rm->GetResourceHeight(BarId));
}

void Timebar::setEnabled(bool enabled)
{
    if (enabled)
        enableBar();
    else
        disableBar();
}

void Timebar::enableBar()
{
    linkCurrentPlayer();
    setMouseTracking(true);
    // The base class is named because the plain call would come back here without end.
    QWidget::setEnabled(true);
}

void Timebar::disableBar()
{
    if (m_tooltip)
        m_tooltip->slotCloseToolTip();
    m_tooltip = nullptr;
    // Only the bar's own signals: the player's TimeChanged stays linked so that a seekable
    // source enables the bar again.
    disconnect(this, &Timebar::MoveToTime, nullptr, nullptr);
    disconnect(this, &Timebar::leaveTimeBar, nullptr, nullptr);
    disconnect(this, &Timebar::moveOverTimeBar, nullptr, nullptr);
    setMouseTracking(false);
    QWidget::setEnabled(false);
}

void Timebar::linkCurrentPlayer()
{
    cChannelPlayer *player = ShellLink::instance()->currentChannelPlayer();
    if (m_player && m_player != player)
        disconnect(m_player, &cChannelPlayer::TimeChanged, this, &Timebar::OnTimeChanged);
    m_player = player;
    // Enabling runs this repeatedly; the unique connection keeps one report from arriving several
    // times.
    if (player)
        connect(player, &cChannelPlayer::TimeChanged, this, &Timebar::OnTimeChanged,
            Qt::UniqueConnection);
}

void Timebar::OnTimeChanged(int akt_time, int max_time)
{
    if (max_time >= 1) {
        // The range goes first, since the slider clamps a value to the range it has at that
        // moment.
        setRange(0, max_time);
        setValue(akt_time);
        if (!isEnabled())
            enableBar();
        return;
    }
    // An upper end of 1 keeps later divisions by the maximum away from zero.
    setRange(0, 1);
    setValue(0);
    if (isEnabled())
        disableBar();
}

QString Timebar::timeText(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

void Timebar::paintEvent(QPaintEvent *)
{
    const cResourceManager *rm = cResourceManager::instance();
    QPainter painter(this);
    if (!isEnabled()) {
        rm->ResDrawBitmap(&painter, 0, 0, DisabledId);
        return;
    }
    rm->ResDrawBitmap(&painter, 0, 0, BarId);
    if (maximum() <= 0)
        return;
    // The fill is proportional: a 400 px bar at 30 of 120 seconds is filled for 100 px.
    drawSkinFill(&painter, 0, 0, FillId, rm->GetResourceWidth(BarId) * value() / maximum(),
        rm->GetResourceHeight(BarId));
    FocusRing::draw(painter, this);
}

void Timebar::mousePressEvent(QMouseEvent *event)
{
    const int w = cResourceManager::instance()->GetResourceWidth(BarId);
    if (w <= 0)
        return;
    Q_EMIT MoveToTime(int(event->position().x()) * maximum() / w);
}

void Timebar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // While a button is held, moves also arrive from outside the bar.
    if (!rect().contains(pos))
        return;
    Q_EMIT moveOverTimeBar(pos);

    const cResourceManager *rm = cResourceManager::instance();
    const int w = rm->GetResourceWidth(BarId);
    const int h = rm->GetResourceHeight(BarId);
    if (w <= 0)
        return;
    const QString text = timeText(pos.x() * maximum() / w);
    if (m_tooltip) {
        m_tooltip->setToolTipText(text);
    } else {
        QWidget *owner = ShellLink::instance()->mainView();
        if (!owner)
            owner = parentWidget();
        m_tooltip = new TooltipPopup(
            QPoint(x() + pos.x(), y() + pos.y() - 2 * h), TooltipFontId, text, owner);
        connect(this, &Timebar::leaveTimeBar, m_tooltip.data(), &TooltipPopup::slotCloseToolTip);
        connect(this, &Timebar::moveOverTimeBar, m_tooltip.data(), &TooltipPopup::slotMoved);
    }
    // The tooltip slides left in proportion to the pointer: 80 px wide at x 100 of 400 gives a
    // shift of 20, so its ends stay roughly within the bar's. The move below overrides the
    // position that slotMoved set during the signal above.
    const int shift =
        pos.x() > 0 ? int(double(m_tooltip->calculatedSize().width()) * pos.x() / w) : 0;
    m_tooltip->move(x() + pos.x() - shift, y() - 2 * h);
}

void Timebar::leaveEvent(QEvent *event)
{
    // Only the holder's pointer is dropped here; the signal then closes the popup, and the next
    // move builds a new one.
    m_tooltip = nullptr;
    Q_EMIT leaveTimeBar();
    QSlider::leaveEvent(event);
}
