#include "shell/DesktopEntry.h"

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
