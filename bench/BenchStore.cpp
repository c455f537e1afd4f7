/*
 * Loads the configuration, then opens a database file in the temporary folder. database()
 * dereferences the pointer set here, so open() has to succeed first.
 */
#include "BenchStore.h"

#include "core/AppConfig.h"

#include <cstdio>

bool BenchStore::open()
{
    const QString problem = AppConfig::instance().load();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return false;
    }
    m_database =
        std::make_unique<Database>(m_dir.path() + QStringLiteral("/vl_db.db"), &m_credentials);
    if (!m_database->isOpen()) {
        std::fprintf(stderr, "cannot open the store\n");
        return false;
    }
    return true;
}
