/*
 * Hands out the object through which engines are deleted: the installed one, else a plain one made
 * once and moved to the application's thread.
 */
#include "playback/ChannelPlayerDeleter.h"

#include "playback/cChannelPlayer.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace
{

std::atomic<ChannelPlayerDeleter *> g_installed {nullptr};

} // namespace

ChannelPlayerDeleter::ChannelPlayerDeleter(QObject *parent)
    : QObject(parent)
{
}

ChannelPlayerDeleter::~ChannelPlayerDeleter()
{
    ChannelPlayerDeleter *self = this;
    // Clears the slot only while it still holds this object, so a deleter installed later stays.
    g_installed.compare_exchange_strong(self, nullptr);
}

ChannelPlayerDeleter *ChannelPlayerDeleter::instance()
{
    if (ChannelPlayerDeleter *deleter = g_installed.load())
        return deleter;
    // Parented to the application, so it lives in the GUI thread and goes with it.
    static QPointer<ChannelPlayerDeleter> plain;
    static std::once_flag once;
    std::call_once(once, [] {
        plain = new ChannelPlayerDeleter();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // Moved before it gets its parent, since Qt wants parent and child in the same thread.
            plain->moveToThread(app->thread());
            plain->setParent(app);
        }
    });
    return plain;
}

void ChannelPlayerDeleter::install(ChannelPlayerDeleter *deleter)
{
    g_installed = deleter;
}

void ChannelPlayerDeleter::KillChannelPlayer(cChannelPlayer *player)
{
    delete player;
}
