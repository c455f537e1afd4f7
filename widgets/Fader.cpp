/*
 * One timer drives both directions: each tick turns the elapsed time into an opacity, and apply()
 * hands it to the window or to an effect. Each fade starts from zero elapsed time, whatever
 * opacity an interrupted one had reached. The end of a fade out is posted to the event loop as
 * timeFinished().
 */
#include "Fader.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

Fader::Fader(QWidget *target)
    : m_target(target)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &Fader::onTimeOut);
}

void Fader::FadeIn()
{
    m_fadingOut = false;
    m_elapsed = 0;
    m_timer.start(TickMs);
    // Applied now, or the target would show at its old opacity until the first tick.
    apply(0.0);
}

void Fader::FadeOut()
{
    m_fadingOut = true;
    m_elapsed = 0;
    m_timer.start(TickMs);
}

void Fader::onTimeOut()
{
    m_elapsed += m_timer.interval();
    // The sixth tick gives 480 / 500 = 0.96, the seventh 560 / 500 = 1.12, which is cut to 1.
    qreal x = qreal(m_elapsed) / m_duration;
    if (x >= 1.0) {
        m_timer.stop();
        if (m_fadingOut && !m_finishPending) {
            m_finishPending = true;
            QTimer::singleShot(0, this, &Fader::timeFinished);
        }
        x = 1.0;
    }
    apply(m_fadingOut ? 1.0 - x : x);
    // Fully faded in, an overlay needs no effect: it would only render it through a pixmap.
    if (!m_fadingOut && !m_timer.isActive() && m_target && !m_target->isWindow())
        m_target->setGraphicsEffect(nullptr);
}

void Fader::timeFinished()
{
    if (!m_finishPending)
        return;
    m_finishPending = false;
    // A fade in started after this fade out ended does not report it.
    if (!m_fadingOut || m_timer.isActive())
        return;
    Q_EMIT FadeOutFinished();
}

void Fader::apply(qreal opacity)
{
    m_opacity = opacity;
    if (!m_target)
        return;
    if (m_target->isWindow()) {
        m_target->setWindowOpacity(opacity);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_target->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_target);
        m_target->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}
