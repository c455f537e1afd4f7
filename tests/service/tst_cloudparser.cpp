/*
 * Checks how an XML answer listing cloud recordings turns into cSendung objects, a result status
 * and a flag for whether the document was complete. Tests assemble a document from small string
 * helpers, pass it to parse(), and compare the Parsed value it returns; the picture name test
 * calls CloudXMLHandler directly instead. Functions ending in _data fill a table, and Qt Test runs
 * the matching test once per row.
 */
#include "StoreInstance.h"
#include "TestMain.h"

#include "recording/cSendung.h"
#include "service/CloudXMLHandler.h"
#include "service/cInternet.h"

#include <memory>

using namespace velmora::test;

namespace
{

const QByteArray kDecl = "<?xml version=\"1.0\"?>";

struct Parsed {
    bool whole = false;
    // Stays 0 both when the answer reports 0 and when it reports nothing, so sawStatus is needed
    // to tell the two apart.
    int result = 0;
    bool sawStatus = false;
    QList<std::shared_ptr<cSendung>> items;
};

Parsed parse(const QByteArray &document)
{
    // Declared before the handler, which keeps working on it through a pointer, so the list is
    // destroyed after the handler.
    QList<cSendung *> list;
    CloudXMLHandler handler(&list);
    Parsed out;
    out.whole = cInternet::parseAnswer(document, &handler);
    out.result = handler.resultStatus;
    out.sawStatus = handler.sawResultStatus;
    // The list holds raw pointers, so ownership moves to shared_ptr here, even when parsing
    // failed. Items from a cut answer are therefore freed too.
    for (cSendung *s : list)
        out.items << std::shared_ptr<cSendung>(s);
    return out;
}

QByteArray answer(const QByteArray &inner)
{
    return kDecl + "<getRecordingsListResp>" + inner + "</getRecordingsListResp>";
}

QByteArray recording(const QByteArray &fields)
{
    return "<recording>" + fields + "</recording>";
}

} // namespace

class CloudParserTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> store;

private Q_SLOTS:
    // Runs once before the first test, and the store then lives as long as the test object.
    void initTestCase() { store = std::make_unique<StoreInstance>(); }

    void statusCodesMapToLocalStates_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("local");
        // No single formula covers the pairs: 0 to 4 map to code + 4 and -2 to -6 to 7 - code, but
        // -7 and -8 give 15 and 14, and 5 gives 16. The codes -9 and 6 at the ends of the table,
        // and also -1, give 0.
        const QList<QPair<int, int>> table = {{-9, 0}, {-8, 14}, {-7, 15}, {-6, 13}, {-5, 12},
            {-4, 11}, {-3, 10}, {-2, 9}, {-1, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 16},
            {6, 0}};
        for (const auto &row : table)
            QTest::addRow("%d", row.first) << row.first << row.second;
    }
    void statusCodesMapToLocalStates()
    {
        QFETCH(int, code);
        QFETCH(int, local);
        const Parsed p =
            parse(answer(recording("<id>5</id><status>" + QByteArray::number(code) + "</status>") +
                "<status>0</status>"));
        QVERIFY(p.whole);
        // QCOMPARE leaves the test function on failure, so items[0] below is not reached with an
        // empty list.
        QCOMPARE(p.items.size(), 1);
        QCOMPARE(p.items[0]->status, local);
        QVERIFY(p.items[0]->m_isCloud);
        // The recording's own code must not leak into the overall result, which comes from the
        // outer status element.
        QCOMPARE(p.result, 0);
    }

    void resultStatusOnlyOutsideRecordings()
    {
        Parsed p = parse(answer("<status>2</status>"));
        QVERIFY(p.items.isEmpty());
        QCOMPARE(p.result, 2);
        QVERIFY(p.sawStatus);

        // A status inside a recording leaves both the result and the flag at their defaults.
        p = parse(answer(recording("<id>1</id><status>3</status>")));
        QCOMPARE(p.result, 0);
        QVERIFY(!p.sawStatus);

        p = parse(answer(recording("<id>1</id><status>3</status>") + "<status>7</status>"));
        QCOMPARE(p.result, 7);
        // The two sevens have different origins: the recording's code 3 is mapped to local state
        // 7, while the outer 7 is kept as it came.
        QCOMPARE(p.items[0]->status, 7);
    }

    void fieldsAndTimes()
    {
        const Parsed p = parse(answer(
            recording(
                "<id>42</id><startTime>20240131235900</startTime><endTime>20240201003000</endTime>"
                "<title>T &amp; U</title><description>D</description><currentPart>2</currentPart>"
                "<numberOfParts>5</numberOfParts><bild>http://x/pics/show.jpg</bild>"
                "<bild_quelle>Q</bild_quelle><bild_fotograf>F</bild_fotograf><groupId>9</groupId>"
                "<channelId>33</channelId><broadcast_id>4711</broadcast_id><preTime>90</preTime>"
                "<postTime>120</postTime><genreList><id>3</id><id>7</id></genreList>") +
            "<status>0</status>"));
        QVERIFY(p.whole);
        const cSendung &s = *p.items[0];
        // The genre list further down also contains id elements, 3 and 7, and these must not
        // overwrite the recording's id.
        QCOMPARE(s.id, 42);
        QCOMPARE(s.datum, QStringLiteral("2024-01-31T23:59:00"));
        // Length in seconds: 23:59:00 to 00:30:00 the next day is 31 minutes, or 1860. The span
        // crosses a month end, so the dates have to count as well as the clock times.
        QCOMPARE(s.dauer, 1860);
        QCOMPARE(s.sendung_name, QStringLiteral("T & U"));
        QCOMPARE(s.vorschau_beschreibung, QStringLiteral("D"));
        QCOMPARE(s.vorschau_aktuellerteil, 2);
        QCOMPARE(s.vorschau_anzahlteile, 5);
        QCOMPARE(s.GetBildOrig(), QStringLiteral("show.jpg"));
        QCOMPARE(s.bildquelle, QStringLiteral("Q"));
        QCOMPARE(s.bildfotograf, QStringLiteral("F"));
        QCOMPARE(s.m_groupId, 9);
        QCOMPARE(s.channel_id, 33);
        QCOMPARE(s.sendung_id, 4711);
        QCOMPARE(s.m_cloudPreSeconds, 90);
        QCOMPARE(s.m_cloudPostSeconds, 120);
        QCOMPARE(s.genre, 7); // the last id of the genre list
    }

    void unreadableTimes_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("dauer");
        QTest::newRow("end without start")
            << QByteArray("<endTime>20240201003000</endTime>") << QString() << 0;
        // A start that can't be read counts like a missing one: the valid end time alone yields no
        // length.
        QTest::newRow("bad start") << QByteArray("<startTime>2024</startTime><endTime>"
                                                 "20240201003000</endTime>")
                                   << QString() << 0;
        // The start survives a bad end time; only the length stays 0.
        QTest::newRow("bad end") << QByteArray("<startTime>20240201000000</startTime><endTime>x"
                                               "</endTime>")
                                 << QStringLiteral("2024-02-01T00:00:00") << 0;
    }
    void unreadableTimes()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, datum);
        QFETCH(int, dauer);
        const Parsed p = parse(answer(recording("<id>1</id>" + fields) + "<status>0</status>"));
        QCOMPARE(p.items[0]->datum, datum);
        QCOMPARE(p.items[0]->dauer, dauer);
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << "http://h/pics/show.jpg"
                              << "show.jpg";
        // Has a proper file name after the last slash, yet must give an empty result, unlike the
        // row above.
        QTest::newRow("placeholder") << "http://h/img/platzhalter_123.gif"
                                     << "";
        QTest::newRow("no slash") << "plain.png"
                                  << "plain.png";
        QTest::newRow("trailing slash") << "http://h/pics/"
                                        << "";
    }
    void pictureNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(CloudXMLHandler::pictureName(text), name);
    }

    void fileLists_data()
    {
        QTest::addColumn<QByteArray>("files");
        QTest::addColumn<QStringList>("playlist");
        // Puts the position before the url, the order the handler depends on; a row further down
        // reverses it.
        auto file = [](const QByteArray &pos, const QByteArray &url) {
            return "<file><position>" + pos + "</position><url>" + url + "</url></file>";
        };
        QTest::newRow("ordered by position") << file("2", "u3") + file("0", "u1") + file("1", "u2")
                                             << QStringList {"u1", "u2", "u3"};
        QTest::newRow("seq counts too")
            << QByteArray("<file><seq>1</seq><url>b</url></file><file><seq>0</seq><url>a</url>"
                          "</file>")
            << QStringList {"a", "b"};
        // Signed numbers are refused, not converted: read as integers, -1 would put u5 in front
        // and +2 would append u6.
        QTest::newRow("bad positions dropped") << file("1", "u2") + file("0", "u1") +
                file("x", "u3") + file("01", "u4") + file("-1", "u5") +
                file("+2", "u6") << QStringList {"u1", "u2"};
        // The position must be known by the time the url arrives. The remaining entry at position
        // 1 still makes a list of one, so a gap at 0 is closed up, not padded.
        QTest::newRow("url before position dropped")
            << QByteArray("<file><url>z</url><position>0</position></file>") + file("1", "u2")
            << QStringList {"u2"};
        // Giving both elements spoils the entry even though their values agree.
        QTest::newRow("position and seq dropped")
            << QByteArray("<file><position>0</position><seq>0</seq><url>z</url></file>") +
                file("1", "u2")
            << QStringList {"u2"};
        QTest::newRow("first of a position wins")
            << file("0", "first") + file("0", "second") << QStringList {"first"};
        QTest::newRow("nothing usable") << file("x", "u") << QStringList();
    }
    void fileLists()
    {
        QFETCH(QByteArray, files);
        QFETCH(QStringList, playlist);
        const Parsed p = parse(answer(
            recording("<id>8</id><fileList>" + files + "</fileList>") + "<status>0</status>"));
        QVERIFY(p.whole);
        QCOMPARE(p.items[0]->m_playlist, playlist);
    }

    void twoRecordingsKeepTheirOwnFiles()
    {
        const QByteArray f0 = "<fileList><file><position>0</position><url>a0</url></file>"
                              "<file><position>1</position><url>a1</url></file></fileList>";
        const QByteArray f1 = "<fileList><file><position>0</position><url>b0</url></file>"
                              "</fileList>";
        // Both recordings use position 0, and the first of a position wins within a list, so files
        // carried over from the first recording would push out b0 and add a1.
        const Parsed p = parse(answer(recording("<id>1</id>" + f0) + recording("<id>2</id>" + f1) +
            "<title>late</title><status>0</status>"));
        QCOMPARE(p.items.size(), 2);
        QCOMPARE(p.items[0]->m_playlist, QStringList({"a0", "a1"}));
        QCOMPARE(p.items[1]->m_playlist, QStringList({"b0"}));
        // A title after a recording's end still belongs to that recording.
        QCOMPARE(p.items[1]->sendung_name, QStringLiteral("late"));
    }

    void fieldsBeforeAnyRecordingAreIgnored()
    {
        // No recording has been opened yet, so the handler has no item to write to; it must skip
        // the fields without aborting the parse or creating an item.
        const Parsed p = parse(answer("<title>x</title><id>4</id><status>0</status>"));
        QVERIFY(p.whole);
        QVERIFY(p.items.isEmpty());
    }

    void cutAnswerIsNotWhole()
    {
        const QByteArray full = answer(recording("<id>1</id><title>A</title>") +
            recording("<id>2</id>") + "<status>0</status>");
        // The cut falls right after the second opening recording tag. That tag alone already adds
        // an item, hence two items below, so the item count says nothing about completeness.
        const Parsed p = parse(full.left(full.indexOf("<id>2")));
        QVERIFY(!p.whole);
        QVERIFY(!p.sawStatus);
        QCOMPARE(p.items.size(), 2);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after the
// class.
VELMORA_TEST_MAIN(CloudParserTest)
#include "tst_cloudparser.moc"
