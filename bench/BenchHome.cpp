#include "BenchHome.h"

#include "shell/AppConfig.h"
#include "store/Database.h"

#include <cstdio>

BenchHome::BenchHome()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
}

bool BenchHome::open()
{
    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return false;
    }
    Database::setInstanceCredentialStore(&m_credentials);
    if (!Database::instance()->isOpen()) {
        std::fprintf(stderr, "cannot open the store\n");
        return false;
    }
    return true;
}
