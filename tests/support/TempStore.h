#pragma once

// Header-only, since it reaches the main library (Database), which the support library does not
// link.

#include "SqlRows.h"
#include "TestFiles.h"

#include "store/Database.h"

#include <memory>

namespace velmora::test
{

// A store object of its own (not the process-wide one) on a fresh file in a temporary folder,
// for tests that look at what the store writes: make one per test function, in init(), after the
// test ini has been loaded (the settings cipher takes its key from it).
class TempStore
{
public:
    explicit TempStore(CredentialStore *credentials = nullptr)
        : m_db(std::make_unique<Database>(m_file.path(), credentials))
    {
    }

    Database *db() const { return m_db.get(); }
    QSqlDatabase sql() const { return m_db->connection(); }
    QString path() const { return m_file.path(); }

    // Runs one statement; fails the running test when it does not succeed.
    void exec(const QString &statement) const { execOrFail(sql(), statement); }
    // The rows of a query, as sqlRows gives them.
    QStringList rows(const QString &query) const { return sqlRows(sql(), query); }

private:
    // Declared first: the file's folder outlives the store object on it.
    TempDatabase m_file;
    std::unique_ptr<Database> m_db;
};

} // namespace velmora::test
