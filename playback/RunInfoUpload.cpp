/*
 * Keeps one atomic pointer to the upload sender, with the service's sender standing in while it is
 * null, and moves upload requests onto the application object's thread.
 */
#include "playback/RunInfoUpload.h"

#include "service/RunInfoSender.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace
{

std::atomic<RunInfoUpload *> g_installed {nullptr};

} // namespace

RunInfoUpload::~RunInfoUpload()
{
    RunInfoUpload *self = this;
    g_installed.compare_exchange_strong(self, nullptr);
}

RunInfoUpload *RunInfoUpload::installed()
{
    static RunInfoSender service;
    RunInfoUpload *upload = g_installed.load();
    return upload ? upload : &service;
}

void RunInfoUpload::install(RunInfoUpload *upload)
{
    g_installed = upload;
}

bool RunInfoUpload::uploadInFlight()
{
    return installed()->inFlight();
}

void RunInfoUpload::sendFromGuiThread()
{
    // Without an application object there is nothing to queue on, so the request is dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            // Looked up when the queued call runs, so a sender installed since the request gets
            // the upload.
            RunInfoUpload *upload = installed();
            // Two engines may have asked at once; one upload is enough.
            if (!upload->inFlight())
                upload->send();
        },
        Qt::QueuedConnection);
}
