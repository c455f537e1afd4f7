#pragma once

#include "playback/cChannelPlayer.h"

// A playback engine of the stream scanner: an ordinary channel player whose stream player
// feeds a TesterOutputDevice, so that it reports playing time (and with it code 10) without a
// speaker.
//
// Thread: as cChannelPlayer.
class TesterChannelPlayer : public cChannelPlayer
{
    Q_OBJECT

public:
    TesterChannelPlayer();

protected:
    cStreamPlayer *createStreamPlayer() override;
};
