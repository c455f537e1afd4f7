#pragma once

#include "store/MemoryCredentialStore.h"

#include <QString>
#include <QTemporaryDir>

// The process-wide store (Database::instance()) for benchmarks that need it: HOME and the XDG
// data and config folders point at a temporary folder, so the user's own files are never
// touched, and the passwords are kept in memory. Construct it before the QCoreApplication; call
// open() after.
class BenchHome
{
public:
    BenchHome();

    // Loads the program's configuration and opens the store; prints why not and answers false
    // when it cannot.
    bool open();
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    MemoryCredentialStore m_credentials;
};
