/*
 * Builds request documents by joining strings. document() inserts the fields unchanged, so each
 * value has to go through escape() before it is put into them.
 */
#include "RequestText.h"

// Works in one pass over the input, so the ampersands it adds are not escaped again: "a&b" gives
// "a&amp;b". Calling it twice would give "a&amp;amp;b".
QString RequestText::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString RequestText::document(const QString &root, const QString &fields)
{
    // The service reads the platform from the last element.
    return QStringLiteral("<?xml version=\"1.0\"?><") + root + QLatin1Char('>') + fields +
        QStringLiteral("<OS>MAC</OS></") + root + QLatin1Char('>');
}
