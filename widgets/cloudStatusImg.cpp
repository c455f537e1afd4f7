/*
 * Turns three time figures into two bars drawn over one background. OnValueChanged() limits the
 * figures so that used plus planned never passes the maximum, notes whether it had to, and stores
 * used time as the slider's value. paintEvent() then only scales these to the bar's width, which
 * is read from the skin once, at construction.
 */
#include "cloudStatusImg.h"

#include "widgets/SkinFill.h"

#include <QPainter>

cloudStatusImg::cloudStatusImg(int backgroundId, int usedId, int plannedId, int overId,
    QWidget *parent, Qt::Orientation orientation)
    : QSlider(orientation, parent)
    , m_backgroundId(backgroundId)
    , m_usedId(usedId)
    , m_plannedId(plannedId)
    , m_overId(overId)
    , m_barWidth(cResourceManager::instance()->GetResourceWidth(backgroundId))
    , m_barHeight(cResourceManager::instance()->GetResourceHeight(backgroundId))
{
    const int width = cResourceManager::instance()->GetResourceWidth(overId);
    setGeometry(0, 0, width, m_barHeight);
    setMinimumSize(width, m_barHeight);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
}

void cloudStatusImg::OnValueChanged(int akt_time, int planned_time, int max_time)
{
    m_over = false;
    m_planned = planned_time;
    if (max_time <= 0) {
        m_hasData = false;
        update();
        return;
    }
    m_hasData = true;
    setRange(0, max_time);
    // With a maximum of 100, used 70 and planned 50 become 70 and 30; used 120 and planned 10
    // become 100 and 0. Both cases set the over mark.
    if (akt_time > max_time) {
        m_over = true;
        akt_time = max_time;
    }
    // 64-bit: both figures may lie at the top of the int range.
    if (qint64(akt_time) + m_planned > max_time) {
        m_planned = max_time - akt_time;
        m_over = true;
    }
    // The range is set earlier because the slider limits its value to it. The explicit update()
    // covers a change in planned time alone, when the value stays the same.
    setValue(akt_time);
    update();
}

void cloudStatusImg::paintEvent(QPaintEvent *)
{
    const cResourceManager *rm = cResourceManager::instance();
    QPainter painter(this);
    if (!m_hasData || maximum() <= 0) {
        rm->ResDrawBitmap(
            &painter, (m_barWidth - rm->GetResourceWidth(PlaceholderId)) / 2, 0, PlaceholderId);
        return;
    }
    if (m_over)
        rm->ResDrawBitmap(&painter, 0, 0, m_overId);
    // Order matters: the background covers part of the marker, and the planned bar starts at 0 and
    // runs to used plus planned, so the used bar must go on top.
    rm->ResDrawBitmap(&painter, 0, 0, m_backgroundId);
    // 64-bit: used and planned minutes times a bar width can leave the int range.
    const qint64 plannedEnd = qint64(m_barWidth) * (value() + m_planned) / maximum();
    drawSkinFill(&painter, 0, 0, m_plannedId, int(plannedEnd), m_barHeight);
    const qint64 usedEnd = qint64(m_barWidth) * value() / maximum();
    drawSkinFill(&painter, 0, 0, m_usedId, int(usedEnd), m_barHeight);
}
