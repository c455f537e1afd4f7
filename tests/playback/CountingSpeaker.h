#pragma once

// A speaker on a silent back end that counts the chunks reaching it: whether anything is heard.

#include "playback/cWavOutput.h"

#include <atomic>

namespace velmora::test
{

class CountingSpeaker : public cWavOutput
{
public:
    explicit CountingSpeaker(OutputRoute route = cWavOutput::SilentRoute)
        : cWavOutput(route)
    {
    }
    void AddData() override
    {
        chunks += 1;
        cWavOutput::AddData();
    }
    std::atomic<int> chunks {0};
};

} // namespace velmora::test
