/*
 * Writes and reads the two layers of escaping in a desktop entry: the string escapes that apply to
 * a value in the file, and the quoting inside an Exec value. quotedExecArgument() puts on both at
 * once, mainGroup() takes off the first and execProgram() the second, so execProgram() expects a
 * value that mainGroup() has already decoded. For the path /a$b the file holds "/a\\$b",
 * mainGroup() yields "/a\$b" and execProgram() gives /a$b again.
 */
#include "core/DesktopEntry.h"

QString DesktopEntry::stringValue(const QString &text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            value += QLatin1String("\\\\");
            break;
        case '\n':
            value += QLatin1String("\\n");
            break;
        case '\t':
            value += QLatin1String("\\t");
            break;
        case '\r':
            value += QLatin1String("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString DesktopEntry::quotedExecArgument(const QString &program)
{
    QString quoted;
    quoted.reserve(program.size() + 8);
    for (const QChar c : program) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
            // The quoting's backslash, itself escaped for the string value.
            quoted += QLatin1String("\\\\");
            quoted += c;
            break;
        case '\\':
            // Escaped for the quoting, then each of the two backslashes for the string value.
            quoted += QLatin1String("\\\\\\\\");
            break;
        case '%':
            quoted += QLatin1String("%%");
            break;
        // A raw line break would end the entry's line. Only the string level escapes it; the
        // quoting adds no backslash.
        case '\n':
            quoted += QLatin1String("\\n");
            break;
        case '\t':
            quoted += QLatin1String("\\t");
            break;
        case '\r':
            quoted += QLatin1String("\\r");
            break;
        default:
            quoted += c;
        }
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace
{

// Takes each backslash together with its follower, so an escaped backslash before an n yields a
// backslash and an n, not a line break. A lone backslash at the end is kept.
QString unescapeString(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            // "\\" and any escape the format does not know keep the escaped character.
            out += next;
        }
    }
    return out;
}

} // namespace

QHash<QString, QString> DesktopEntry::mainGroup(const QByteArray &content)
{
    QHash<QString, QString> values;
    bool inMain = false;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header switches reading off again.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first "=" separates, so a value may contain more of them; a line that starts
        // with one has no key and is skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMain || equals <= 0)
            continue;
        // The value is trimmed before its escapes are undone, so a leading \s survives as a blank.
        const QString key = line.left(equals).trimmed();
        // The first occurrence counts, as launchers read it.
        if (!values.contains(key))
            values.insert(key, unescapeString(line.mid(equals + 1).trimmed()));
    }
    return values;
}

QString DesktopEntry::execProgram(const QString &exec)
{
    const QString text = exec.trimmed();
    QString program;
    // Unquoted, the first blank ends the program; quoted, the closing quote does, or the end of
    // the text when there is none.
    if (!text.startsWith(QLatin1Char('"'))) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        program = blank < 0 ? text : text.left(blank);
        return program.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            break;
        // The escaped character is taken as it is, so \" does not end the program.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            program += text.at(++i);
            continue;
        }
        program += c;
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}
