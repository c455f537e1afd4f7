#pragma once

#include <QObject>

class cChannelPlayer;

// Deletes channel players in the GUI thread once their thread has ended. The player control
// takes this over when it installs a deleter of its own (it must forget its engines then).
//
// Thread: lives in the GUI thread, where KillChannelPlayer runs; engines reach it queued.
class ChannelPlayerDeleter : public QObject
{
    Q_OBJECT

public:
    explicit ChannelPlayerDeleter(QObject *parent = nullptr);
    ~ChannelPlayerDeleter() override;

    // The installed deleter, else a plain one made on first use in the application's thread.
    static ChannelPlayerDeleter *instance();
    // Not owned; null goes back to the plain one. Start-up and tests, before engines run.
    static void install(ChannelPlayerDeleter *deleter);

public Q_SLOTS:
    // Deletes the engine, whose thread has finished or never ran.
    virtual void KillChannelPlayer(cChannelPlayer *player);
};
