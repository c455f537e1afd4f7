#pragma once

#include "playback/RunInfoUpload.h"

// The channel players' usage report: one cInternet::SendRunInfo on the thread that calls send()
// (RunInfoUpload has it run on the GUI thread). In flight while ShellFlags::playInfoPending is set,
// whoever sent the report in flight.
class RunInfoSender : public RunInfoUpload
{
public:
    bool inFlight() const override;
    void send() override;
};
