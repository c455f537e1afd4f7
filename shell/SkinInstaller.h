#pragma once

#include <QString>

// Keeps the active copy of a skin plug-in (in the user's skins folder, where the program may
// write) up to date with the copy shipped in the installed data folder, before the plug-in is
// loaded. The shipped copy is taken when the active one is missing, refused by the loader, or of
// a smaller version (major, minor and patch compared as numbers). A copy is written beside the
// active file and renamed over it: the old file may still be mapped by a running program, and a
// failed copy must leave the active one as it was.
//
// Thread: GUI thread (the plug-ins are loaded to read their versions).
class SkinInstaller
{
public:
    // The library file a skin name stands for: the name itself when a file of that name is in
    // `folder`, else "lib" + name + ".so".
    static QString libraryFileName(const QString &folder, const QString &name);

    // Empty when `name` may name a skin; a name with a folder part or ".." is refused.
    static QString nameProblem(const QString &name);

    // Brings the active copy of `name` in `activeFolder` up to date from `shippedFolder` and
    // returns its path, or an empty text with `error` set when there is none to load. Both
    // folders end with "/".
    static QString prepare(const QString &name, const QString &shippedFolder,
        const QString &activeFolder, QString *error);

    // -1, 0 or 1 as version `a` is smaller than, equal to or greater than `b`; both are three
    // decimal numbers joined by "." (a malformed text is smaller than any well-formed one).
    static int compareVersions(const QString &a, const QString &b);

    // Copies `from` to `to` through a temporary file renamed over `to`; false (with `error`)
    // leaves `to` unchanged.
    static bool replaceFile(const QString &from, const QString &to, QString *error);

private:
    // The version the plug-in at `path` reports when the loader accepts it, else empty.
    static QString acceptedVersion(const QString &path);
};
