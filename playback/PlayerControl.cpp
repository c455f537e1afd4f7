#include "playback/PlayerControl.h"

#include "playback/cChannel.h"
#include "playback/cWavOutput.h"
#include "shell/Player.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Button.h"

#include <memory>

namespace
{
PlayerControl *g_control = nullptr;
}

PlayerControl::PlayerControl(cWavOutput *speaker)
    : m_speaker(speaker)
{
}

PlayerControl *PlayerControl::instance(cWavOutput *speaker)
{
    if (!g_control)
        g_control = new PlayerControl(speaker);
    return g_control;
}

void PlayerControl::delete_instance()
{
    delete g_control;
    g_control = nullptr;
}

void PlayerControl::init()
{
    m_initDone = true;
    Log::instance()->writeToFile(QStringLiteral("PlayerControl init"));
}

void PlayerControl::playChannel(int channelId)
{
    m_channelId = channelId;
    Player::instance()->doPlayAfterSplash();
}

void PlayerControl::OnPlayButton()
{
    const int id = m_channelId;
    if (id <= 0)
        return;
    if (id < cChannel::OwnStationOffset) {
        cChannel *channel = Database::instance()->GetChannel(id);
        if (!channel || channel->GetStreams().isEmpty()) {
            Player::instance()->UpdateChannelOnPlay(id);
            return;
        }
    }
    ++m_playCount;
    Log::instance()->writeToFile(QStringLiteral("play channel %1").arg(id));
    Q_EMIT channelPlayRequested(id);
}

void PlayerControl::on_btn_pressed()
{
    auto *button = qobject_cast<Button *>(sender());
    if (!button)
        return;
    Player *player = Player::instance();
    switch (button->id()) {
    case 181:
        player->Minimize();
        break;
    case 182:
        player->setBrowseScreenShown(!player->isBrowseScreenShown());
        break;
    case 183:
        player->close();
        break;
    default:
        break;
    }
}
