#include "browse/views/PlayerOptionBrowser.h"

#include "widgets/Button.h"

PlayerOptionBrowser::PlayerOptionBrowser(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_button = new Button(this);
    m_button->setId(190);
    m_button->toggle = true;
    m_button->setAccessibleName(QStringLiteral("Options"));
    connect(m_button, &Button::clicked, this, &PlayerOptionBrowser::toggle);
}

void PlayerOptionBrowser::init()
{
    m_button->move(qMax(0, width() - m_button->width()), m_arrowY);
}

void PlayerOptionBrowser::setOpenY(int y)
{
    m_openY = y;
}

void PlayerOptionBrowser::setOpen(bool open)
{
    m_open = open;
    const int shift = open ? 0 : qMax(0, height() - m_closedVisible);
    move(x(), m_openY + shift);
    m_button->setState(open ? ButtonSelected : ButtonState());
    Q_EMIT MaskChanged();
}

void PlayerOptionBrowser::toggle()
{
    setOpen(!m_open);
}

QImage PlayerOptionBrowser::getAlphaMask() const
{
    // What the parent's shape shows: the whole pane when open, its visible strip when closed.
    const int visible = m_open ? height() : qMin(height(), m_closedVisible);
    QImage mask(qMax(1, width()), qMax(1, visible), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    return mask;
}
