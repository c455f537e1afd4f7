/*
 * Checks how Database stores, caches and reads back settings, as plain text or enciphered in
 * sys_val, and how the two password keys go to a credential store instead. Every test starts with
 * a new file and a new in-memory credential store, made by init(). Where a value has to survive a
 * restart, a second Database on the same file stands for the next run, since it shares no cache
 * with the first. Tests of slow key rings switch on holding, which keeps answers back until
 * release(), and look at the state before and after. The helpers go round the store, so they show
 * what the table really holds.
 */
#include "TestFiles.h"
#include "TestMain.h"

#include "core/AppConfig.h"
#include "store/CBlowFish.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

#include <memory>

using velmora::test::TempDatabase;
using velmora::test::TestDataDir;

namespace
{

// The cipher worked out independently of the store: zero bytes to a multiple of 8, Blowfish ECB
// with the program key.
QByteArray rawEnciphered(const QByteArray &clear)
{
    QByteArray bytes = clear;
    // Two bytes grow to 8 and nine to 16, while 8 bytes stay as they are and an empty value stays
    // empty.
    while (bytes.size() % 8)
        bytes.append('\0');
    const QByteArray key = AppConfig::instance().cipherKey();
    // The cipher is told to take 16 bytes, so the configured key must hold at least that many. The
    // local copy keeps the pointer valid.
    CBlowFish cipher(reinterpret_cast<const unsigned char *>(key.constData()), 16);
    // data() detaches the copy, so the caller's array keeps its clear text. Input and output can
    // then be the same buffer, as ECB works on each block by itself.
    auto *data = reinterpret_cast<unsigned char *>(bytes.data());
    cipher.Encrypt(data, data, static_cast<unsigned long>(bytes.size()), CBlowFish::ECB);
    return bytes;
}

// The enciphered form of a setting: the cipher of its UTF-8, as Base64.
QString expectedEnciphered(const QString &value)
{
    // Base64 consists of ASCII characters, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(rawEnciphered(value.toUtf8()).toBase64());
}

// The rows sys_val holds for a key, as stored (NULL reads as a null QVariant).
QVariantList rows(Database &db, const QString &key)
{
    // Asks the table directly and not through GetDBSettings, so a cached value cannot hide what is
    // stored. An empty list means there is no row for the key.
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("select value from sys_val where key=?"));
    q.addBindValue(key);
    q.exec();
    QVariantList out;
    while (q.next())
        out << q.value(0);
    return out;
}

void insertRow(Database &db, const QString &key, const QVariant &value)
{
    // Adds a row without the store noticing: nothing is updated or dropped from its cache, and a
    // second call with the same key makes a second row. A failing QVERIFY here marks the test as
    // failed but returns from this helper only.
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("insert into sys_val (key,value) values(?,?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    QVERIFY(q.exec());
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDataDir>();
        QCOMPARE(AppConfig::instance().load(), QString());
    }

    void init()
    {
        // Qt Test calls init() before each test and each data row, so no row or password carries
        // over. The tests hand the credential store on as a raw pointer; as a member it outlives
        // the Database objects local to them.
        m_file = std::make_unique<TempDatabase>();
        m_credentials = std::make_unique<MemoryCredentialStore>();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("plain ascii") << "80" << false;
        QTest::newRow("plain non-ascii") << QString::fromUtf8("Größe – ☃ 日本") << false;
        QTest::newRow("plain empty") << "" << false;
        QTest::newRow("enciphered ascii") << "80" << true;
        QTest::newRow("enciphered non-ascii") << QString::fromUtf8("Müller & Söhne ♫") << true;
        // Eight bytes fill one cipher block exactly, and the ninth in the next row opens a second
        // block with seven bytes of padding. Neither may come back with padding attached.
        QTest::newRow("enciphered 8 bytes") << "12345678" << true;
        QTest::newRow("enciphered 9 bytes") << "123456789" << true;
        QTest::newRow("enciphered long")
            << QString::fromUtf8("/home/nutzer/Aufnahmen/Straße/ü").repeated(5) << true;
        // An empty value has no block to encipher, so it is a case of its own.
        QTest::newRow("enciphered empty") << "" << true;
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        QFETCH(bool, encrypted);
        {
            Database db(m_file->path(), m_credentials.get());
            QVERIFY(db.SetDBSettings(QStringLiteral("lastVolume"), value, encrypted));
            QCOMPARE(db.GetDBSettings(QStringLiteral("lastVolume"), encrypted), value);
        }
        // A new object has an empty cache: the value comes from the row.
        Database again(m_file->path(), m_credentials.get());
        QCOMPARE(again.GetDBSettings(QStringLiteral("lastVolume"), encrypted), value);
    }

    void encipheredFormIsBase64OfTheCipher_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("length");
        // Base64 writes 4 characters for every 3 bytes begun. One block of 8 bytes gives 12
        // characters and two blocks give 24; "80" is padded to one block first.
        QTest::newRow("2 bytes") << "80" << 12;
        QTest::newRow("8 bytes, no padding") << "abcdefgh" << 12;
        QTest::newRow("9 bytes") << "abcdefghi" << 24;
        QTest::newRow("16 bytes") << "abcdefghijklmnop" << 24;
        // Eight characters but nine bytes in UTF-8, so a second block is needed. Counting
        // characters would give 12.
        QTest::newRow("umlaut counts two bytes") << QString::fromUtf8("abcdefgü") << 24;
    }

    void encipheredFormIsBase64OfTheCipher()
    {
        QFETCH(QString, value);
        QFETCH(int, length);
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettings(QStringLiteral("PlayerId"), value, true));
        const QVariantList stored = rows(db, QStringLiteral("PlayerId"));
        QCOMPARE(stored.size(), 1);
        // Compares with a result worked out without the store, which a round trip alone could not
        // do: a wrong cipher that undoes itself would pass there.
        QCOMPARE(stored.first().toString(), expectedEnciphered(value));
        QCOMPARE(stored.first().toString().size(), length);
    }

    void emptyValueIsStoredAsEmptyText_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("plain") << false;
        QTest::newRow("enciphered") << true;
    }

    void emptyValueIsStoredAsEmptyText()
    {
        QFETCH(bool, encrypted);
        Database db(m_file->path(), m_credentials.get());
        // QString() is a null string, which Qt SQL would bind as NULL if it were passed on
        // unchanged.
        QVERIFY(db.SetDBSettings(QStringLiteral("EQ_BUTTON"), QString(), encrypted));
        const QVariantList stored = rows(db, QStringLiteral("EQ_BUTTON"));
        QCOMPARE(stored.size(), 1);
        // NULL also turns into an empty string, so only this check tells the two apart.
        QVERIFY(!stored.first().isNull());
        QCOMPARE(stored.first().toString(), QString());
    }

    void missingKeyReadsEmptyAndIsNotCached()
    {
        Database db(m_file->path(), m_credentials.get());
        QCOMPARE(db.GetDBSettings(QStringLiteral("neverWritten"), false), QString());
        QVERIFY(!db.GetDBSettingsBool(QStringLiteral("neverWritten")));
        // The row is added after two reads that found nothing. Had the store remembered the empty
        // answer, the next read would still be empty.
        insertRow(db, QStringLiteral("neverWritten"), QStringLiteral("later"));
        QCOMPARE(db.GetDBSettings(QStringLiteral("neverWritten"), false), QStringLiteral("later"));
    }

    void cachedValueHidesWritesOfOtherPaths()
    {
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettings(QStringLiteral("skin"), QStringLiteral("one"), false));
        QCOMPARE(db.GetDBSettings(QStringLiteral("skin"), false), QStringLiteral("one"));
        QSqlQuery q(db.connection());
        // Changes the row on the same connection but outside the store's own write path, so the
        // cached "one" stays in force.
        QVERIFY(q.exec(QStringLiteral("update sys_val set value='two' where key='skin'")));
        QCOMPARE(db.GetDBSettings(QStringLiteral("skin"), false), QStringLiteral("one"));
        // A write through the store drops the cached value.
        QVERIFY(db.SetDBSettings(QStringLiteral("skin"), QStringLiteral("three"), false));
        QCOMPARE(db.GetDBSettings(QStringLiteral("skin"), false), QStringLiteral("three"));
        // A single "three" shows that the write replaced the "two" in the existing row and did not
        // add another.
        QCOMPARE(rows(db, QStringLiteral("skin")), QVariantList {QStringLiteral("three")});
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("true is not a flag") << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("1 with blank") << QVariant(QStringLiteral("1 ")) << false;
        // An invalid QVariant means that no row is written at all, as the test checks isValid()
        // before inserting.
        QTest::newRow("missing") << QVariant() << false;
    }

    void flags()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        Database db(m_file->path(), m_credentials.get());
        if (stored.isValid())
            insertRow(db, QStringLiteral("someFlag"), stored);
        // Only the exact text "1" counts as true; nothing is trimmed and no other word is
        // accepted.
        QCOMPARE(db.GetDBSettingsBool(QStringLiteral("someFlag")), expected);
    }

    void flagsAreStoredAsOneAndZero()
    {
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy"), true));
        QCOMPARE(
            rows(db, QStringLiteral("CFG_Internet_use_proxy")), QVariantList {QStringLiteral("1")});
        // The second write has to change the row of the first, so the list holds one "0" and not a
        // "1" beside it.
        QVERIFY(db.SetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy"), false));
        QCOMPARE(
            rows(db, QStringLiteral("CFG_Internet_use_proxy")), QVariantList {QStringLiteral("0")});
    }

    void writeUpdatesEveryRowOfTheKey()
    {
        Database db(m_file->path(), m_credentials.get());
        // The table accepts the same key twice, so the store has to cope with doubled rows.
        insertRow(db, QStringLiteral("twice"), QStringLiteral("a"));
        insertRow(db, QStringLiteral("twice"), QStringLiteral("b"));
        QVERIFY(db.SetDBSettings(QStringLiteral("twice"), QStringLiteral("c"), false));
        // With both rows updated, it does not matter which one a later read meets. The extra
        // parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(rows(db, QStringLiteral("twice")),
            (QVariantList {QStringLiteral("c"), QStringLiteral("c")}));
        QCOMPARE(db.GetDBSettings(QStringLiteral("twice"), false), QStringLiteral("c"));
    }

    void oldRowsOutsideUtf8ReadAsLatin1_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("expected");
        // The byte fc is "ü" in Latin-1 but is not valid in UTF-8, which is what makes the reader
        // fall back.
        const QByteArray latin1("M\xfcller");
        QTest::newRow("plain latin-1") << latin1 << false << QString::fromUtf8("Müller");
        QTest::newRow("plain utf-8")
            << QByteArray("M\xc3\xbcller") << false << QString::fromUtf8("Müller");
        // The length 7 is given because the constructor would otherwise stop at the zero byte
        // itself, and the row would hold only "abc".
        QTest::newRow("plain up to zero byte") << QByteArray("abc\0def", 7) << false << "abc";
        // The six bytes are padded with two zeros before enciphering, so this row needs both the
        // cut at the first zero byte and the Latin-1 fallback.
        QTest::newRow("enciphered latin-1")
            << rawEnciphered(latin1).toBase64() << true << QString::fromUtf8("Müller");
    }

    void oldRowsOutsideUtf8ReadAsLatin1()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, encrypted);
        QFETCH(QString, expected);
        Database db(m_file->path(), m_credentials.get());
        insertRow(db, QStringLiteral("oldRow"), bytes);
        QCOMPARE(db.GetDBSettings(QStringLiteral("oldRow"), encrypted), expected);
    }

    void garbledEncipheredRowReadsWithoutHarm()
    {
        Database db(m_file->path(), m_credentials.get());
        insertRow(db, QStringLiteral("garbled"), QStringLiteral("not base64 at all!"));
        // Whatever comes out, it comes out without a crash, and the next write repairs the key.
        db.GetDBSettings(QStringLiteral("garbled"), true);
        QVERIFY(db.SetDBSettings(QStringLiteral("garbled"), QStringLiteral("42"), true));
        QCOMPARE(db.GetDBSettings(QStringLiteral("garbled"), true), QStringLiteral("42"));
    }

    void withoutCipherNothingEncipheredIsWritten()
    {
        Database db(m_file->path(), m_credentials.get());
        // The key pattern belongs to the class and not to this Database, so clearing it affects
        // the whole process. It is saved first to be put back below.
        const QByteArray pattern = AppConfig::instance().cipherPattern();
        CBlowFish::clearKeyPattern();
        const bool written =
            db.SetDBSettings(QStringLiteral("secretThing"), QStringLiteral("7"), true);
        const bool plainWritten =
            db.SetDBSettings(QStringLiteral("skin"), QStringLiteral("x"), false);
        // Restored before the first check, since a failing QVERIFY leaves the function at once and
        // later tests would run without a cipher.
        CBlowFish::setKeyPattern(uchar(pattern.at(0)), uchar(pattern.at(1)));
        QVERIFY(!written);
        // The refused write leaves no row at all, so the value has not slipped in as clear text
        // either. Plain settings do not depend on the cipher.
        QVERIFY(rows(db, QStringLiteral("secretThing")).isEmpty());
        QVERIFY(plainWritten);
    }

    // --- passwords -----------------------------------------------------------------------------

    void passwordLivesInTheCredentialStoreOnly()
    {
        // The euro sign lies outside Latin-1, so a narrowing conversion on the way would show.
        const QString secret = QString::fromUtf8("gehéim€ 1");
        {
            Database db(m_file->path(), m_credentials.get());
            QVERIFY(db.SetDBSettings(Database::ProxyPasswordKey, secret, true));
            QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), secret);
            QVERIFY(rows(db, Database::ProxyPasswordKey).isEmpty());
        }
        QCOMPARE(m_credentials->value(Database::ProxyPasswordKey), secret);
        Database again(m_file->path(), m_credentials.get());
        // The new object has neither a cached value nor a row to read, so this answer comes from
        // the credential store. The other password key stays empty.
        QCOMPARE(again.GetDBSettings(Database::ProxyPasswordKey, true), secret);
        QCOMPARE(again.GetDBSettings(Database::CloudPasswordKey, true), QString());
    }

    void oldPasswordRowMovesToTheCredentialStore()
    {
        {
            Database db(m_file->path(), m_credentials.get());
            // Puts an enciphered row in the place where passwords are not kept any more. The
            // Database opened after this block finds it as one left over from an earlier run.
            insertRow(db, Database::CloudPasswordKey, expectedEnciphered(QStringLiteral("wolke7")));
        }
        Database db(m_file->path(), m_credentials.get());
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("wolke7"));
        QCOMPARE(m_credentials->value(Database::CloudPasswordKey), QStringLiteral("wolke7"));
        // The row goes once the credential store has the password, so it is not kept in two
        // places.
        QVERIFY(rows(db, Database::CloudPasswordKey).isEmpty());
    }

    void withoutCredentialStorePasswordHoldsForTheRunOnly()
    {
        m_credentials->setAvailable(false);
        {
            Database db(m_file->path(), m_credentials.get());
            // False means that the password was not stored for good. It is still held in memory,
            // so the next read returns it, and it is not put into sys_val as a substitute.
            QVERIFY(!db.SetDBSettings(Database::ProxyPasswordKey, QStringLiteral("p1"), true));
            QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QStringLiteral("p1"));
            QVERIFY(rows(db, Database::ProxyPasswordKey).isEmpty());
        }
        Database again(m_file->path(), m_credentials.get());
        QCOMPARE(again.GetDBSettings(Database::ProxyPasswordKey, true), QString());
    }

    void withNoCredentialStoreAtAllPasswordHoldsForTheRunOnly()
    {
        // A null credential store is a valid argument and behaves like one that is unavailable.
        Database db(m_file->path(), nullptr);
        QVERIFY(!db.SetDBSettings(Database::CloudPasswordKey, QStringLiteral("p2"), true));
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("p2"));
        QVERIFY(rows(db, Database::CloudPasswordKey).isEmpty());
    }

    void oldPasswordRowStaysUntilTheCredentialStoreTakesIt()
    {
        const QString oldForm = expectedEnciphered(QStringLiteral("alt"));
        {
            Database db(m_file->path(), m_credentials.get());
            insertRow(db, Database::ProxyPasswordKey, oldForm);
        }
        m_credentials->setAvailable(false);
        {
            Database db(m_file->path(), m_credentials.get());
            QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QStringLiteral("alt"));
            // The new password cannot be stored, so "neu" lives only in this object. The old row
            // is neither overwritten nor deleted, as it is the only lasting copy of a password.
            QVERIFY(!db.SetDBSettings(Database::ProxyPasswordKey, QStringLiteral("neu"), true));
            QCOMPARE(rows(db, Database::ProxyPasswordKey), QVariantList {oldForm});
        }
        m_credentials->setAvailable(true);
        Database db(m_file->path(), m_credentials.get());
        // "neu" was lost with the object that held it, so this run finds "alt" in the row and can
        // now move it.
        QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QStringLiteral("alt"));
        QVERIFY(rows(db, Database::ProxyPasswordKey).isEmpty());
        QCOMPARE(m_credentials->value(Database::ProxyPasswordKey), QStringLiteral("alt"));
    }

    void clearedPasswordLeavesNoEntry()
    {
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettings(Database::ProxyPasswordKey, QStringLiteral("x"), true));
        // Setting an empty password removes the entry; it does not leave one with an empty value.
        QVERIFY(db.SetDBSettings(Database::ProxyPasswordKey, QString(), true));
        QVERIFY(!m_credentials->contains(Database::ProxyPasswordKey));
        QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QString());
    }

    // A key ring that waits for an unlock prompt holds nothing up: both reads are on their way
    // before either is answered, the GUI thread reads what is known meanwhile, and the answers
    // fill the values in.
    void passwordReadsStartTogetherAndAnswerLater()
    {
        // Both passwords are written before holding is switched on, so they are already in place
        // when the reads begin.
        m_credentials->write(Database::ProxyPasswordKey, QStringLiteral("proxy-pw"));
        m_credentials->write(Database::CloudPasswordKey, QStringLiteral("cloud-pw"));
        m_credentials->setHolding(true);
        Database db(m_file->path(), m_credentials.get());
        // The reads start in the constructor, before a spy can be attached. Holding their answers
        // back is what lets the spy catch both signals.
        QSignalSpy read(&db, &Database::passwordRead);
        QCOMPARE(m_credentials->heldReads(), 2);
        QVERIFY(db.passwordPending(Database::ProxyPasswordKey));
        QVERIFY(db.passwordPending(Database::CloudPasswordKey));
        // An empty answer here does not mean that no password exists; passwordPending() tells the
        // two cases apart.
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QString());

        m_credentials->release();
        // The signals are counted straight after release(), with no event loop in between, so the
        // answers are handled within that call.
        QCOMPARE(read.count(), 2);
        QVERIFY(!db.passwordPending(Database::CloudPasswordKey));
        QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QStringLiteral("proxy-pw"));
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("cloud-pw"));
        QVERIFY(!db.passwordUnread(Database::CloudPasswordKey));
    }

    // A request on another thread needs the real password: it waits for the read's answer.
    void otherThreadWaitsForAPendingRead()
    {
        m_credentials->write(Database::CloudPasswordKey, QStringLiteral("wartet"));
        m_credentials->setHolding(true);
        Database db(m_file->path(), m_credentials.get());
        QString seen;
        QThread *reader = QThread::create(
            [&db, &seen]() { seen = db.GetDBSettings(Database::CloudPasswordKey, true); });
        reader->start();
        // wait() returns false when its time runs out, which shows that the reader is still
        // blocked after 200 ms.
        QVERIFY(!reader->wait(200)); // still waiting for the key ring
        m_credentials->release();
        // The wait also makes it proper to read seen here, as the other thread has finished
        // writing it. A QThread must not be deleted while it runs.
        QVERIFY(reader->wait(10000));
        delete reader;
        QCOMPARE(seen, QStringLiteral("wartet"));
    }

    // A password typed while the read is on its way is the newer one.
    void passwordSetDuringThePendingReadWins()
    {
        m_credentials->write(Database::ProxyPasswordKey, QStringLiteral("alt"));
        m_credentials->setHolding(true);
        Database db(m_file->path(), m_credentials.get());
        // Accepted while the read of "alt" is still outstanding. When release() delivers that
        // answer, it must not replace the newer "neu" in memory or in the credential store.
        QVERIFY(db.SetDBSettings(Database::ProxyPasswordKey, QStringLiteral("neu"), true));
        m_credentials->release();
        QCOMPARE(db.GetDBSettings(Database::ProxyPasswordKey, true), QStringLiteral("neu"));
        QCOMPARE(m_credentials->value(Database::ProxyPasswordKey), QStringLiteral("neu"));
    }

    // A locked key ring, or one that does not answer, is no "no password": the store says so,
    // once for each key, and an older version's row still stands in.
    void unreadablePasswordIsReported_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked") << true;
        QTest::newRow("no answer") << false;
    }

    void unreadablePasswordIsReported()
    {
        QFETCH(bool, locked);
        {
            Database db(m_file->path(), m_credentials.get());
            // Only the cloud key gets an old row, but both keys are read at opening, so two
            // reports are expected below.
            insertRow(db, Database::CloudPasswordKey, expectedEnciphered(QStringLiteral("alt7")));
        }
        if (locked)
            m_credentials->setLocked(true);
        else
            m_credentials->setAvailable(false);
        // Holds the failures back until the spy is attached, as the constructor already starts the
        // reads.
        m_credentials->setHolding(true);
        Database db(m_file->path(), m_credentials.get());
        QSignalSpy unreadable(&db, &Database::passwordUnreadable);
        m_credentials->release();
        QCOMPARE(unreadable.count(), 2);
        // The second argument of the signal tells a locked key ring from one that gives no answer.
        // std::as_const keeps the loop from detaching the list.
        for (const QList<QVariant> &call : std::as_const(unreadable))
            QCOMPARE(call.at(1).toBool(), locked);
        QVERIFY(db.passwordUnread(Database::CloudPasswordKey));
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("alt7"));
        // The old row stays until the key ring takes the password.
        QCOMPARE(rows(db, Database::CloudPasswordKey).size(), 1);
        // Typing a password ends the "unread" state.
        QVERIFY(db.SetDBSettings(Database::CloudPasswordKey, QStringLiteral("neu"), true));
        QVERIFY(!db.passwordUnread(Database::CloudPasswordKey));
    }

    // A write that waits for the key ring returns at once; its answer comes by signal.
    void passwordWriteAnswersLater()
    {
        m_credentials->setHolding(true);
        Database db(m_file->path(), m_credentials.get());
        // Answers the reads begun by the constructor, so that only the write below is outstanding.
        // Holding stays on after a release, which is why that write waits too.
        m_credentials->release();
        QSignalSpy stored(&db, &Database::passwordStored);
        QVERIFY(db.SetDBSettings(Database::CloudPasswordKey, QStringLiteral("w1"), true));
        QCOMPARE(stored.count(), 0);
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("w1"));
        // The credential store becomes unavailable between the write and its answer. SetDBSettings
        // has already returned true, so the failure can only reach the caller through
        // passwordStored.
        m_credentials->setAvailable(false);
        m_credentials->release();
        QCOMPARE(stored.count(), 1);
        QCOMPARE(stored.at(0).at(0).toString(), Database::CloudPasswordKey);
        QCOMPARE(stored.at(0).at(1).toBool(), false);
        // A failed write does not take the password from memory; it still serves this run.
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("w1"));
    }

    void otherThreadsReadPasswordsFromMemory()
    {
        Database db(m_file->path(), m_credentials.get());
        QVERIFY(db.SetDBSettings(Database::CloudPasswordKey, QStringLiteral("s3"), true));
        // The counter is taken after the write, so an unchanged value at the end proves that the
        // read on the other thread did not call the credential store.
        const int callsBefore = m_credentials->calls();
        QString seen;
        QThread *reader = QThread::create(
            [&db, &seen]() { seen = db.GetDBSettings(Database::CloudPasswordKey, true); });
        reader->start();
        QVERIFY(reader->wait(10000));
        delete reader;
        QCOMPARE(seen, QStringLiteral("s3"));
        QCOMPARE(m_credentials->calls(), callsBefore);
    }

    void passwordWrittenOffTheGuiThreadIsNotStored()
    {
        Database db(m_file->path(), m_credentials.get());
        // Starts as true, so the false checked below must come from the call itself.
        bool result = true;
        QThread *writer = QThread::create([&db, &result]() {
            result = db.SetDBSettings(Database::CloudPasswordKey, QStringLiteral("t"), true);
        });
        writer->start();
        QVERIFY(writer->wait(10000));
        delete writer;
        QVERIFY(!result);
        QVERIFY(!m_credentials->contains(Database::CloudPasswordKey));
        // The password is kept in memory although it was refused for storage, so this run can use
        // it while the credential store has no entry.
        QCOMPARE(db.GetDBSettings(Database::CloudPasswordKey, true), QStringLiteral("t"));
    }

private:
    // Members are destroyed in reverse order, so the data folder goes last, after the credential
    // store and the database file.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TempDatabase> m_file;
    std::unique_ptr<MemoryCredentialStore> m_credentials;
};

// As in the schema tests, the class sits in a .cpp file, so its moc output is included below.
VELMORA_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
