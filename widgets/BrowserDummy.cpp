#include "widgets/BrowserDummy.h"

BrowserDummy::BrowserDummy(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void BrowserDummy::init() {}

void BrowserDummy::setAnimation(int xOffset, int yOffset, int arrowY)
{
    m_animX = xOffset;
    m_animY = yOffset;
    m_arrowY = arrowY;
}

void BrowserDummy::setExpanded(bool expanded)
{
    m_expanded = expanded;
    Q_EMIT MaskChanged();
}

QImage BrowserDummy::getAlphaMask() const
{
    QImage mask(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    return mask;
}
