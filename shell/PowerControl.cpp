/*
 * Hands out one process-wide power control through an atomic pointer, falling back to a
 * function-local object that only logs.
 */
#include "shell/PowerControl.h"

#include "store/Log.h"

#include <atomic>

namespace
{

std::atomic<PowerControl *> g_installed {nullptr};

} // namespace

PowerControl::~PowerControl()
{
    // Clears the pointer only while it still names this object, so destroying a replaced control
    // leaves its successor installed.
    PowerControl *self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

void PowerControl::SystemShutdown()
{
    Log::instance()->writeToFile(
        QStringLiteral("PowerControl: shut-down requested; no power control installed, ignored"));
}

PowerControl *PowerControl::installed()
{
    static PowerControl plain;
    PowerControl *control = g_installed.load();
    return control ? control : &plain;
}

void PowerControl::install(PowerControl *control)
{
    g_installed = control;
}
