#pragma once

#include "playback/cOutputDevice.h"

// The output device of a stream scanner's tester: it takes the decoded samples, throws them
// away and reports the decoded time to the stream player, which is how a tester learns that a
// stream plays (the first whole second gives status code 10). Without a device the engine
// counts no time at all.
//
// Threads: attached on the tester's engine thread; AddData() runs on the engine's reader thread
// under the engine's device lock; it touches nothing but the engine it is attached to.
class TesterOutputDevice : public cOutputDevice
{
    Q_OBJECT

public:
    explicit TesterOutputDevice(QObject *parent = nullptr);

    void AddData() override;
    void SetCPlay(CAudioPlay *audioPlay) override;
    void Init() override;
    void Reset() override;
    void WaitForDeviceFinished() override;

private:
    CAudioPlay *m_audioPlay = nullptr;
};
