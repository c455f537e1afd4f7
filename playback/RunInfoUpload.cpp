#include "playback/RunInfoUpload.h"

#include <QCoreApplication>
#include <QDebug>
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
    return g_installed.load();
}

void RunInfoUpload::install(RunInfoUpload *upload)
{
    g_installed = upload;
}

bool RunInfoUpload::uploadInFlight()
{
    RunInfoUpload *upload = g_installed.load();
    return upload && upload->inFlight();
}

void RunInfoUpload::sendFromGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            RunInfoUpload *upload = g_installed.load();
            if (!upload) {
                qDebug() << "RunInfoUpload: no sender installed; the statistics wait";
                return;
            }
            // Two engines may have asked at once; one upload is enough.
            if (!upload->inFlight())
                upload->send();
        },
        Qt::QueuedConnection);
}
