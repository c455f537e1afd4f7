#include "browse/views/PlayerExtraScreen.h"

#include <QPointer>
#include <QResizeEvent>

namespace
{
QPointer<PlayerExtraScreen> g_screen;
}

PlayerExtraScreen::PlayerExtraScreen()
{
    setAttribute(Qt::WA_NoSystemBackground);
}

PlayerExtraScreen::~PlayerExtraScreen() = default;

PlayerExtraScreen *PlayerExtraScreen::instance()
{
    if (!g_screen)
        g_screen = new PlayerExtraScreen;
    return g_screen;
}

bool PlayerExtraScreen::exists()
{
    return !g_screen.isNull();
}

void PlayerExtraScreen::init()
{
    maskImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    maskImage.fill(Qt::black);
}

void PlayerExtraScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    init();
}
