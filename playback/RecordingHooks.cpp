/*
 * Routes recording requests through one atomic, process-wide hooks pointer and falls back to a
 * base-class object that makes no writer and stores nothing.
 */
#include "playback/RecordingHooks.h"

#include <QDebug>

#include <atomic>

namespace
{

std::atomic<RecordingHooks *> g_installed {nullptr};

} // namespace

RecordingHooks::~RecordingHooks()
{
    RecordingHooks *self = this;
    // Clears the pointer only while it still names this object, so destroying hooks that were
    // already replaced leaves their successor installed.
    g_installed.compare_exchange_strong(self, nullptr);
}

cOutputDevice *RecordingHooks::PrepareRecording(cSendung *)
{
    qDebug() << "RecordingHooks: no recording side installed; nothing recorded";
    return nullptr;
}

void RecordingHooks::ConnectDevice(cOutputDevice *, cSendung *) { }

void RecordingHooks::StoreStoppedRecording(cSendung *) { }

RecordingHooks *RecordingHooks::installed()
{
    static RecordingHooks plain;
    RecordingHooks *hooks = g_installed.load();
    return hooks ? hooks : &plain;
}

void RecordingHooks::install(RecordingHooks *hooks)
{
    g_installed = hooks;
}
