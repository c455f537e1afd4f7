#pragma once

#include "skin_interface/SkinInterface.h"

#include <QLibrary>
#include <QString>

// One loaded skin plug-in: the library, its nine resolved entry points and the version it
// reported. A plug-in is only kept when all nine names resolve and its version is three decimal
// numbers whose first one is SkinInterfaceMajor; otherwise it is unloaded again before anything
// but getVersionInfo was called, and load() says why. The active copy lives in the user's skins
// folder across upgrades, so a copy built against an older header must be caught here.
//
// Thread: the GUI thread (the plug-in's resources and fonts are GUI-thread state).
class SkinLibrary
{
public:
    SkinLibrary() = default;
    ~SkinLibrary();
    SkinLibrary(const SkinLibrary &) = delete;
    SkinLibrary &operator=(const SkinLibrary &) = delete;

    // Loads the library at path (a file path, or a name QLibrary completes). Returns an empty
    // text on success, otherwise a message naming the file and the cause; a refused plug-in is
    // not loaded afterwards. Unloads a library loaded before.
    QString load(const QString &path);
    // Unloads the library; its hooks are cleared and its resource tree unregistered.
    void unload();

    bool isLoaded() const { return m_library.isLoaded(); }
    // The resolved entry points; all null while nothing is loaded.
    const SKIN_HOOKS &hooks() const { return m_hooks; }
    // What getVersionInfo reported at load time.
    const skin_version &version() const { return m_version; }
    // The file that was loaded (empty while nothing is).
    QString fileName() const { return isLoaded() ? m_library.fileName() : QString(); }

    // Empty when text is a version this program can call (three decimal numbers joined by ".",
    // the first equal to SkinInterfaceMajor), otherwise the reason it cannot.
    static QString versionProblem(const QString &text);

private:
    QString refuse(const QString &cause);

    QLibrary m_library;
    SKIN_HOOKS m_hooks;
    skin_version m_version;
};
