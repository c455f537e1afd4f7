#pragma once

class QThread;

// The playback engines' threads that run or may still run. The process ends them before its
// static objects (the log, the configuration, the store) go away under them: main() once its
// event loop has ended, and every program (the tests too) when its application object goes.
//
// Thread: enlist() from the thread that starts the engine; forget() and endAll() in the GUI
// thread, which is also where engines are deleted.
namespace EngineThreads
{
// Bound of endAll() at the end of a run.
constexpr int kEndAllMs = 15000;

// An engine whose thread is about to start.
void enlist(QThread *thread);
// An engine that is being deleted.
void forget(QThread *thread);
// Ends the event loop of every enlisted engine thread and waits for each to end, at most
// `timeoutMs` in all; one still running then is logged. Whether all have ended.
bool endAll(int timeoutMs = kEndAllMs);
// How many engines are enlisted.
int count();
} // namespace EngineThreads
