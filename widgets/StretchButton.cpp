/*
 * Composes a button of free width from four skin strips: each paint measures the strips again
 * through the resource manager and draws them in the inherited state, so a resize leaves no stored
 * geometry to update.
 */
#include "StretchButton.h"

#include "widgets/FocusRing.h"
#include "widgets/cResourceManager.h"

#include <QPainter>

StretchButton::StretchButton(QWidget *parent)
    : Button(parent)
{
    toggle = true;
}

StretchButton::StretchButton(int id, QWidget *parent)
    : Button(id, parent)
{
    toggle = true;
}

void StretchButton::SetStretchIds(int left, int middle, int right, int centre)
{
    m_left = left;
    m_middle = middle;
    m_right = right;
    m_centre = centre;
    update();
}

void StretchButton::paintEvent(QPaintEvent *)
{
    cResourceManager *rm = cResourceManager::instance();
    const int state = int(m_state);
    const int w = width();
    const int h = height();
    // A strip's width covers five frames, hence the division: 50 px strips give 10 px caps, and in
    // a 200 px button the middle starts at 10 and spans 180.
    const int lw = rm->GetResourceWidth(m_left) / 5;
    const int rw = rm->GetResourceWidth(m_right) / 5;
    const int cw = rm->GetResourceWidth(m_centre) / 5;
    QPainter painter(this);
    rm->ResDrawButton(&painter, 0, 0, m_left, state);
    rm->ResDrawButton(&painter, w - rw, 0, m_right, state);
    rm->ResStretchButton(
        &painter, lw, 0, w - rw - lw, rm->GetResourceHeight(m_left), m_middle, state);
    rm->ResDrawButton(
        &painter, (w - cw) / 2, (h - rm->GetResourceHeight(m_centre)) / 2, m_centre, state);
    FocusRing::draw(painter, this);
}
