#pragma once

// What a stream player asks of the engine that owns it (the channel player): whether it has been
// told to stop, so that the player tries no further playlist entries.
//
// Threads: stopRequested() is read on the stream player's thread while the owner's holder sets
// the flag from its own thread; implementations keep it atomic.
class StreamPlayerOwner
{
public:
    virtual ~StreamPlayerOwner() = default;
    virtual bool stopRequested() const = 0;
};
