// The built program in an installation of its own for a test: a folder with the program and,
// beside it, a data folder with the test's ini and the built skin; a fresh home; started with a
// plain environment, offscreen or on a given X display. The including test defines
// VELMORA_PROGRAM (the built program) as the window tests do.
#pragma once

#include "ServiceDouble.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace velmora::test
{

// The program is copied into a folder of its own: the timer helper beside the built one must
// not be started by a test.
class Installation
{
public:
    explicit Installation(const TestIniValues &values, bool withSkin = true)
        : m_data(values)
    {
        m_ok = QDir().mkpath(m_root.path() + QStringLiteral("/bin")) &&
            QDir().mkpath(m_root.path() + QStringLiteral("/home")) &&
            QDir().mkpath(m_root.path() + QStringLiteral("/run")) &&
            QFile::copy(QStringLiteral(VELMORA_PROGRAM), program()) &&
            QFile::setPermissions(m_root.path() + QStringLiteral("/run"),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (withSkin)
            m_ok = m_ok && QDir().mkpath(m_data.path() + QStringLiteral("/skins")) &&
                QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so"),
                    m_data.path() + QStringLiteral("/skins/liborvikSkin.so"));
    }

    bool ok() const { return m_ok; }
    TestDataDir &data() { return m_data; }
    QString program() const { return m_root.path() + QStringLiteral("/bin/velmora"); }
    // A stand-in timer helper beside the program: it writes its process id to `mark`, then
    // becomes a long sleep that holds exactly the descriptors it was started with.
    bool addTimerStandIn(const QString &mark)
    {
        QFile script(m_root.path() + QStringLiteral("/bin/velmoraTimer"));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        const QByteArray path = QFile::encodeName(mark);
        script.write("#!/bin/sh\necho $$ > '" + path + ".part' && mv '" + path + ".part' '" + path +
            "'\nexec sleep 300\n");
        script.close();
        return script.setPermissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString userData() const
    {
        return home() + QStringLiteral("/.local/share/velmora GmbH/velmora-Player/");
    }

    // Started offscreen, or on the X display `display` when one is given.
    std::unique_ptr<QProcess> start(
        const QStringList &arguments = {}, const QString &display = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
            display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), m_data.path());
        // No session bus: the credential store answers "none" at once.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program(), arguments);
        return process;
    }

private:
    QTemporaryDir m_root;
    TestDataDir m_data;
    bool m_ok = false;
};

// Reads the program's output into `seen` until `done` holds, the program ends or `timeoutMs`
// passes; whether `done` held. Reading all along keeps the talkative diagnostic mode from
// blocking on a full pipe.
inline bool waitUntil(
    QProcess *process, QByteArray *seen, const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired() || process->state() == QProcess::NotRunning)
            return done();
        process->waitForReadyRead(100);
        *seen += process->readAll();
    }
    return true;
}

inline TestIniValues iniFor(const ServiceDouble &service)
{
    TestIniValues values;
    values.modus = QStringLiteral("DEBUG");
    values.servicePort = service.port();
    values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("orvikSkin"));
    return values;
}

} // namespace velmora::test
