#include "playback/StreamAddress.h"

#include <QStringList>

namespace
{

// Where the authority of `address` begins and ends: after the first "://" (or at the start of
// an address without scheme that does not begin with a path), up to the first "/", "?" or "#".
bool authorityOf(const QString &address, int *begin, int *end)
{
    const int schemeEnd = address.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        *begin = schemeEnd + 3;
    } else {
        // "user:pass@www.host/…" as a user may type it; a local path has no authority.
        if (address.isEmpty() || address.startsWith(QLatin1Char('/')))
            return false;
        *begin = 0;
    }
    int stop = int(address.size());
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = int(address.indexOf(c, *begin));
        if (at >= 0 && at < stop)
            stop = at;
    }
    *end = stop;
    return stop > *begin;
}

// "a=1&b&c=3" becomes "a=…&…&c=…": names stay readable, values (and bare values) go.
QString elideValues(const QString &part)
{
    static const QString elided = QStringLiteral("\u2026");
    QStringList pairs = part.split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const int equals = int(pair.indexOf(QLatin1Char('=')));
        pair = equals < 0 ? elided : pair.left(equals + 1) + elided;
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace

QString StreamAddress::withoutUserInfo(const QString &address)
{
    int begin = 0;
    int end = 0;
    if (!authorityOf(address, &begin, &end))
        return address;
    // The last "@" ends the user info: a password may hold an unencoded "@" of its own.
    const int at = int(address.lastIndexOf(QLatin1Char('@'), end - 1));
    if (at < begin)
        return address;
    return address.left(begin) + address.mid(at + 1);
}

QString StreamAddress::forLog(const QString &address)
{
    const QString bare = withoutUserInfo(address);
    const int fragment = int(bare.indexOf(QLatin1Char('#')));
    const QString beforeFragment = fragment < 0 ? bare : bare.left(fragment);
    const int query = int(beforeFragment.indexOf(QLatin1Char('?')));
    QString out = query < 0 ? beforeFragment : beforeFragment.left(query);
    if (query >= 0)
        out += QLatin1Char('?') + elideValues(beforeFragment.mid(query + 1));
    if (fragment >= 0)
        out += QLatin1Char('#') + elideValues(bare.mid(fragment + 1));
    return out;
}
