#include "playback/PlaylistParser.h"

#include "core/PlayerHelpers.h"

#include <QRegularExpression>

namespace
{

const QChar kByteOrderMark(0xFEFF);

bool isHtml(const QString &firstLine)
{
    // Servers answer a dead playlist address with an error page, written in either case.
    const QString line = firstLine.trimmed();
    return line.startsWith(QLatin1String("<!DOCTYPE html"), Qt::CaseInsensitive) ||
        line.startsWith(QLatin1String("<html"), Qt::CaseInsensitive);
}

// Everything after the first "=" of a line; later "=" belong to the value (query strings).
QString afterFirstEquals(const QString &line)
{
    const int pos = line.indexOf(QLatin1Char('='));
    return pos < 0 ? QString() : line.mid(pos + 1);
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

} // namespace

QString PlaylistParser::decodeBody(const QByteArray &body)
{
    QByteArray bytes = body;
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return QString::fromLatin1(bytes);
}

QStringList PlaylistParser::parse(const QString &text, const QUrl &base)
{
    QString body = text;
    // A mark that survived decoding would glue itself to the first line ("#EXTM3U" would stop
    // being a comment).
    while (body.startsWith(kByteOrderMark))
        body.remove(0, 1);

    static const QRegularExpression lineBreak(QStringLiteral("[\n\r]"));
    QStringList lines;
    const QStringList parts = body.split(lineBreak, Qt::SkipEmptyParts);
    for (const QString &line : parts) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.isEmpty() || isHtml(lines.first()))
        return QStringList();

    QStringList raw;
    if (!parseAsx(lines, &raw) &&
        !parseKeyed(lines, QStringLiteral("[Reference]"), QStringLiteral("Ref"), &raw) &&
        !parseKeyed(lines, QStringLiteral("[playlist]"), QStringLiteral("file"), &raw))
        parseM3u(lines, &raw);

    QStringList entries;
    entries.reserve(raw.size());
    for (const QString &entry : qAsConst(raw)) {
        // A line with control characters is binary junk, never an address.
        if (hasControlCharacter(entry))
            continue;
        entries.append(resolve(PlayerHelpers::Url_Decode(entry.trimmed()), base));
    }
    return entries;
}

bool PlaylistParser::parseAsx(QStringList lines, QStringList *raw)
{
    // A document written on one line becomes one tag per line.
    QStringList tags;
    for (const QString &line : qAsConst(lines)) {
        if (!line.contains(QLatin1String("><"))) {
            tags.append(line);
            continue;
        }
        const QStringList fragments = line.split(QLatin1String("><"), Qt::SkipEmptyParts);
        for (QString fragment : fragments) {
            if (!fragment.startsWith(QLatin1Char('<')))
                fragment.prepend(QLatin1Char('<'));
            if (!fragment.endsWith(QLatin1Char('>')))
                fragment.append(QLatin1Char('>'));
            tags.append(fragment);
        }
    }
    lines = tags;

    int i = 0;
    while (i < lines.size() &&
        !lines.at(i).contains(QLatin1String("<ASX VERSION"), Qt::CaseInsensitive) &&
        !lines.at(i).contains(QLatin1String("<ASX>"), Qt::CaseInsensitive))
        ++i;
    if (i >= lines.size())
        return false;

    // Only the first reference of an entry counts: the others are its fall-backs.
    while (true) {
        while (
            i < lines.size() && !lines.at(i).contains(QLatin1String("<ENTRY"), Qt::CaseInsensitive))
            ++i;
        // An ENTRYREF line is its own entry and its own reference, so the search for the
        // reference starts on the entry's line.
        while (i < lines.size() &&
            !lines.at(i).contains(QLatin1String("<REF"), Qt::CaseInsensitive) &&
            !lines.at(i).contains(QLatin1String("<ENTRYREF"), Qt::CaseInsensitive))
            ++i;
        if (i >= lines.size())
            break;
        QString value = afterFirstEquals(lines.at(i));
        value.remove(QLatin1String("/>"), Qt::CaseInsensitive);
        const QStringList quoted = value.split(QLatin1Char('"'), Qt::SkipEmptyParts);
        for (const QString &part : quoted) {
            if (!part.trimmed().isEmpty()) {
                raw->append(part.trimmed());
                break;
            }
        }
        ++i;
    }
    return true;
}

bool PlaylistParser::parseKeyed(
    const QStringList &lines, const QString &header, const QString &key, QStringList *raw)
{
    if (!lines.first().contains(header, Qt::CaseInsensitive))
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int pos = line.indexOf(QLatin1Char('='));
        if (pos < 0)
            continue;
        if (line.left(pos).contains(key, Qt::CaseInsensitive))
            raw->append(line.mid(pos + 1));
    }
    return true;
}

bool PlaylistParser::isAddressOrPath(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return false;
    // Markup and quoted values belong to documents (XSPF, HTML, RSS, JSON), never to an entry.
    for (const QChar c : text) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"'))
            return false;
    }
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    const bool oneWord = !text.contains(whitespace);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://\\S"));
    if (scheme.match(text).hasMatch() ||
        text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return oneWord;
    // A path: with a separator, or a file name; a path may hold blanks when it names a file
    // ("My Music/Song.mp3"), a sentence with a slash in it ("and/or") names none.
    static const QRegularExpression fileName(QStringLiteral("\\.[A-Za-z0-9]{1,5}$"));
    const bool namesFile = fileName.match(text).hasMatch();
    const bool separated = text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
    if (oneWord)
        return separated || namesFile;
    return separated && namesFile;
}

void PlaylistParser::parseM3u(const QStringList &lines, QStringList *raw)
{
    for (const QString &line : lines) {
        // Comments indented by a careless editor are still comments; an answer that is no
        // playlist (a page, a feed, another list format) has lines that are no entries.
        if (!line.trimmed().startsWith(QLatin1Char('#')) &&
            (isAddressOrPath(line) || isAddressOrPath(PlayerHelpers::Url_Decode(line.trimmed()))))
            raw->append(line);
    }
}

QString PlaylistParser::resolve(const QString &entry, const QUrl &base)
{
    if (entry.isEmpty() || !base.isValid() || base.isRelative())
        return entry;
    // A host written without a scheme is an address of its own, not a path below the playlist.
    if (entry.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return entry;
    const QUrl url(entry, QUrl::TolerantMode);
    if (!url.isValid() || !url.isRelative())
        return entry;
    return base.resolved(url).toString(QUrl::FullyEncoded);
}
