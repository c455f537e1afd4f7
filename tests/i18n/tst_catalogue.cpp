/*
 * Holds the German catalogue against the program's sources and against the running translator. The
 * .ts file is parsed once and shared by the tests; lupdate supplies the texts that the code uses,
 * and a text file names the entries still waiting for code, so the sides can be compared as sets.
 * Faults are mostly collected first and reported together. The later tests install compiled
 * catalogues and ask QCoreApplication for texts; a guard object takes each translator, because an
 * installed one is state of the whole process and would reach into the next test.
 */
#include "TestMain.h"

#include "browse/models/BroadcastAbstractFilterModel.h"
#include "core/AppConfig.h"
#include "shell/CatalogueTranslator.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

namespace
{

// The marker every translated text of the program carries.
// Visible texts are keys beginning with "TEXT_"; the spoken descriptions of list rows and the
// equaliser's bands use keys beginning with "TXT_".
const QRegularExpression kMark(QStringLiteral("\\bTE?XT_"));
const QString kPlayer = QStringLiteral("##player##");

// The folder macro is a string literal joined to the slash at compile time. An empty argument
// therefore gives the source root with a trailing slash.
QString sourcePath(const QString &relative)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/") + relative;
}

// One message of a .ts file, flattened: the context is repeated in each message instead of nesting
// messages under it.
struct TsMessage {
    QString context;
    QString source;
    QString translation;
    QString type; // the translation's type attribute: empty when finished
};

// Reads every message of a .ts file; an empty list and a message when it is not readable.
QList<TsMessage> readTs(const QString &path, QString *error)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage current;
    // atEnd() also turns true on a parse error, so broken XML ends the loop and is reported after
    // it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("context")) {
            // Clearing the name here lets the next name element set it, while further name
            // elements inside the same context are ignored.
            context.clear();
        } else if (xml.name() == QLatin1String("name") && context.isEmpty()) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = TsMessage();
            current.context = context;
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText() moves the reader on to the
            // closing tag, where the attributes are gone.
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText();
            // A message is stored when its translation is reached. The source must therefore come
            // before it, and a message without a translation element is not collected.
            messages.append(current);
        }
    }
    if (xml.hasError()) {
        *error =
            QStringLiteral("%1: %2 (line %3)").arg(path, xml.errorString()).arg(xml.lineNumber());
        // Messages read before the error are dropped, so a caller cannot mistake half a file for a
        // complete one.
        messages.clear();
    }
    return messages;
}

// The file is parsed at the first call and the same list is returned from then on. An unreadable
// file leaves the list empty with a warning; the size check in everyEntryIsFinishedAndOnce() turns
// that into a failure.
const QList<TsMessage> &catalogue()
{
    static const QList<TsMessage> messages = [] {
        QString error;
        QList<TsMessage> read = readTs(sourcePath(QStringLiteral("i18n/vlplayer_de.ts")), &error);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return read;
    }();
    return messages;
}

// The context is left out of the key. If a source occurred twice, the later translation would
// replace the earlier one.
QHash<QString, QString> germanBySource()
{
    QHash<QString, QString> german;
    for (const TsMessage &m : catalogue())
        german.insert(m.source, m.translation);
    return german;
}

// One source text per line; a line in double quotes carries C escapes (\n, \", \\).
QStringList readAwaiting(QString *error)
{
    QStringList texts;
    QFile file(sourcePath(QStringLiteral("i18n/keys-awaiting-code.txt")));
    // Text mode turns CRLF into a plain newline. Otherwise a quoted line would end in a carriage
    // return and count as malformed.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot open i18n/keys-awaiting-code.txt");
        return texts;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The hash sign marks a comment only in the first column; after leading spaces the line is
        // taken as a text.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Plain lines are trimmed, so a text with outer spaces or a line break has to be written
        // in quotes.
        if (!line.startsWith(QLatin1Char('"'))) {
            texts.append(line.trimmed());
            continue;
        }
        QString text;
        bool closed = false;
        for (int i = 1; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('"')) {
                // The closing quote must be the last character of the line; even a trailing space
                // makes it malformed.
                closed = i == line.size() - 1;
                break;
            }
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                // The index moves past the escaped character, so an escaped quote does not end the
                // text. For example, "A\n\"B\"" becomes A, a line break, then B in quotes. An
                // unknown escape gives the bare character.
                const QChar next = line.at(++i);
                text.append(next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next);
            } else {
                text.append(c);
            }
        }
        // The text is still added and a later malformed line overwrites the message, so callers
        // must test the error before using the list.
        if (!closed)
            *error = QStringLiteral("malformed line in keys-awaiting-code.txt: %1").arg(line);
        texts.append(text);
    }
    return texts;
}

// The folders whose sources hold the program's tr() calls.
QStringList codeFolders()
{
    QStringList folders;
    QFile file(sourcePath(QStringLiteral("i18n/code-folders.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return folders;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString folder = line.trimmed();
        // Listed folders that do not exist are skipped, so lupdate is not given a path that it
        // cannot open.
        if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('#')) &&
            QDir(sourcePath(folder)).exists())
            folders.append(folder);
    }
    return folders;
}

// Every source text carrying the marker that the code passes to tr() (or names in a
// QT_TRANSLATE_NOOP table), as lupdate finds them. lupdate writes into a temporary file only.
QSet<QString> codeSources(QString *error)
{
    QSet<QString> sources;
    // The folder and the file in it vanish when the function returns, so the messages are copied
    // out before that.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("code.ts"));
    QProcess lupdate;
    // The folders are passed relative to the source root and resolve only from there.
    lupdate.setWorkingDirectory(QStringLiteral(VELMORA_SOURCE_DIR));
    // Merging standard error into standard output puts lupdate's own complaint into the error text
    // below.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
        QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-extensions"),
        QStringLiteral("cpp,h")};
    args << codeFolders() << QStringLiteral("-ts") << out;
    lupdate.start(QStringLiteral(VELMORA_LUPDATE), args);
    // The wait also fails when the program could not be started, not just after two minutes.
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        *error =
            QStringLiteral("lupdate failed: %1").arg(QString::fromLocal8Bit(lupdate.readAll()));
        return sources;
    }
    const QList<TsMessage> found = readTs(out, error);
    for (const TsMessage &m : found) {
        // The marker may stand anywhere at a word start, so "%1 TEXT_FILTER_RESULTS_STATION" is
        // kept, while a text without a marker is left out.
        if (m.source.contains(kMark))
            sources.insert(m.source);
    }
    return sources;
}

// Takes the list by value because it sorts and rewrites it. Line breaks are shown as \n and each
// entry starts on a new line, so one text fills one line of the report.
QString listed(QStringList texts)
{
    texts.sort();
    for (QString &t : texts)
        t = QStringLiteral("\n    \"") +
            QString(t).replace(QLatin1Char('\n'), QStringLiteral("\\n")) + QLatin1Char('"');
    return texts.join(QString());
}

// The placeholders each text holds: the distinct %1..%9, then "##player##" when present.
QStringList placeholdersOf(const QString &text)
{
    // One digit is matched, so "%10" counts as "%1". The text "%2 of %1, %2" gives "%1" and "%2",
    // once each.
    static const QRegularExpression numbered(QStringLiteral("%([1-9])"));
    QStringList found;
    auto it = numbered.globalMatch(text);
    while (it.hasNext()) {
        const QString p = it.next().captured(0);
        if (!found.contains(p))
            found.append(p);
    }
    found.sort();
    // Added after sorting to keep it last; the hash sign sorts before the percent sign and would
    // otherwise come first.
    if (text.contains(kPlayer))
        found.append(kPlayer);
    return found;
}

// What the call sites fill in: "%n" where the code calls arg(), "##player##" where it replaces
// the player's name. Every other text holds neither.
const QList<QPair<QString, QString>> &filledTexts()
{
    // The second text is split at spaces and compared with placeholdersOf() as a list, so its
    // numbers must be in ascending order without repeats.
    static const QList<QPair<QString, QString>> table {
        {QStringLiteral("TEXT_POPUP_MAC_NEW_VERSION_TEXT"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_EXTERN_FRAGE_AUFNAHME"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_EXTERN_FRAGE_TIMER"), QStringLiteral("%1 %2 %3")},
        {QStringLiteral("TEXT_POPUP_EXTERN_FRAGE_PODCAST"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_EXTERN_FRAGE_FAVORIT"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_RECORDING_FOLDER_FALLBACK_TEXT"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_FOLDER_IS_LINK_TEXT"), QStringLiteral("%1 %2")},
        {QStringLiteral("TEXT_POPUP_TIMER_MANUELL_TITEL"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_DETAILS_CONTENT_FOLGE"), QStringLiteral("%1 %2")},
        {QStringLiteral("TEXT_DETAILS_PODCASTS_DATUM"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_DETAILS_PODCASTS_FOLGE_DATUM"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_DETAILS_PODCASTS_AUTHOR"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_DETAILS_PODCASTS_LANGUAGE"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_VOTE_INFO"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_SETTINGS_FIRST_STEP"), QStringLiteral("%1 %2")},
        {QStringLiteral("TEXT_CONFIG_IMPRINT_PLAYERINFO"), QStringLiteral("%1 %2 %3 %4")},
        {QStringLiteral("TEXT_SETTINGS_FIRST_IMPORT_FAIL_TEXT"), QStringLiteral("%1 %2")},
        {QStringLiteral("TEXT_SETTINGS_FIRST_IMPORT_SKIPPED_TEXT"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULT_BROADCAST"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULTS_BROADCAST"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULT_RECORD"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULTS_RECORD"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULT_PODCAST"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULTS_PODCAST"), QStringLiteral("%1")},
        {QStringLiteral("%1 TEXT_FILTER_RESULTS_STATION"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_FILTER_TOPDATE %1"), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_KATEG_OK_TEXT\n\"%1\"."), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_KATEG_OK_TEXT_REC\n\"%1\"."), QStringLiteral("%1")},
        {QStringLiteral("TEXT_POPUP_KATEG_OK_TEXT_PODCAST\n\"%1\"."), QStringLiteral("%1")},
        {QStringLiteral("TEXT_SPLASH_KORAL"), kPlayer},
        {QStringLiteral("TEXT_SPLASH_CLOSE"), kPlayer},
        {QStringLiteral("TEXT_POPUP_CLOSE_TITEL"), kPlayer},
        {QStringLiteral("TEXT_POPUP_CLOSE_TEXT"), kPlayer},
        {QStringLiteral("TEXT_FIRSTSTEPS_PODCASTS"), kPlayer},
        {QStringLiteral("TEXT_FIRSTSTEPS_RECORD_ALL"), kPlayer},
        {QStringLiteral("TEXT_LISTEMPTY_CLOUD"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART_HELP"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM_HELP"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_INTERNET_PROXY_HELP"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_SETTINGS_CLOUD_HELP"), kPlayer},
        {QStringLiteral("TEXT_CLOUD_LIMIT_REACHED"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_AIRKEEP_ACCOUNT_LINK"), kPlayer},
        {QStringLiteral("TEXT_CONFIG_AIRKEEP_WAS_IST_CLOUD_LINK"), kPlayer},
        {QStringLiteral("TEXT_SETTINGS_FIRST_MORE_TEXT"), kPlayer},
    };
    return table;
}

// Compiles a .ts text into a .qm file in `dir`; returns its path or an empty text.
QString compileCatalogue(const QTemporaryDir &dir, const QByteArray &ts)
{
    const QString tsPath = dir.filePath(QStringLiteral("small.ts"));
    const QString qmPath = dir.filePath(QStringLiteral("small.qm"));
    QFile file(tsPath);
    // A short write counts as failure too, because lrelease would otherwise compile a truncated
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(ts) != ts.size())
        return QString();
    // Closing flushes the text to disk before another process reads it.
    file.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral(VELMORA_LRELEASE),
        {QStringLiteral("-silent"), tsPath, QStringLiteral("-qm"), qmPath});
    if (!lrelease.waitForFinished(60000) || lrelease.exitCode() != 0)
        return QString();
    return qmPath;
}

// Removes an installed translator when the test ends, whatever the outcome.
struct InstalledTranslator {
    // Owned by this guard. Code that deletes the translator earlier has to set the pointer to
    // null, or it is deleted twice.
    CatalogueTranslator *translator = nullptr;
    ~InstalledTranslator()
    {
        // Null is a normal case: nothing was installed, so there is nothing to remove.
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

} // namespace

class CatalogueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyEntryIsFinishedAndOnce()
    {
        // The loop below would find no fault in an empty list, so a minimum size proves that there
        // was something to check.
        QVERIFY2(catalogue().size() > 400, "i18n/vlplayer_de.ts did not read");
        QStringList faults;
        QSet<QString> seen;
        for (const TsMessage &m : catalogue()) {
            if (m.context != QLatin1String(CatalogueTranslator::kCatalogueContext))
                faults << QStringLiteral("in context %1: %2").arg(m.context, m.source);
            if (!m.type.isEmpty())
                faults << QStringLiteral("%1: %2").arg(m.type, m.source);
            if (m.translation.trimmed().isEmpty())
                faults << QStringLiteral("empty: %1").arg(m.source);
            // A translation equal to its key would show the raw key to the user although the entry
            // counts as finished.
            if (m.translation == m.source)
                faults << QStringLiteral("equal to its source: %1").arg(m.source);
            if (!m.source.contains(kMark))
                faults << QStringLiteral("not a key: %1").arg(m.source);
            // Compared by source alone, because the lookups by source in the other tests can hold
            // only one translation for it.
            if (seen.contains(m.source))
                faults << QStringLiteral("twice: %1").arg(m.source);
            seen.insert(m.source);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(listed(faults)));
    }

    // Code and catalogue never drift apart: what the code shows has a German entry, and an
    // entry no code uses yet is listed as awaiting code, and only then.
    void codeAndCatalogueAgree()
    {
        QString error;
        const QSet<QString> code = codeSources(&error);
        // Checked before the same variable goes to readAwaiting(), which writes to it only on
        // failure and would leave an old message standing.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(!code.isEmpty(), "lupdate found no translated text in the sources");
        const QStringList awaitingList = readAwaiting(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QSet<QString> inCatalogue;
        for (const TsMessage &m : catalogue())
            inCatalogue.insert(m.source);
        // The set answers the lookups; the list is kept beside it because a set would hide an
        // entry listed twice.
        const QSet<QString> awaiting(awaitingList.cbegin(), awaitingList.cend());

        // A text in code and catalogue passes, and so does one in catalogue and awaiting list. A
        // text in all three lands in listedButUsed; one in the catalogue alone lands in unlisted.
        QStringList missing, unlisted, listedButUsed, listedUnknown, listedTwice;
        for (const QString &s : code) {
            if (!inCatalogue.contains(s))
                missing << s;
            if (awaiting.contains(s))
                listedButUsed << s;
        }
        for (const QString &s : inCatalogue) {
            if (!code.contains(s) && !awaiting.contains(s))
                unlisted << s;
        }
        QSet<QString> seen;
        for (const QString &s : awaitingList) {
            if (!inCatalogue.contains(s))
                listedUnknown << s;
            if (seen.contains(s))
                listedTwice << s;
            seen.insert(s);
        }

        QString report;
        // Groups without texts add nothing, so an empty report means that both sides agree.
        const auto add = [&report](const QString &what, const QStringList &texts) {
            if (!texts.isEmpty())
                report += QStringLiteral("\n  %1:%2").arg(what, listed(texts));
        };
        add(QStringLiteral("used by code, missing from i18n/vlplayer_de.ts"), missing);
        add(QStringLiteral("used by code, still listed in keys-awaiting-code.txt"), listedButUsed);
        add(QStringLiteral("used by no code and not listed as awaiting code"), unlisted);
        add(QStringLiteral("listed as awaiting code but not in the catalogue"), listedUnknown);
        add(QStringLiteral("listed twice as awaiting code"), listedTwice);
        if (!report.isEmpty())
            report += QStringLiteral("\n  (i18n/update-awaiting.py rewrites the awaiting list from "
                                     "the code)");
        QVERIFY2(report.isEmpty(), qPrintable(report));
    }

    // A key the code holds in a table of its own (a menu's entries, a filter's headings) is a
    // shown text like any other: lupdate must see it, so that the check above covers it.
    void everyKeyInTheCodeIsChecked()
    {
        QString error;
        const QSet<QString> code = codeSources(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Matches a literal that consists of a key alone, such as "TEXT_BTN_PLAY" with its quotes.
        // Literals with other text around the key do not match.
        static const QRegularExpression literalKey(QStringLiteral("\"(TE?XT_[A-Z0-9_]+)\""));
        QStringList unseen;
        for (const QString &folder : codeFolders()) {
            QDirIterator it(sourcePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                auto match = literalKey.globalMatch(text);
                while (match.hasNext()) {
                    const QString key = match.next().captured(1);
                    // The file name goes into the message, so the same key missing from two files
                    // is reported for both.
                    if (!code.contains(key))
                        unseen << QStringLiteral("%1 in %2")
                                      .arg(key,
                                          QDir(sourcePath(QString()))
                                              .relativeFilePath(file.fileName()));
                }
            }
        }
        // A key used several times in one file gives the same message each time; one is enough.
        unseen.removeDuplicates();
        for (const QString &key : std::as_const(unseen))
            qWarning("not seen by lupdate: %s", qPrintable(key));
        QVERIFY2(unseen.isEmpty(), qPrintable(listed(unseen)));
    }

    void placeholdersAsTheCodeFillsThem_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        for (const auto &row : filledTexts()) {
            // The line break in some sources becomes a space so that the row's name stays on one
            // line; the row itself keeps the real source.
            QTest::newRow(
                qPrintable(QString(row.first).replace(QLatin1Char('\n'), QLatin1Char(' '))))
                << row.first << row.second.split(QLatin1Char(' '));
        }
    }

    void placeholdersAsTheCodeFillsThem()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        const QHash<QString, QString> german = germanBySource();
        // Without this check a missing entry would look like a translation that lost its
        // placeholders.
        QVERIFY2(german.contains(source), qPrintable(QStringLiteral("no entry for ") + source));
        QCOMPARE(placeholdersOf(german.value(source)), expected);
    }

    // An unfilled "%1" or "##player##" would show to the user.
    void noOtherTextHoldsAPlaceholder()
    {
        // The complement of the test above: an entry is either in the table, with its exact
        // placeholders, or must hold none.
        QSet<QString> filled;
        for (const auto &row : filledTexts())
            filled.insert(row.first);
        QStringList faults;
        for (const TsMessage &m : catalogue()) {
            if (!filled.contains(m.source) && !placeholdersOf(m.translation).isEmpty())
                faults << m.source;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(listed(faults)));
    }

    void noGermanTextShowsAKey()
    {
        QStringList faults;
        for (const TsMessage &m : catalogue()) {
            // Catches a key inside a longer translation, which the comparison for equality in
            // everyEntryIsFinishedAndOnce() lets through.
            if (m.translation.contains(kMark))
                faults << m.source;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(listed(faults)));
    }

    // Rich texts are well-formed and link only to the service's own web pages.
    void richTextsParseAndLinkToTheService()
    {
        // load() answers an error text, so the empty text means success. The configuration
        // supplies the host that links are compared with.
        QCOMPARE(AppConfig::instance().load(sourcePath(QStringLiteral("resources/velmora.ini"))),
            QString());
        const QString host = AppConfig::instance().serviceHost();
        QVERIFY(!host.isEmpty());
        // The two counters keep the test from passing because no rich text or no link was found.
        int richTexts = 0;
        int links = 0;
        QStringList faults;
        for (const TsMessage &m : catalogue()) {
            if (!m.translation.contains(QLatin1Char('<')))
                continue;
            ++richTexts;
            // A label shows the text as rich text (and its links as links) only when Qt
            // recognises it as such.
            if (!Qt::mightBeRichText(m.translation))
                faults << QStringLiteral("%1 reads as plain text").arg(m.source);
            // XML allows a single root element, so the wrapper admits texts with several elements
            // or with words around them. It is parsed as XML: an unclosed line break or a named
            // HTML entity such as nbsp counts as a fault.
            QXmlStreamReader xml(
                QStringLiteral("<div>") + m.translation + QStringLiteral("</div>"));
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != QLatin1String("a"))
                    continue;
                ++links;
                // Strict mode makes a malformed address invalid instead of repairing it. A link
                // without an address gives an empty URL, which is invalid as well.
                const QUrl url(
                    xml.attributes().value(QLatin1String("href")).toString(), QUrl::StrictMode);
                const bool web =
                    url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
                // The host must match exactly, so a link to a subdomain is also reported.
                if (!url.isValid() || !web || url.host() != host)
                    faults << QStringLiteral("%1 links to %2").arg(m.source, url.toString());
            }
            if (xml.hasError())
                faults << QStringLiteral("%1: %2").arg(m.source, xml.errorString());
        }
        QVERIFY(richTexts > 0);
        QVERIFY(links > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(listed(faults)));
    }

    // The compiled catalogue in the data folder answers callers in any class's context.
    void installedCatalogueTranslates_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("argument"); // -1: none
        QTest::newRow("genre of a broadcast") << "cSendung"
                                              << "TEXT_GENRE_UNBEKANNT" << -1;
        QTest::newRow("play button") << "PlayerView"
                                     << "TEXT_BTN_PLAY" << -1;
        QTest::newRow("result count") << "PlayerExtraScreen"
                                      << "%1 TEXT_FILTER_RESULTS_STATION" << 3;
        // The spaces belong to the source text; a lookup without them would ask for a different
        // key.
        QTest::newRow("framed tooltip") << "ChannelHoverWidget"
                                        << "  TEXT_OPTIONS_TOOL_FAVADD  " << -1;
        QTest::newRow("catalogue's own context")
            << CatalogueTranslator::kCatalogueContext << "TEXT_POPUP_JA" << -1;
    }

    void installedCatalogueTranslates()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(int, argument);
        const QString path = CatalogueTranslator::cataloguePath();
        QCOMPARE(path, AppConfig::dataDir() + QStringLiteral("/i18n/vlplayer_de.qm"));
        InstalledTranslator installed {CatalogueTranslator::installCatalogue(path)};
        QVERIFY2(installed.translator, qPrintable(QStringLiteral("not loaded: ") + path));

        // The expected text comes from the .ts file and the shown one from the compiled file, so a
        // compiled catalogue that is out of date fails here.
        const QString expected = germanBySource().value(source);
        // An absent entry gives an empty text, which must not become the expected value.
        QVERIFY(!expected.isEmpty());
        QString shown =
            QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData());
        QCOMPARE(shown, expected);
        // With 3 for the station count, the filled text must contain "3" and no percent sign; a
        // leftover sign would mean an unfilled placeholder.
        if (argument >= 0) {
            shown = shown.arg(argument);
            QVERIFY2(shown.contains(QString::number(argument)), qPrintable(shown));
            QVERIFY(!shown.contains(QLatin1Char('%')));
        }
        QVERIFY(!shown.contains(kMark));
    }

    // On a system in another language, the program's German texts come with German day and
    // month names; without the catalogue the system's locale stays.
    void interfaceLanguageSetsTheLocale_data()
    {
        QTest::addColumn<bool>("withCatalogue");
        QTest::addColumn<QString>("december");
        QTest::addColumn<QString>("lookIn");
        QTest::newRow("catalogue") << true << "Dezember"
                                   << "Suchen in:";
        QTest::newRow("no catalogue") << false << "December"
                                      << "Look in:";
    }
    void interfaceLanguageSetsTheLocale()
    {
        QFETCH(bool, withCatalogue);
        QFETCH(QString, december);
        QFETCH(QString, lookIn);
        // A default-constructed locale is a copy of the current default, kept here so that it can
        // be restored.
        const QLocale before;
        // Stands in for a system in US English, so that German names can come only from the
        // installed language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString path = withCatalogue ? CatalogueTranslator::cataloguePath()
                                           : QStringLiteral("/nonexistent/vlplayer_de.qm");
        InstalledTranslator installed {CatalogueTranslator::installInterfaceLanguage(path)};
        const QString month = QLocale().monthName(12);
        // A weekday two days ahead, as the broadcast lists name it.
        const QString day = BroadcastAbstractFilterModel::dayName(2);
        const QString expectedDay =
            (withCatalogue ? QLocale(QLocale::German) : QLocale(QLocale::English))
                .dayName(QDate::currentDate().addDays(2).dayOfWeek(), QLocale::ShortFormat);
        // Qt's own folder chooser speaks the program's language.
        const QString qtText = QCoreApplication::translate("QFileDialog", "Look in:");
        // The results are gathered and the default locale is restored before the first comparison.
        // A failing comparison returns at once and would leave the changed locale to the tests
        // that follow.
        const bool loaded = installed.translator;
        delete installed.translator;
        // Deleted early to see whether Qt's texts disappear with it; the null keeps the guard from
        // deleting it again.
        installed.translator = nullptr;
        const QString qtTextAfter = QCoreApplication::translate("QFileDialog", "Look in:");
        QLocale::setDefault(before);
        QCOMPARE(loaded, withCatalogue);
        QCOMPARE(month, december);
        // Only the beginning is compared, so the name may be followed by more text.
        QVERIFY2(day.startsWith(expectedDay), qPrintable(day + " / " + expectedDay));
        QCOMPARE(qtText, lookIn);
        // Qt's texts went with the catalogue.
        QCOMPARE(qtTextAfter, QStringLiteral("Look in:"));
    }

    // The caller's own context wins over the catalogue's; the catalogue's is the fall-back.
    void callersContextComesFirst()
    {
        QTemporaryDir dir;
        // Both contexts translate the same key differently, so the answer shows which of them was
        // used.
        const QString qm = compileCatalogue(dir,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
            "<TS version=\"2.1\" language=\"de_DE\">\n"
            "<context><name>cSendung</name><message><source>TEXT_A</source>"
            "<translation>eigener Text</translation></message></context>\n"
            "<context><name>velmora</name><message><source>TEXT_A</source>"
            "<translation>Katalogtext</translation></message></context>\n"
            "</TS>\n");
        QVERIFY(!qm.isEmpty());
        InstalledTranslator installed {CatalogueTranslator::installCatalogue(qm)};
        QVERIFY(installed.translator);
        // cSendung has its own entry and gets it; cPodcast has none and gets the catalogue's text.
        // TEXT_B is in neither context, so the key itself comes back.
        QCOMPARE(QCoreApplication::translate("cSendung", "TEXT_A"), QStringLiteral("eigener Text"));
        QCOMPARE(QCoreApplication::translate("cPodcast", "TEXT_A"), QStringLiteral("Katalogtext"));
        QCOMPARE(QCoreApplication::translate("cPodcast", "TEXT_B"), QStringLiteral("TEXT_B"));
    }

    void unreadableCatalogueInstallsNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not a catalogue") << QByteArray("TEXT_GENRE_UNBEKANNT=Genre unbekannt\n");
    }

    void unreadableCatalogueInstallsNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vlplayer_de.qm"));
        // isNull() tells the row without a file from the row whose file has no content; isEmpty()
        // would treat them alike.
        if (!content.isNull()) {
            // The file object ends with this block, which closes and flushes it before the
            // catalogue is loaded.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), qint64(content.size()));
        }
        InstalledTranslator installed {CatalogueTranslator::installCatalogue(path)};
        QVERIFY(!installed.translator);
        // The key coming back unchanged also shows that no catalogue from an earlier test is still
        // installed.
        QCOMPARE(QCoreApplication::translate("cSendung", "TEXT_GENRE_UNBEKANNT"),
            QStringLiteral("TEXT_GENRE_UNBEKANNT"));
    }
};

VELMORA_TEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
