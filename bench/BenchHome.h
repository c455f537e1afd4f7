#pragma once

#include "store/MemoryCredentialStore.h"

#include <QTemporaryDir>

class Database;

// A temporary home for benchmarks that need the process-wide store (whatever reaches
// Database::instance()): HOME and the XDG folders point into a temporary folder for as long as
// the object lives, so the store, and everything else the program writes, never lands in the
// user's own. Make it before the QCoreApplication, then call openStore().
class BenchHome
{
public:
    BenchHome();
    // Loads the configuration and opens the process-wide store in the temporary home with the
    // credentials kept in memory; prints why not and answers null when it cannot.
    Database *openStore();
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    MemoryCredentialStore m_credentials;
};
