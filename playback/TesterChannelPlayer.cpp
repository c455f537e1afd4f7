#include "playback/TesterChannelPlayer.h"

#include "playback/TesterOutputDevice.h"
#include "playback/cStreamPlayerMac.h"

TesterChannelPlayer::TesterChannelPlayer()
    : cChannelPlayer(false)
{
    // Direct: runs on the engine thread as the code is emitted, before any holder sees it.
    connect(this, &cChannelPlayer::StatusChanged, this, &TesterChannelPlayer::noteWhatPlays,
        Qt::DirectConnection);
}

cStreamPlayer *TesterChannelPlayer::createStreamPlayer()
{
    auto *player = new cStreamPlayerMac();
    // A child of the stream player: it goes with it, after the engine that fed it.
    player->SetOutputDevice(new TesterOutputDevice(player));
    return player;
}

void TesterChannelPlayer::noteWhatPlays(int status)
{
    if (status != 10)
        return;
    cStreamPlayer *player = streamPlayer();
    if (!player)
        return;
    PlayingNote note;
    note.figures.url = player->currentUrl();
    note.figures.format = player->formatText();
    note.figures.bandwidth = player->bitrate();
    note.figures.abr = player->averageBitrate();
    note.figures.nc = player->channelCount();
    note.figures.sr = player->sampleRate();
    note.playlistEntries = int(player->m_playlist.size());
    note.nextEntry = player->m_playlistIndex;
    QMutexLocker lock(&m_noteMutex);
    m_note = note;
}

TesterChannelPlayer::PlayingNote TesterChannelPlayer::playingNote() const
{
    QMutexLocker lock(&m_noteMutex);
    return m_note;
}
