#pragma once

#include <QByteArray>
#include <QHash>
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
    // `text` as a string value (TryExec, Name): the backslash and line breaks escaped.
    static QString stringValue(const QString &text);

    // The keys of the file's "[Desktop Entry]" group with their values, string escapes (\s, \n,
    // \t, \r, \\) undone. Localised keys ("Name[de]") are kept under their full name.
    static QHash<QString, QString> mainGroup(const QByteArray &content);
    // The program an Exec value starts: its first word, with the Exec quoting undone.
    static QString execProgram(const QString &exec);
};
