/*
 * Works out the program's folders and converts dates, HTML and file names for the rest of the
 * program. The two configurable folders are read through accessor functions that another part
 * registers; until then, or after they are cleared, the defaults apply and nothing is stored. The
 * date functions for display all parse one fixed text format and give an empty text for input they
 * cannot read. The accessors are the state shared between threads, and a mutex guards them.
 */
#include "core/PlayerHelpers.h"

#include "core/AppConfig.h"
#include "core/HtmlText.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace
{

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The lock covers both functions, so a reader gets a getter and setter that were registered
// together.
struct SettingsAccess {
    QMutex lock;
    PlayerHelpers::SettingsGetter get;
    PlayerHelpers::SettingsSetter set;
};

// A local static is built on first use, and C++ makes that safe between threads. It also exists in
// time for a caller that runs during static initialisation.
SettingsAccess &settingsAccess()
{
    static SettingsAccess access;
    return access;
}

// Kinds 1 and 2: a stored folder of fewer than two characters counts as unset and is replaced
// by the default, which is stored; a set folder is taken as it is, cleaned.
QString configuredFolder(const QString &key, const QString &defaultFolder)
{
    PlayerHelpers::SettingsGetter get;
    PlayerHelpers::SettingsSetter set;
    {
        // Copies the functions and lets the lock go before calling them. The mutex is not
        // recursive, so an accessor that came back here while it was held would deadlock.
        SettingsAccess &access = settingsAccess();
        QMutexLocker locker(&access.lock);
        get = access.get;
        set = access.set;
    }
    const QString stored = get ? get(key) : QString();
    if (stored.size() < 2) {
        if (set)
            set(key, defaultFolder);
        return defaultFolder;
    }
    // cleanPath drops a trailing slash except for the root, hence the test: "/a//b/../c/" becomes
    // "/a/c" and then "/a/c/", while "//" becomes "/" and stays so.
    const QString cleaned = QDir::cleanPath(stored);
    return cleaned.endsWith(QLatin1Char('/')) ? cleaned : cleaned + QLatin1Char('/');
}

QString formatted(const QString &text, const QString &format)
{
    if (text.isEmpty())
        return QString();
    // An unreadable text gives nothing rather than a time suffix on its own.
    const QDateTime dateTime = PlayerHelpers::getQDateTime(text);
    return dateTime.isValid() ? dateTime.toString(format) : QString();
}

} // namespace

void PlayerHelpers::setSettingsAccess(SettingsGetter get, SettingsSetter set)
{
    // Passing two nulls unregisters. A call that copied the old functions just before may still be
    // running them after this returns.
    SettingsAccess &access = settingsAccess();
    QMutexLocker locker(&access.lock);
    access.get = std::move(get);
    access.set = std::move(set);
}

void PlayerHelpers::clearSettingsAccess()
{
    setSettingsAccess(nullptr, nullptr);
}

QString PlayerHelpers::organisationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/velmora GmbH");
}

QString PlayerHelpers::defaultFolder(int kind)
{
    switch (kind) {
    case PodcastPath:
        return organisationFolder() + QStringLiteral("/Podcasts/");
    case RecordingPath:
        return organisationFolder() + QStringLiteral("/Aufnahmen/");
    default:
        return QString();
    }
}

QString PlayerHelpers::getPath(int kind)
{
    return getPath(kind, AppConfig::instance().playerName());
}

QString PlayerHelpers::getPath(int kind, const QString &playerName)
{
    const QString organisation = organisationFolder();
    QString path;
    switch (kind) {
    case UserDataPath:
        path = organisation + QLatin1Char('/') + playerName + QLatin1Char('/');
        break;
    case PodcastPath:
        path = configuredFolder(QStringLiteral("PODCAST_ORDNER"), defaultFolder(kind));
        break;
    case RecordingPath:
        path = configuredFolder(QStringLiteral("AUFNAHME_ORDNER"), defaultFolder(kind));
        break;
    case SkinPath:
        path = organisation + QLatin1Char('/') + playerName + QStringLiteral("/skins/");
        break;
    case DataPath:
        path = AppConfig::dataDir() + QLatin1Char('/');
        break;
    default:
        // An unknown kind gets the organisation folder itself, without a slash at its end.
        path = organisation;
        break;
    }
    QDir().mkpath(path);
    return path;
}

QString PlayerHelpers::getStringTime(const QDateTime &dateTime)
{
    // The format carries no time zone or offset. getQDateTime reads the text back as local time,
    // so a time given in UTC does not come back as the same moment.
    return dateTime.toString(kDateTimeFormat);
}

QDateTime PlayerHelpers::getQDateTime(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    // The text must match the format in full; one with a fraction of a second or an offset gives
    // an invalid date.
    return QDateTime::fromString(text, kDateTimeFormat);
}

QString PlayerHelpers::prepareTime(const QString &text)
{
    const QString time = formatted(text, QStringLiteral("HH:mm"));
    // The suffix is added only to a real time: a text ending in "T20:15:00" gives "20:15 Uhr"
    // untranslated, an unreadable one stays empty.
    return time.isEmpty() ? time : time + tr(" Uhr");
}

QString PlayerHelpers::prepareDetailTime(const QString &text)
{
    return formatted(text, QStringLiteral("HH:mm"));
}

QString PlayerHelpers::prepareDate(const QString &text)
{
    return formatted(text, QStringLiteral("dd.MM.yyyy"));
}

QString PlayerHelpers::unicodeToString(const QString &text)
{
    return HtmlText::toPlainText(text);
}

// Transliterates German umlauts and turns each other character outside A-Z, a-z, 0-9 and "_" into
// "_". " Käse & Brot! " gives "Kaese___Brot": runs inside are kept, those at the ends go.
// Different texts can meet in one name, as "a b" and "a-b" do, so a caller that needs unique names
// must see to that itself.
QString PlayerHelpers::makeCanonicalFileName(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString out;
    // No UTF-16 unit yields more than two characters, so the text never has to grow while it is
    // built.
    out.reserve(trimmed.size() * 2);
    for (int i = 0; i < trimmed.size(); ++i) {
        // The cases match precomposed letters. An "a" followed by a combining diaeresis comes out
        // as "a_".
        const char16_t c = trimmed.at(i).unicode();
        switch (c) {
        case u'\u00E4':
            out += QLatin1String("ae");
            continue;
        case u'\u00FC':
            out += QLatin1String("ue");
            continue;
        case u'\u00F6':
            out += QLatin1String("oe");
            continue;
        case u'\u00C4':
            out += QLatin1String("Ae");
            continue;
        case u'\u00DC':
            out += QLatin1String("Ue");
            continue;
        case u'\u00D6':
            out += QLatin1String("Oe");
            continue;
        case u'\u00DF':
            out += QLatin1String("ss");
            continue;
        default:
            break;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_') {
            out += QChar(c);
            continue;
        }
        // One character, one "_": a character outside the BMP is two UTF-16 units.
        if (QChar::isHighSurrogate(c) && i + 1 < trimmed.size() &&
            trimmed.at(i + 1).isLowSurrogate())
            ++i;
        out += QLatin1Char('_');
    }

    // Only ASCII remains, so cutting by characters cuts by bytes.
    auto stripUnderscores = [](QString &s) {
        int begin = 0;
        int end = s.size();
        while (begin < end && s.at(begin) == QLatin1Char('_'))
            ++begin;
        while (end > begin && s.at(end - 1) == QLatin1Char('_'))
            --end;
        s = s.mid(begin, end - begin);
    };
    stripUnderscores(out);
    if (out.size() > MaxFileNameBytes) {
        // The cut can fall right behind an underscore, so the end is stripped once more.
        out.truncate(MaxFileNameBytes);
        stripUnderscores(out);
    }
    // A text of nothing but signs or blanks would leave an empty name, which no file can have.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// Decodes a fixed set of sequences, in upper case only, and leaves other percent sequences as they
// are. A text holding one of the refused sequences gives an empty result as a whole.
QString PlayerHelpers::Url_Decode(const QString &text)
{
    static const char *const refused[] = {
        "%60", "%5D", "%5B", "%7E", "%5E", "%5C", "%7C", "%7D", "%7B"};
    for (const char *sequence : refused) {
        if (text.contains(QLatin1String(sequence)))
            return QString();
    }
    static const char *const replacements[][2] = {
        {"%20", " "},
        {"%3A", ":"},
        {"%3B", ";"},
        {"%3D", "="},
        {"%2F", "/"},
        {"%3F", "?"},
        {"%40", "@"},
        {"%24", "$"},
        {"%2B", "+"},
        {"+", " "},
    };
    QString out = text;
    for (const auto &r : replacements)
        out.replace(QLatin1String(r[0]), QLatin1String(r[1]));
    // Runs after the decoding, so an encoded semicolon ends the text as a plain one does:
    // "a%20b%3Bc" becomes "a b;c" and then "a b".
    const int semicolon = out.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? out : out.left(semicolon);
}
