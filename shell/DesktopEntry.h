#pragma once

#include <QString>

// Helpers for the desktop entries the programs write (autostart, the URL handler).
//
// Thread: stateless; any thread.
class DesktopEntry
{
public:
    // `program` as the first word of an Exec value: always in double quotes, with the
    // characters that are special inside them escaped, the string-level backslash escape applied
    // on top and "%" doubled, so any path survives the launcher's parsing unchanged.
    static QString quotedExecArgument(const QString &program);
};
