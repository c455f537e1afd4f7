#pragma once

#include "store/Database.h"
#include "store/MemoryCredentialStore.h"

#include <QTemporaryDir>

#include <memory>

// A store on a file in a temporary folder, with the program's configuration (and so its cipher
// key) loaded and the credentials kept in memory: what a benchmark of the store needs and never
// the user's own. Lives on the main thread; the QCoreApplication must exist first.
class BenchStore
{
public:
    // Loads the configuration and opens the store; prints why not and answers false when it
    // cannot.
    bool open();
    Database &database() { return *m_database; }

private:
    QTemporaryDir m_dir;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<Database> m_database;
};
