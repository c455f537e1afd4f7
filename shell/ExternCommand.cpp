#include "shell/ExternCommand.h"

#include "playback/StreamAddress.h"

#include <QRegularExpression>
#include <QUrl>

#include <climits>

namespace
{

const QString kTimeFormat = QStringLiteral("yyyyMMddHHmmss");

struct CommandWord {
    const char *word;
    int minFields;
    ExternCommand::Kind kind;
};

// Tried in this order as case-insensitive parts of the second field; the first found decides,
// so "xtimerx" is a timer and a field holding both "timer" and "channelid" plays.
const CommandWord kWords[] = {
    {"channelid", 3, ExternCommand::Kind::ChannelId},
    {"recordchannel", 3, ExternCommand::Kind::RecordChannel},
    {"timer", 6, ExternCommand::Kind::Timer},
    {"podcast", 3, ExternCommand::Kind::Podcast},
    {"CUSTOMURL", 5, ExternCommand::Kind::CustomUrl},
    {"StreamId", 3, ExternCommand::Kind::StreamId},
    {"ADDTOFAV", 3, ExternCommand::Kind::AddToFav},
    {"quit", 2, ExternCommand::Kind::Quit},
    {"SystemToSleep", 2, ExternCommand::Kind::SystemToSleep},
};

// The longest a splash countdown may be asked to run.
constexpr int kMaxSplashSeconds = 3600;

bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A plain decimal between `min` and `max`; no sign, no blanks inside, no other digits.
bool plainNumber(const QString &text, qint64 min, qint64 max, int *out)
{
    // More digits than any int holds cannot be in range (and would overflow the reading).
    if (!isAsciiDigits(text) || text.size() > 10)
        return false;
    const qint64 value = text.toLongLong();
    if (value < min || value > max)
        return false;
    *out = int(value);
    return true;
}

QString withoutSlashes(QString text)
{
    return text.remove(QLatin1Char('/')).trimmed();
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator;
}

// Every address in a command text as the engine logs one: no "user:password@", no query
// values. An address ends at a field separator, plain or encoded, or at white space.
QString withoutSecrets(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.\\-]*://[^|\\s]*"));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        qsizetype length = m.capturedLength();
        const qsizetype separator =
            m.captured().indexOf(QLatin1String("%7C"), 0, Qt::CaseInsensitive);
        if (separator >= 0)
            length = separator;
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += StreamAddress::forLog(text.mid(m.capturedStart(), length));
        from = m.capturedStart() + length;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

ExternCommand ExternCommand::parse(const QString &text, Source source)
{
    ExternCommand command;
    command.m_source = source;
    command.m_text = text;
    command.m_text.replace(QLatin1String("%7C"), QLatin1String("|"));
    command.m_text.replace(QLatin1String("%7c"), QLatin1String("|"));
    command.m_fields = command.m_text.split(QLatin1Char('|'));
    const QStringList &f = command.m_fields;

    if (f.size() < 2 || !f.at(0).contains(QLatin1String("vlradio")))
        return command;

    if (f.size() >= 3 && f.at(1).contains(QLatin1String("splash"), Qt::CaseInsensitive)) {
        command.m_kind = Kind::Splash;
        if (!plainNumber(withoutSlashes(f.at(2)), 0, kMaxSplashSeconds, &command.m_seconds))
            command.refuse(QStringLiteral("the splash time is no plain number of seconds"));
        return command;
    }

    for (const CommandWord &word : kWords) {
        if (!f.at(1).contains(QLatin1String(word.word), Qt::CaseInsensitive))
            continue;
        if (f.size() < word.minFields)
            return command;
        command.m_kind = word.kind;
        break;
    }

    switch (command.m_kind) {
    case Kind::None:
    case Kind::Splash:
        break;
    case Kind::ChannelId:
    case Kind::RecordChannel:
    case Kind::StreamId:
    case Kind::AddToFav:
        command.takeId(withoutSlashes(f.at(2)));
        break;
    case Kind::Timer:
        command.m_title = f.at(2).trimmed();
        if (command.takeId(f.at(3).trimmed()) && command.takeTime(f.at(4), &command.m_start) &&
            command.takeTime(f.at(5), &command.m_end) && command.m_end < command.m_start) {
            // A broadcast over midnight given with one date ends on the next day.
            command.m_end = command.m_end.addDays(1);
        }
        if (!command.isRefused()) {
            // In 64 bits: an end years away from the start must not wrap into a plausible span.
            const qint64 span = command.m_start.secsTo(command.m_end);
            if (span <= 0)
                command.refuse(QStringLiteral("the timer ends before it starts"));
            else if (span > MaxTimerSeconds)
                command.refuse(QStringLiteral("the timer spans more than a week"));
        }
        break;
    case Kind::Podcast:
        command.takeAddress(f.at(2));
        break;
    case Kind::CustomUrl:
        if (command.takeAddress(f.at(2)))
            command.m_title = cleanTitle(f.at(4).trimmed());
        break;
    case Kind::Quit:
    case Kind::SystemToSleep:
        // A page could otherwise end the program or the user's work with one hidden link.
        if (source == Source::WebPage)
            command.refuse(QStringLiteral("not taken from a web page"));
        break;
    }
    return command;
}

bool ExternCommand::takeId(const QString &field)
{
    if (plainNumber(field, 1, INT_MAX, &m_id))
        return true;
    m_id = 0;
    refuse(QStringLiteral("the id is no plain number in range"));
    return false;
}

bool ExternCommand::takeAddress(const QString &field)
{
    const QString address = field.trimmed();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (address.size() > MaxAddressLength || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        refuse(QStringLiteral("the address is no http or https address of bounded length"));
        return false;
    }
    m_address = address;
    return true;
}

bool ExternCommand::takeTime(const QString &field, QDateTime *into)
{
    *into = readTime(field.trimmed());
    if (into->isValid())
        return true;
    refuse(QStringLiteral("a time is not 14 digits naming a local time"));
    return false;
}

QString ExternCommand::startText() const
{
    return m_start.toString(kTimeFormat);
}

QString ExternCommand::endText() const
{
    return m_end.toString(kTimeFormat);
}

QDateTime ExternCommand::readTime(const QString &text)
{
    if (text.size() != 14 || !isAsciiDigits(text))
        return QDateTime();
    const QDateTime time = QDateTime::fromString(text, kTimeFormat);
    // A day that does not exist, or an hour the clock skips when it is put forward, reads as
    // some other time: only a time that gives the same text back is taken.
    if (!time.isValid() || time.toString(kTimeFormat) != text)
        return QDateTime();
    return time;
}

QString ExternCommand::loggable(const QString &rawText)
{
    const QString text = withoutSecrets(rawText);
    QString shown;
    shown.reserve(qMin<qsizetype>(text.size(), MaxLoggedBytes));
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString piece = text.at(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            piece += text.at(++i);
        else if (isControl(text.at(i)) || text.at(i).isSurrogate())
            piece = QStringLiteral("?");
        const int size = int(piece.toUtf8().size());
        if (bytes + size > MaxLoggedBytes)
            break;
        bytes += size;
        shown += piece;
    }
    return shown;
}

QString ExternCommand::cleanTitle(const QString &text)
{
    QString clean;
    clean.reserve(qMin<qsizetype>(text.size(), MaxTitleLength));
    for (const QChar c : text) {
        if (clean.size() >= MaxTitleLength)
            break;
        if (!isControl(c))
            clean += c;
    }
    // Never end on half a character pair.
    if (!clean.isEmpty() && clean.back().isHighSurrogate())
        clean.chop(1);
    return clean.trimmed();
}
