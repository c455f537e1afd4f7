#include "RunInfoSender.h"

#include "service/ShellFlags.h"
#include "service/cInternet.h"

bool RunInfoSender::inFlight() const
{
    return ShellFlags::playInfoPending.load();
}

void RunInfoSender::send()
{
    // Frees itself after its end; it posts nothing when another report is in flight by now.
    (new cInternet)->SendRunInfo();
}
