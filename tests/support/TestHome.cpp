#include "TestHome.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

extern char **environ;

namespace velmora::test
{

namespace
{
TestHome *g_current = nullptr;
}

TestHome::TestHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"))
{
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary home folder\n");
        std::abort();
    }
    const QString root = m_dir.path();
    for (const char *sub : {"home", "data", "config", "cache"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    // No test may reach the machine's system bus (logind would power it off): a test that
    // needs one starts its own and points this variable there.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
        "unix:path=" + QFile::encodeName(root + QStringLiteral("/no-system-bus")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QTest sets this when it starts, after the test object exists, whose members may already
    // run threads (the desktop's credential store starts GLib's D-Bus threads). Adding a variable
    // makes glibc move its table under their getenv, which then crashes; set here, before any
    // thread, QTest's own setting only replaces the value.
    qputenv("QT_QTESTLIB_RUNNING", "1");
    g_current = this;
}

TestHome::~TestHome()
{
    if (g_current == this)
        g_current = nullptr;
}

TestHome *TestHome::current()
{
    return g_current;
}

QStringList environmentNames()
{
    QStringList names;
    for (char **entry = environ; *entry; ++entry)
        names << QString::fromLocal8Bit(*entry).section(QLatin1Char('='), 0, 0);
    names.sort();
    return names;
}

} // namespace velmora::test
