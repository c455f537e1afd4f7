#include "playback/TesterChannelPlayer.h"

#include "playback/TesterOutputDevice.h"
#include "playback/cStreamPlayerMac.h"

TesterChannelPlayer::TesterChannelPlayer()
    : cChannelPlayer(false)
{
}

cStreamPlayer *TesterChannelPlayer::createStreamPlayer()
{
    auto *player = new cStreamPlayerMac();
    // A child of the stream player: it goes with it, after the engine that fed it.
    player->SetOutputDevice(new TesterOutputDevice(player));
    return player;
}
