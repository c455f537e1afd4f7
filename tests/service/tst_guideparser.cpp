/*
 * Feeds hand-written guide answers through cInternet::parseAnswer into a ProgrammXMLHandler and
 * checks what comes out: the cSendung items, the paging numbers, the timestamp and whether the
 * document was read to its end. The table-driven parse() turns items into lines of text with
 * field(), so that a row names just the columns it is about. Two more tests cover the options a
 * new item starts with and several handlers filling one list. The tests share one store, opened
 * before the first of them, and free the items themselves.
 */
#include "StoreInstance.h"
#include "TestMain.h"

#include "recording/cSendung.h"
#include "service/ProgrammXMLHandler.h"
#include "service/cInternet.h"

#include <functional>
#include <memory>

using namespace velmora::test;

namespace
{

const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// Looks up a reader by its short column name and applies it to the item. The name must be a key of
// the table: for an unknown one QHash::value returns an empty std::function, and calling that
// throws.
QString field(const cSendung &s, const QString &name)
{
    // Built once, on the first call. Numbers go through QString::number, so a number left at zero
    // shows as "0" while an unset text shows as nothing.
    static const QHash<QString, std::function<QString(const cSendung &)>> fields = {
        {"ch", [](const cSendung &s) { return QString::number(s.channel_id); }},
        {"send", [](const cSendung &s) { return QString::number(s.sendung_id); }},
        {"orig", [](const cSendung &s) { return s.orig; }},
        {"vor", [](const cSendung &s) { return QString::number(s.vorschau_id); }},
        {"genre", [](const cSendung &s) { return QString::number(s.genre); }},
        {"datum", [](const cSendung &s) { return s.datum; }},
        {"dauer", [](const cSendung &s) { return QString::number(s.dauer); }},
        {"name", [](const cSendung &s) { return s.sendung_name; }},
        {"desc", [](const cSendung &s) { return s.sendung_beschreibung; }},
        {"rep", [](const cSendung &s) { return QString::number(s.wiederholungs_art); }},
        {"repd", [](const cSendung &s) { return QString::number(s.wiederholungs_art_details); }},
        {"web", [](const cSendung &s) { return s.homepage; }},
        {"tage",
            [](const cSendung &s) {
                QStringList days;
                for (int d : s.GetWiederholungstage())
                    days << QString::number(d);
                // The brackets make an item without days visible as "[]", and the blanks keep the
                // list apart from the commas and bars used around it: 0, 2 and 4 give "[0 2 4]".
                return QStringLiteral("[") + days.join(QLatin1Char(' ')) + QLatin1Char(']');
            }},
        {"vhl", [](const cSendung &s) { return s.vorschau_headline; }},
        {"vdesc", [](const cSendung &s) { return s.vorschau_beschreibung; }},
        {"anz", [](const cSendung &s) { return QString::number(s.vorschau_anzahlteile); }},
        {"akt", [](const cSendung &s) { return QString::number(s.vorschau_aktuellerteil); }},
        {"art", [](const cSendung &s) { return QString::number(s.vorschau_darstellungsart); }},
        {"tipp", [](const cSendung &s) { return QString::number(s.vorschau_istipp); }},
        {"ihl", [](const cSendung &s) { return s.inhalt_headline; }},
        {"idesc", [](const cSendung &s) { return s.inhalt_beschreibung; }},
        {"interpret", [](const cSendung &s) { return s.inhalt_interpret; }},
        {"jahr", [](const cSendung &s) { return s.inhalt_jahr; }},
        {"mit", [](const cSendung &s) { return s.inhalt_mitwirkende; }},
        {"wo", [](const cSendung &s) { return s.inhalt_wo; }},
        {"info", [](const cSendung &s) { return s.inhalt_interpretinfos; }},
        {"bild", [](const cSendung &s) { return s.GetBildOrig(); }},
        {"quelle", [](const cSendung &s) { return s.bildquelle; }},
        {"wer", [](const cSendung &s) { return s.bildfotograf; }},
        {"status", [](const cSendung &s) { return QString::number(s.status); }},
        {"id", [](const cSendung &s) { return QString::number(s.id); }},
    };
    return fields.value(name)(s);
}

// Adds only the declaration and the root element. The inner text goes in as it is, so a row can
// break the document on purpose.
QByteArray answer(const QByteArray &inner)
{
    return kDecl + "<UpdateSendungenResp>" + inner + "</UpdateSendungenResp>";
}

// Here the groups are nested inside the item, while most rows below place them after it as
// siblings. The escaped ampersand has to arrive as a plain "&" in the name.
const QByteArray kFullItem =
    "<item ch_id=\"12\" send_id=\"345\" orig=\"o-1\" vor_id=\"6\" genre=\"7\">"
    "<zeit datum=\"201203151230\" dauer=\"3600\"/>"
    "<sendung name=\"Nachtmusik &amp; mehr\" desc=\"d\" rep_art=\"2\" rep_art_details=\"5\" "
    "web_link=\"http://w/\" rep_tage=\"0,2,4\"/>"
    "<vorschau hl=\"H\" desc=\"VD\" anz_teile=\"3\" akt_teil=\"2\" art=\"1\" ist_tipp=\"1\"/>"
    "<inhalt hl=\"IH\" desc=\"ID\" interpret=\"I\" jahr=\"1999\" mitwirkende=\"M\" wo=\"W\" "
    "interpret_info=\"II\"/>"
    "<bild url=\"b.jpg\" quelle=\"Q\" wer=\"F\"/></item>";

} // namespace

class GuideParserTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> store;

private Q_SLOTS:
    // Runs once before the first test, so rows that a test adds to the store stay there until that
    // test deletes them.
    void initTestCase() { store = std::make_unique<StoreInstance>(); }

    // Each row pairs a document with the text expected for its items, in the order of the columns
    // listed in "fields". The last column is the return value of parseAnswer: false means that the
    // reader did not get through the whole document.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("fields"); // what each expected line lists, comma-separated
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("morePages");
        QTest::addColumn<QString>("stamp"); // the caller's text starts as "preset"
        QTest::addColumn<bool>("whole");

        // The XML carries neither status nor id, so both are expected at 0. The twelve digits
        // 201203151230 become 2012-03-15T12:30:00.
        QTest::newRow("every attribute")
            << answer(kFullItem +
                   "<Page>2</Page><MorePages>1</MorePages>"
                   "<timestamp>20240501120000</timestamp>")
            << "ch,send,orig,vor,genre,datum,dauer,name,desc,rep,repd,web,tage,vhl,vdesc,anz,akt,"
               "art,tipp,ihl,idesc,interpret,jahr,mit,wo,info,bild,quelle,wer,status,id"
            << QStringList("12|345|o-1|6|7|2012-03-15T12:30:00|3600|Nachtmusik & mehr|d|2|5|"
                           "http://w/|[0 2 4]|H|VD|3|2|1|1|IH|ID|I|1999|M|W|II|b.jpg|Q|F|0|0")
            << 2 << 1 << "20240501120000" << true;
        // Here zeit and sendung follow an item that is already closed, so they must go to the
        // latest item and not to an enclosing one. Without a Page or MorePages element both
        // numbers are 0.
        QTest::newRow("three items in document order")
            << answer("<item send_id=\"1\"/><zeit datum=\"202401010600\" dauer=\"60\"/>"
                      "<sendung name=\"A\"/>"
                      "<item send_id=\"2\"/><zeit datum=\"202401010700\" dauer=\"120\"/>"
                      "<sendung name=\"B\"/>"
                      "<item send_id=\"3\"/><zeit datum=\"202401010800\" dauer=\"180\"/>"
                      "<sendung name=\"C\"/>")
            << "send,datum,dauer,name"
            << QStringList({"1|2024-01-01T06:00:00|60|A", "2|2024-01-01T07:00:00|120|B",
                   "3|2024-01-01T08:00:00|180|C"})
            << 0 << 0 << "preset" << true;
        // A date counts only as twelve digits that form a real time. The rows before the last have
        // ten digits, 30 February, eleven digits, thirteen digits, twelve characters with dashes,
        // and hour 24 with minute 60. Each leaves the date empty, yet the duration beside it is
        // still read.
        QTest::newRow("dates")
            << answer("<item/><zeit datum=\"2012031512\" dauer=\"1\"/>"
                      "<item/><zeit datum=\"201302301230\" dauer=\"1\"/>"
                      "<item/><zeit datum=\"20120315123\" dauer=\"1\"/>"
                      "<item/><zeit datum=\"2012031512300\" dauer=\"1\"/>"
                      "<item/><zeit datum=\"2012-3-15123\" dauer=\"1\"/>"
                      "<item/><zeit datum=\"201203152460\" dauer=\"1\"/>"
                      // The hour the clocks skip in spring stays as the service wrote it.
                      "<item/><zeit datum=\"202403310230\" dauer=\"x\"/>")
            << "datum,dauer"
            << QStringList({"|1", "|1", "|1", "|1", "|1", "|1", "2024-03-31T02:30:00|0"}) << 0 << 0
            << "preset" << true;
        // The list is split at its commas, and a part that is empty or no number counts as 0:
        // "5,x," has three parts and gives 5, 0, 0. An empty attribute gives no days at all, not a
        // single 0.
        QTest::newRow("repeat days")
            << answer("<item/><sendung rep_tage=\"0,2,4\"/><item/><sendung rep_tage=\"1,,3\"/>"
                      "<item/><sendung rep_tage=\"\"/><item/><sendung name=\"n\"/>"
                      "<item/><sendung rep_tage=\"5,x,\"/>")
            << "tage,name" << QStringList({"[0 2 4]|", "[1 0 3]|", "[]|", "[]|n", "[5 0 0]|"}) << 0
            << 0 << "preset" << true;
        // The second vorschau has no hl and no anz_teile, so it resets the headline to nothing and
        // the 4 to 0 instead of adding its description to what the first one set.
        QTest::newRow("an element assigns its whole group")
            << answer("<item/><vorschau hl=\"H\" anz_teile=\"4\"/><vorschau desc=\"D\"/>")
            << "vhl,vdesc,anz" << QStringList("|D|0") << 0 << 0 << "preset" << true;
        // The counterpart to the row above: a bare zeit must not wipe the date and duration
        // already set. The second item starts empty and takes over nothing from the first.
        QTest::newRow("an element without attributes changes nothing")
            << answer("<item ch_id=\"3\"/><zeit datum=\"202401010600\" dauer=\"60\"/><zeit/>"
                      "<zeit></zeit><item/>")
            << "ch,datum,dauer" << QStringList({"3|2024-01-01T06:00:00|60", "0||0"}) << 0 << 0
            << "preset" << true;
        // Nesting plays no part. Both the sendung after the closed item and the inhalt inside
        // another parent reach item 1, because item 2 has not been opened yet.
        QTest::newRow("elements fill the last item wherever they stand")
            << answer("<list><item send_id=\"1\"></item><sendung name=\"late\"/></list>"
                      "<other><inhalt hl=\"deep\"/></other><item send_id=\"2\"/>")
            << "send,name,ihl" << QStringList({"1|late|deep", "2||"}) << 0 << 0 << "preset" << true;
        // With no item to fill, nothing is created and nothing fails: the list stays empty and the
        // document still counts as whole.
        QTest::newRow("elements before the first item are ignored")
            << answer("<bild url=\"x\"/><zeit datum=\"202401010600\"/><sendung name=\"n\"/>")
            << "bild" << QStringList() << 0 << 0 << "preset" << true;
        // The entire text must be an integer: "12x" gives 0, not 12, and "1.5" gives 0, not 1. A
        // negative number is accepted as it stands.
        QTest::newRow("numbers that are no numbers")
            << answer("<item ch_id=\"abc\" send_id=\"12x\" vor_id=\"-5\" genre=\"1.5\"/>"
                      "<MorePages>yes</MorePages><Page>x</Page>")
            << "ch,send,vor,genre" << QStringList("0|0|-5|0") << 0 << 0 << "preset" << true;
        QTest::newRow("no paging, no stamp") << answer("<item send_id=\"1\"/>") << "send"
                                             << QStringList("1") << 0 << 0 << "preset" << true;
        // The blanks around and inside the stamp are kept, so the caller gets back exactly what
        // the service wrote.
        QTest::newRow("stamp with blanks")
            << answer("<timestamp> 2024 05 </timestamp><Page>3</Page><MorePages>0</MorePages>")
            << "send" << QStringList() << 3 << 0 << " 2024 05 " << true;
        // The second stamp replaces the first; appending the text would give "ab".
        QTest::newRow("the last stamp counts")
            << answer("<timestamp>a</timestamp><timestamp>b</timestamp>") << "send" << QStringList()
            << 0 << 0 << "b" << true;
        // XML itself does not define nbsp. The reader drops it and goes on, so the document still
        // counts as whole.
        QTest::newRow("undeclared entity reads as nothing")
            << answer("<item orig=\"a&nbsp;b\"/>") << "orig" << QStringList("ab") << 0 << 0
            << "preset" << true;
        const QByteArray three =
            answer("<timestamp>t1</timestamp><item send_id=\"1\"><sendung name=\"A\"/></item>"
                   "<item send_id=\"2\"><sendung name=\"B\"/></item>"
                   "<item send_id=\"3\"><sendung name=\"C\"/><bild url=\"c.jpg\"/></item>");
        // The cut falls after the third item's name and before its picture. What was read up to
        // there stays in the list, and the stamp is handed over too, so a caller has to look at
        // the return value before using either.
        QTest::newRow("cut inside the third item")
            << three.left(three.indexOf("<bild")) << "send,name,bild"
            << QStringList({"1|A|", "2|B|", "3|C|"}) << 0 << 0 << "t1" << false;
        // The stray "<<" spoils the sendung tag itself, so its name is never applied, but the
        // second item was opened before it and remains.
        QTest::newRow("garbled inside the second item")
            << answer("<item send_id=\"1\"/><item send_id=\"2\"><sendung name=\"B\" <</item>")
            << "send,name" << QStringList({"1|", "2|"}) << 0 << 0 << "preset" << false;
    }
    void parse()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, fields);
        QFETCH(QStringList, items);
        QFETCH(int, page);
        QFETCH(int, morePages);
        QFETCH(QString, stamp);
        QFETCH(bool, whole);

        QList<cSendung *> list;
        QString timestamp = QStringLiteral("preset");
        bool complete = false;
        // No row expects -1, so these start values cannot pass for an answer from the handler.
        int gotPage = -1;
        int gotMore = -1;
        {
            // The block ends the handler's life before the items are read. Its page numbers have
            // to be copied out before that.
            ProgrammXMLHandler handler(&list, &timestamp);
            complete = cInternet::parseAnswer(document, &handler);
            gotPage = handler.page;
            gotMore = handler.morePages;
        }
        // The items outlive the handler: they are the caller's.
        QStringList got;
        for (const cSendung *s : list) {
            QStringList values;
            for (const QString &name : fields.split(QLatin1Char(',')))
                values << field(*s, name);
            got << values.join(QLatin1Char('|'));
        }
        // Freed before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would skip a later clean-up.
        qDeleteAll(list);
        QCOMPARE(got, items);
        QCOMPARE(gotPage, page);
        QCOMPARE(gotMore, morePages);
        QCOMPARE(timestamp, stamp);
        QCOMPARE(complete, whole);
    }

    // The settings row with sendungen_id 0 acts as the template for new items: they take over its
    // 4 and 1. They still count as having no stored options of their own, hence m_exists stays
    // false.
    void itemsStartWithTheDefaultOptions()
    {
        QVERIFY(store->exec(QStringLiteral("insert or replace into pdb_recording_settings "
                                           "(sendungen_id,ende_verlaengern,aufnahme_format) "
                                           "values (0,4,1)")));
        QList<cSendung *> list;
        QString timestamp;
        {
            ProgrammXMLHandler handler(&list, &timestamp);
            QVERIFY(cInternet::parseAnswer(answer("<item/><item/>"), &handler));
        }
        QCOMPARE(list.size(), 2);
        for (const cSendung *s : list) {
            QCOMPARE(s->m_settings.ende_verlaengern, 4);
            QCOMPARE(s->m_settings.aufnahme_format, 1);
            QCOMPARE(s->m_settings.sendungen_id, 0);
            QVERIFY(!s->m_settings.m_exists);
        }
        qDeleteAll(list);
        // The store is shared by the whole class, so the template row is removed again; otherwise
        // items made in later tests would start with it.
        QVERIFY(store->exec(QStringLiteral("delete from pdb_recording_settings")));
    }

    // A handler appends to the list it is given and does not clear it: one item from the first
    // page and two from the second make three. The stamp, in contrast, is overwritten by the later
    // page.
    void pagesAccumulateInOneList()
    {
        QList<cSendung *> list;
        QString timestamp;
        for (const QByteArray &page : {answer("<timestamp>p0</timestamp><item send_id=\"1\"/>"),
                 answer("<timestamp>p1</timestamp><item send_id=\"2\"/><item send_id=\"3\"/>")}) {
            ProgrammXMLHandler handler(&list, &timestamp);
            QVERIFY(cInternet::parseAnswer(page, &handler));
        }
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(2)->sendung_id, 3);
        QCOMPARE(timestamp, QStringLiteral("p1"));
        qDeleteAll(list);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here at
// the end, after the declaration.
VELMORA_TEST_MAIN(GuideParserTest)
#include "tst_guideparser.moc"
