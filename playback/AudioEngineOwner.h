#pragma once

class cOutputDevice;

// What the audio engine (CAudioPlay) calls on the stream player that owns it.
//
// Threads: every call comes from an engine thread: the thread that opens a stream (during its
// open phase) or the engine's reader thread. An implementation only records values and emits
// signals here, and keeps its recording flag and device readable from those threads.
class AudioEngineOwner
{
public:
    virtual ~AudioEngineOwner() = default;

    // The engine stored a new status code; read it with CAudioPlay::status().
    virtual void OnPlayerStateChange(int unused) = 0;
    // Played and total whole seconds of the current source.
    virtual void OnTimeChange(int playtime, int maxtime) = 0;
    // The source's bit rate in kbit/s.
    virtual void SetBitrate(int kbits) = 0;
    // A recording device is attached: the engine then keeps its devices across resets and closes.
    virtual bool IsRecording() const = 0;
    virtual cOutputDevice *RecordingDevice() const = 0;
    // The owner was told to stop. An opening stream polls this besides its own stop flag: that
    // flag is cleared when the open starts, so a stop arriving just then would otherwise wait
    // for the open phase to run out.
    virtual bool StopRequested() const { return false; }
};
