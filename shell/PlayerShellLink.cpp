#include "shell/PlayerShellLink.h"

#include "browse/views/PlayerExtraScreen.h"
#include "settings/PreferenceWidget.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"

PlayerShellLink::PlayerShellLink(QObject *parent)
    : ShellLink(parent)
{
}

QWidget *PlayerShellLink::mainWindow() const
{
    return Player::existing();
}

QWidget *PlayerShellLink::mainView() const
{
    Player *player = Player::existing();
    return player ? player->mainView : nullptr;
}

QString PlayerShellLink::playerName() const
{
    Player *player = Player::existing();
    return player ? player->playerName : ShellLink::playerName();
}

QWidget *PlayerShellLink::popupParent() const
{
    return PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->popupParent()
                                       : Player::existing();
}

void PlayerShellLink::refreshSettingsPage()
{
    if (PreferenceWidget *settings = PreferenceWidget::existing())
        settings->Refresh();
}
