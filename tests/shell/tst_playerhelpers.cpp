/*
 * These tests pin what PlayerHelpers does with folder paths, date texts, HTML titles, file names
 * and encoded text. Many of them are table driven: a slot ending in _data fills rows, and the slot
 * of the same name runs once per row and compares the result. The folder tests work on the real
 * file system below a test home, and some hand PlayerHelpers an in-memory settings store first.
 * That store is state shared with PlayerHelpers, so cleanup() takes it away again between tests.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "core/PlayerHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <memory>

using velmora::test::TestDataDir;
using velmora::test::TestIniValues;

namespace
{

// A settings store double: records every write.
struct FakeSettings {
    // A key that was never inserted reads back as a null string, which is how a setting that is
    // not configured looks to PlayerHelpers.
    QMap<QString, QString> values;
    // Keys in the order of writing, repeats included, so a test can tell one write from two and
    // see that none happened.
    QStringList writes;

    // The callbacks hold a pointer to this object. It must stay alive as long as PlayerHelpers may
    // call them, so no getPath() call belongs between the end of a test body and cleanup().
    void install()
    {
        PlayerHelpers::setSettingsAccess([this](const QString &key) { return values.value(key); },
            [this](const QString &key, const QString &value) {
                values.insert(key, value);
                writes.append(key);
            });
    }
};

// Has no slash at the end; callers append their own part with a leading one.
QString organisation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/velmora GmbH");
}

} // namespace

// Qt Test finds the private slots through the meta-object, so a new test needs only a slot here.
// Because Q_OBJECT stands in a .cpp file, the generated .moc has to be included at the end.
class PlayerHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, also when a comparison failed and
    // returned early, so callbacks into a destroyed FakeSettings do not reach the next test.
    void cleanup() { PlayerHelpers::clearSettingsAccess(); }

    void userDataFolderIsNamedByThePlayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Radio") << QStringLiteral("Radio")
                               << organisation() + QStringLiteral("/Radio/");
        // The empty name still takes its place between two slashes, so the expected path ends in
        // "//" rather than being folded.
        QTest::newRow("empty name") << QString() << organisation() + QStringLiteral("//");
    }

    void userDataFolderIsNamedByThePlayer()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Checked before getPath(), which creates folders: if the data location were outside the
        // test home, the test would stop before touching it.
        QVERIFY(organisation().startsWith(velmora::test::TestHome::current()->path()));
        const QString path = PlayerHelpers::getPath(PlayerHelpers::UserDataPath, name);
        QCOMPARE(path, expected);
        // Nothing in the test made this folder, so its existence shows that getPath() creates what
        // it returns.
        QVERIFY(QFileInfo(path).isDir());
    }

    void userDataFolderDefaultsToTheIniName()
    {
        TestIniValues values;
        values.playerName = QStringLiteral("Test-Player");
        TestDataDir data(values);
        // An empty text from load() is required first, because the calls below pass no name and
        // expect the one from the ini values.
        QCOMPARE(AppConfig::instance().load(), QString());
        // Plain numbers instead of enumerators tie the test to the numeric values, so renumbering
        // the kinds would fail here.
        QCOMPARE(PlayerHelpers::getPath(0), organisation() + QStringLiteral("/Test-Player/"));
        QCOMPARE(PlayerHelpers::getPath(3), organisation() + QStringLiteral("/Test-Player/skins/"));
    }

    void skinFolderLiesInTheUserDataFolder()
    {
        const QString path =
            PlayerHelpers::getPath(PlayerHelpers::SkinPath, QStringLiteral("Radio"));
        // "skins/" needs no leading slash, since the user data path already ends in one.
        QCOMPARE(path,
            PlayerHelpers::getPath(PlayerHelpers::UserDataPath, QStringLiteral("Radio")) +
                QStringLiteral("skins/"));
        QVERIFY(QFileInfo(path).isDir());
    }

    void dataFolderIsTheInstalledOne()
    {
        // Must outlive both getPath() calls, as its folder is the one they are expected to return.
        TestDataDir data;
        QCOMPARE(PlayerHelpers::getPath(PlayerHelpers::DataPath),
            QDir(data.path()).absolutePath() + QLatin1Char('/'));
        // Finding the ini file shows that kind 4 leads to the populated data folder and not just
        // to one that exists.
        QVERIFY(QFileInfo::exists(PlayerHelpers::getPath(4) + QStringLiteral("velmora.ini")));
    }

    void unknownKindGivesTheOrganisationFolder()
    {
        // 7 and -1 lie on both sides of the kinds 0 to 4 used elsewhere. The result carries
        // neither the name nor a closing slash, unlike the paths of the known kinds.
        QCOMPARE(PlayerHelpers::getPath(7, QStringLiteral("Radio")), organisation());
        QCOMPARE(PlayerHelpers::getPath(-1, QStringLiteral("Radio")), organisation());
    }

    void configuredFolders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("written");
        // Configured folders get created as well, so the rows that name one of their own put it
        // below the test home.
        const QString base = velmora::test::TestHome::current()->path();
        const QString podcasts = organisation() + QStringLiteral("/Podcasts/");
        const QString recordings = organisation() + QStringLiteral("/Aufnahmen/");
        const QString rk = QStringLiteral("AUFNAHME_ORDNER");
        const QString pk = QStringLiteral("PODCAST_ORDNER");
        // In "written", true means the default was used and must be stored back under the key;
        // false means the configured value was used and must stay as it is.
        QTest::newRow("recordings unset") << 2 << rk << QString() << recordings << true;
        // A single character counts as not configured, so "/" gives way to the default. The row
        // with "//" is two characters long and is accepted, which puts the limit between one and
        // two.
        QTest::newRow("recordings one character")
            << 2 << rk << QStringLiteral("/") << recordings << true;
        QTest::newRow("recordings doubled separators") << 2 << rk << base + QStringLiteral("/rec//")
                                                       << base + QStringLiteral("/rec/") << false;
        // "." disappears and "b/.." cancels out, so /a/./b/../rec becomes /a/rec, and then the
        // closing slash is added.
        QTest::newRow("recordings dots folded") << 2 << rk << base + QStringLiteral("/a/./b/../rec")
                                                << base + QStringLiteral("/a/rec/") << false;
        // Cleaning leaves "/", which already ends in a slash; adding another without looking would
        // give "//".
        QTest::newRow("recordings two separators")
            << 2 << rk << QStringLiteral("//") << QStringLiteral("/") << false;
        QTest::newRow("podcasts unset") << 1 << pk << QString() << podcasts << true;
        QTest::newRow("podcasts set") << 1 << pk << base + QStringLiteral("/pods")
                                      << base + QStringLiteral("/pods/") << false;
    }

    void configuredFolders()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(bool, written);
        FakeSettings settings;
        // A null value leaves the key out altogether, so the unset rows test a missing entry and
        // not an empty one.
        if (!stored.isNull())
            settings.values.insert(key, stored);
        settings.install();

        const QString path = PlayerHelpers::getPath(kind, QStringLiteral("Radio"));
        QCOMPARE(path, expected);
        QVERIFY(QFileInfo(path).isDir());
        // Exactly one write is expected for a default and none otherwise.
        QCOMPARE(settings.writes, written ? QStringList {key} : QStringList());
        // A configured value keeps its raw spelling: "/rec//" is returned as "/rec/", but the
        // store still holds "/rec//".
        QCOMPARE(settings.values.value(key), written ? expected : stored);
    }

    // No store is installed here, so this relies on cleanup() having removed that of an earlier
    // test. The defaults must come back without anything to read from or write to.
    void configuredFoldersWithoutSettingsUseTheDefault()
    {
        QCOMPARE(PlayerHelpers::getPath(1, QStringLiteral("Radio")),
            organisation() + QStringLiteral("/Podcasts/"));
        QCOMPARE(PlayerHelpers::getPath(2, QStringLiteral("Radio")),
            organisation() + QStringLiteral("/Aufnahmen/"));
    }

    void unusableFolderIsReturnedAllTheSame()
    {
        // A regular file where a parent folder should be: creation fails, the path still comes.
        const QString base = velmora::test::TestHome::current()->path();
        // Opening for writing creates the file, and no folder can be made below a regular file.
        QFile blocker(base + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FakeSettings settings;
        settings.values.insert(
            QStringLiteral("AUFNAHME_ORDNER"), base + QStringLiteral("/blocker/rec"));
        settings.install();
        // The configured path is expected, not the default, so callers cannot take a returned path
        // as proof that the folder exists.
        QCOMPARE(PlayerHelpers::getPath(2, QStringLiteral("Radio")),
            base + QStringLiteral("/blocker/rec/"));
        QVERIFY(settings.writes.isEmpty());
    }

    void dateTextRoundTrips()
    {
        const QDateTime when(QDate(2014, 3, 9), QTime(20, 5, 0));
        // The text carries no zone or offset. The value was built in local time, so reading the
        // text back must assume local time too, or the comparison below would fail wherever local
        // time differs from UTC.
        QCOMPARE(PlayerHelpers::getStringTime(when), QStringLiteral("2014-03-09T20:05:00"));
        QCOMPARE(PlayerHelpers::getQDateTime(QStringLiteral("2014-03-09T20:05:00")), when);
        // Failure travels both ways without an error: unreadable text gives an invalid date, and
        // an invalid date gives an empty text.
        QVERIFY(!PlayerHelpers::getQDateTime(QString()).isValid());
        QVERIFY(!PlayerHelpers::getQDateTime(QStringLiteral("gestern")).isValid());
        QCOMPARE(PlayerHelpers::getStringTime(QDateTime()), QString());
    }

    void displayFormats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("detailTime");
        QTest::addColumn<QString>("time");
        QTest::newRow("evening") << QStringLiteral("2014-03-09T20:05:00")
                                 << QStringLiteral("09.03.2014") << QStringLiteral("20:05")
                                 << QStringLiteral("20:05 Uhr");
        // The 59 seconds are cut off, not rounded: 00:00:59 shows as 00:00 and not 00:01.
        QTest::newRow("midnight") << QStringLiteral("2020-12-31T00:00:59")
                                  << QStringLiteral("31.12.2020") << QStringLiteral("00:00")
                                  << QStringLiteral("00:00 Uhr");
        QTest::newRow("empty") << QString() << QString() << QString() << QString();
        // Month 13, day 45 and hour 99 do not exist. The result is empty throughout, so " Uhr"
        // must not be appended to a missing time.
        QTest::newRow("unreadable")
            << QStringLiteral("2014-13-45T99:00:00") << QString() << QString() << QString();
    }

    void displayFormats()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, detailTime);
        QFETCH(QString, time);
        QCOMPARE(PlayerHelpers::prepareDate(text), date);
        QCOMPARE(PlayerHelpers::prepareDetailTime(text), detailTime);
        QCOMPARE(PlayerHelpers::prepareTime(text), time);
    }

    void unicodeToString_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("named") << QStringLiteral("Rock &amp; Pop") << QStringLiteral("Rock & Pop");
        QTest::newRow("decimal") << QStringLiteral("&#228;") << QStringLiteral(u"\u00e4");
        // The two blanks collapse into one, while the tags vanish without leaving a blank behind.
        QTest::newRow("tags and blanks") << QStringLiteral("a  <b>b</b>") << QStringLiteral("a b");
        QTest::newRow("hex") << QStringLiteral("&#xE4;&#X00DF;") << QStringLiteral(u"\u00e4\u00df");
        // No-break spaces turn into ordinary blanks but do not collapse, so two of them stay two.
        // Converting them before the collapsing step would leave only one.
        QTest::newRow("no-break space")
            << QStringLiteral("a&nbsp;&nbsp;b") << QStringLiteral("a  b");
        QTest::newRow("literal no-break space")
            << QStringLiteral(u"a\u00a0b") << QStringLiteral("a b");
        QTest::newRow("umlaut names") << QStringLiteral("M&uuml;ller &amp; S&ouml;hne")
                                      << QStringLiteral(u"M\u00fcller & S\u00f6hne");
        QTest::newRow("beyond Latin-1")
            << QStringLiteral("&euro; &hellip; &mdash;") << QStringLiteral(u"\u20ac \u2026 \u2014");
        QTest::newRow("apostrophe")
            << QStringLiteral("it&apos;s &#39;x&#39;") << QStringLiteral("it's 'x'");
        QTest::newRow("astral numeric")
            << QStringLiteral("&#x1F600;") << QStringLiteral(u"\U0001F600");
        // References must be decoded after tags are recognised. The other way round, &lt;b&gt;
        // would turn into a tag and be removed.
        QTest::newRow("escaped markup stays text")
            << QStringLiteral("&lt;b&gt;x&lt;/b&gt;") << QStringLiteral("<b>x</b>");
        QTest::newRow("legacy without semicolon")
            << QStringLiteral("AT&amp T &copy2014") << QStringLiteral(u"AT& T \u00a92014");
        QTest::newRow("unknown name stays")
            << QStringLiteral("a &bogus; b &") << QStringLiteral("a &bogus; b &");
        QTest::newRow("bare hash stays")
            << QStringLiteral("&#; &#x;") << QStringLiteral("&#; &#x;");
        // HTML reads numeric references from 128 to 159 as windows-1252: 150 is the en dash U+2013
        // and 128 the euro sign U+20AC.
        QTest::newRow("windows-1252 range")
            << QStringLiteral("&#150;&#128;") << QStringLiteral(u"\u2013\u20ac");
        // Three cases give U+FFFD: zero, hex 110000, which is one above the highest code point
        // 10FFFF, and a 20-digit number that does not fit into 64 bits, so the parser must cope
        // with overflow.
        QTest::newRow("nul and out of range")
            << QStringLiteral("a&#0;b&#x110000;c&#99999999999999999999;")
            << QStringLiteral(u"a\ufffdb\ufffdc\ufffd");
        QTest::newRow("surrogate reference")
            << QStringLiteral("&#xD800;") << QStringLiteral(u"\ufffd");
        // Line feed, blank and literal blank count as one run of three and leave one blank, so
        // these references take part in collapsing, unlike &nbsp;.
        QTest::newRow("numeric white space collapses")
            << QStringLiteral("a&#10;&#32; b") << QStringLiteral("a b");
        QTest::newRow("leading and trailing blanks")
            << QStringLiteral("  \n\tTitel \r\n ") << QStringLiteral("Titel");
        QTest::newRow("line break")
            << QStringLiteral("eins<br>zwei<BR/>drei") << QStringLiteral("eins\nzwei\ndrei");
        // The end of one paragraph, the blank and the start of the next yield a single line break,
        // with none at the outer edges.
        QTest::newRow("paragraphs")
            << QStringLiteral("<p>eins</p> <p>zwei</p>") << QStringLiteral("eins\nzwei");
        QTest::newRow("script and style dropped")
            << QStringLiteral("<script>alert('x')</script>A<style>p{}</style>B")
            << QStringLiteral("AB");
        // The ">" of the inner tag must not end the comment; only "-->" does.
        QTest::newRow("comment dropped")
            << QStringLiteral("a<!-- <b>x</b> -->b") << QStringLiteral("ab");
        QTest::newRow("attribute with bracket")
            << QStringLiteral("<a href=\"x>y\" title='q'>link</a>") << QStringLiteral("link");
        // The apostrophe is inside an unquoted value and opens no quotation. Otherwise the tag
        // would run on past ">" and swallow the rest.
        QTest::newRow("stray apostrophe in tag")
            << QStringLiteral("<b class=x'y>t</b> rest") << QStringLiteral("t rest");
        // A "<" followed by a blank starts no tag, so the text up to ">" survives.
        QTest::newRow("lone angle bracket")
            << QStringLiteral("1 < 2 > 0") << QStringLiteral("1 < 2 > 0");
        QTest::newRow("unclosed tag") << QStringLiteral("Titel<b") << QStringLiteral("Titel");
        QTest::newRow("unclosed comment")
            << QStringLiteral("Titel<!-- rest") << QStringLiteral("Titel");
        QTest::newRow("control characters")
            << QStringLiteral(u"a\u0001b&#7;c") << QStringLiteral("abc");
        QTest::newRow("empty") << QString() << QString();
    }

    void unicodeToString()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(PlayerHelpers::unicodeToString(html), plain);
    }

    void unicodeToStringRunsOnAnyThread()
    {
        const QString html = QStringLiteral("<b>Rock</b> &amp; Pop&nbsp;&#228;");
        const QString expected = QStringLiteral(u"Rock & Pop \u00e4");
        // Workers only count mismatches; the verdict is given on the test's own thread after they
        // finish. Several may count at once, hence the atomic.
        std::atomic<int> wrong {0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            // The lambda refers to the locals above, which must outlive the thread. create() does
            // not run it; start() does.
            threads.emplace_back(QThread::create([&] {
                for (int i = 0; i < 2000; ++i) {
                    if (PlayerHelpers::unicodeToString(html) != expected)
                        ++wrong;
                }
            }));
            threads.back()->start();
        }
        // wait() returns false after 30 seconds, so a hang becomes a failure. The counter is read
        // only once the threads have ended.
        for (auto &thread : threads)
            QVERIFY(thread->wait(30000));
        QCOMPARE(wrong.load(), 0);
    }

    void canonicalFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // The outer blanks are trimmed, then blank, "&" and blank become one underscore apiece.
        // Inner runs are kept, hence three in a row.
        QTest::newRow("umlauts and blanks") << QStringLiteral(u"  M\u00fcller & S\u00f6hne  ")
                                            << QStringLiteral("Mueller___Soehne");
        QTest::newRow("sharp s") << QStringLiteral(u"Stra\u00dfe") << QStringLiteral("Strasse");
        QTest::newRow("capital umlauts")
            << QStringLiteral(u"\u00c4\u00d6\u00dc") << QStringLiteral("AeOeUe");
        QTest::newRow("outer underscores") << QStringLiteral("__Abc__") << QStringLiteral("Abc");
        // "---" becomes "___", stripping the outer underscores leaves nothing, and a lone "_"
        // stands in so that the name is never empty.
        QTest::newRow("only dashes") << QStringLiteral("---") << QStringLiteral("_");
        QTest::newRow("empty") << QString() << QStringLiteral("_");
        QTest::newRow("accented") << QStringLiteral(u"\u00e9") << QStringLiteral("_");
        // The base letter and the mark are not combined first: "u" stays and the mark becomes "_".
        // Composing them would give "uex".
        QTest::newRow("combining diaeresis")
            << QStringLiteral(u"u\u0308x") << QStringLiteral("u_x");
        QTest::newRow("path") << QStringLiteral("../../etc/passwd") << QStringLiteral("etc_passwd");
        QTest::newRow("dots") << QStringLiteral("..") << QStringLiteral("_");
        QTest::newRow("separators and controls")
            << QStringLiteral("a/b\\c\nd\te\u0001f") << QStringLiteral("a_b_c_d_e_f");
        // The emoji takes two UTF-16 units, so replacing unit by unit would give two underscores.
        QTest::newRow("one underscore per emoji")
            << QStringLiteral(u"a\U0001F600b") << QStringLiteral("a_b");
        // The cut comes after the replacement: 150 letters plus 25 times "ae" make 200, and the
        // last five umlauts are dropped. Cutting the 180-character title first would let 210
        // characters through.
        QTest::newRow("ends at the cut")
            << QString(150, QLatin1Char('a')) + QStringLiteral(u"\u00e4").repeated(30)
            << QString(150, QLatin1Char('a')) + QStringLiteral("ae").repeated(25);
        // The blank becomes character 200 and is the last one kept. Stripping has to follow the
        // cut, leaving 199.
        QTest::newRow("no underscore at the cut") << QString(199, QLatin1Char('x')) +
                QStringLiteral(" tail") << QString(199, QLatin1Char('x'));
    }

    void canonicalFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(PlayerHelpers::makeCanonicalFileName(title), name);
    }

    void canonicalFileNameIsAlwaysSafe_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("long umlauts") << QStringLiteral(u"\u00fc").repeated(500);
        QTest::newRow("long mixed")
            << QStringLiteral(u"Sendung \u00fcber / die Stra\u00dfe: ").repeated(40);
        // The literal's length is known at compile time, so the NUL and the characters after it
        // are part of the title.
        QTest::newRow("hostile") << QStringLiteral("../..//\0x/.").repeated(10);
        QTest::newRow("blanks only") << QStringLiteral("   \t ");
        QTest::newRow("astral") << QStringLiteral(u"\U0001F3B5").repeated(300);
    }

    void canonicalFileNameIsAlwaysSafe()
    {
        QFETCH(QString, title);
        const QString name = PlayerHelpers::makeCanonicalFileName(title);
        // The "+" also refuses an empty name, which matters for the rows made of blanks or emoji
        // only.
        static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+$"));
        QVERIFY2(safe.match(name).hasMatch(), qPrintable(name));
        // Measured in UTF-8 bytes, not in characters, to match the unit of the limit.
        QVERIFY(name.toUtf8().size() <= PlayerHelpers::MaxFileNameBytes);
        QVERIFY(!name.contains(QLatin1String("..")));
    }

    void urlDecode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        // %2B first becomes "+", and then plus signs become blanks, so an encoded plus is lost
        // too: three blanks remain between the words.
        QTest::newRow("plus and encoded plus")
            << QStringLiteral("Rock%20%2B%20Pop") << QStringLiteral("Rock   Pop");
        // The cut at the first semicolon comes after decoding, so %3B ends the text just as a
        // plain one does.
        QTest::newRow("cut at semicolon") << QStringLiteral("a%3Bb") << QStringLiteral("a");
        QTest::newRow("plain semicolon") << QStringLiteral("a;b;c") << QStringLiteral("a");
        // A refused form empties the whole result instead of dropping only that character.
        QTest::newRow("refused brace") << QStringLiteral("x%7Dy") << QString();
        QTest::newRow("refused bar") << QStringLiteral("x%7Cy") << QString();
        QTest::newRow("refused backslash") << QStringLiteral("%5C") << QString();
        // Matching is case-sensitive: %7D is refused, but %7d passes through undecoded.
        QTest::newRow("lower-case refused forms pass")
            << QStringLiteral("x%7dy") << QStringLiteral("x%7dy");
        QTest::newRow("lower-case hex stays") << QStringLiteral("%3a") << QStringLiteral("%3a");
        // Only a fixed set of sequences is replaced. UTF-8 bytes such as %C3%BC and the encoded
        // percent sign stay as they are, so this is no general percent decoder.
        QTest::newRow("others stay")
            << QStringLiteral("M%C3%BCller%25") << QStringLiteral("M%C3%BCller%25");
        QTest::newRow("all replacements") << QStringLiteral("http%3A%2F%2Fh%2Fp%3Fa%3D1%40b%24")
                                          << QStringLiteral("http://h/p?a=1@b$");
        QTest::newRow("plus") << QStringLiteral("a+b") << QStringLiteral("a b");
        QTest::newRow("empty") << QString() << QString();
    }

    void urlDecode()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(PlayerHelpers::Url_Decode(text), decoded);
    }
};

VELMORA_TEST_MAIN(PlayerHelpersTest)
#include "tst_playerhelpers.moc"
