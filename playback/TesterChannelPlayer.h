#pragma once

#include "playback/cChannelPlayer.h"
#include "playback/cTestItem.h"

#include <QMutex>

// A playback engine of the stream scanner: an ordinary channel player whose stream player
// feeds a TesterOutputDevice, so that it reports playing time (and with it code 10) without a
// speaker.
//
// At the moment it reports code 10 it also notes what its stream player plays: by the time the
// scanner reads the report a short source may have ended and the player moved on to the next
// playlist entry, which would mix one entry's verdict with another's figures.
//
// Thread: as cChannelPlayer; the note is written on the engine thread and read by the scanner
// under m_noteMutex.
class TesterChannelPlayer : public cChannelPlayer
{
    Q_OBJECT

public:
    // What played when the stream was found working.
    struct PlayingNote {
        cTestItem figures; // address, format text, bit rate and the three stream figures
        int playlistEntries = 0; // entries of the playlist it came from, 0 without one
        int nextEntry = 0; // index of the playlist entry after the one that played
    };

    TesterChannelPlayer();

    PlayingNote playingNote() const;

protected:
    cStreamPlayer *createStreamPlayer() override;

private:
    void noteWhatPlays(int status);

    mutable QMutex m_noteMutex;
    PlayingNote m_note;
};
