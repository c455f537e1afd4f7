/*
 * Redirects the home and XDG folders to a temporary folder, then loads the configuration and opens
 * the process-wide store with credentials held in memory.
 */
#include "BenchHome.h"

#include "core/AppConfig.h"
#include "store/Database.h"

#include <cstdio>

BenchHome::BenchHome()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
}

Database *BenchHome::openStore()
{
    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return nullptr;
    }
    Database::setInstanceCredentialStore(&m_credentials);
    Database *db = Database::instance();
    // An open store is not enough: its file must also lie under the temporary home, otherwise the
    // caller gets null.
    if (!db->isOpen() || !db->fileName().startsWith(m_home.path())) {
        std::fprintf(stderr, "cannot open a store in the temporary home\n");
        return nullptr;
    }
    return db;
}
