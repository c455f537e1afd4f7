/*
 * Keeps the pointer to the power implementation in use and falls back to the logind one while it
 * is null.
 */
#include "recording/PowerControl.h"

#include "recording/LogindPowerControl.h"

#include <atomic>

namespace
{

std::atomic<PowerControl *> g_installed {nullptr};

} // namespace

PowerControl::~PowerControl()
{
    PowerControl *self = this;
    // Clears the pointer only if it still names this object; a successor already installed stays.
    g_installed.compare_exchange_strong(self, nullptr);
}

void PowerControl::setKeepAwake(bool) { }

PowerControl *PowerControl::installed()
{
    PowerControl *control = g_installed.load();
    return control ? control : LogindPowerControl::programDefault();
}

void PowerControl::install(PowerControl *control)
{
    g_installed = control;
}
