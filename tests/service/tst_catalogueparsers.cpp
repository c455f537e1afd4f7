/*
 * Feeds small hand-written XML answers to the three catalogue handlers and compares what they
 * leave in the caller's lists and strings. A test points the handler's members at variables of its
 * own, runs the document through parse, then reads those variables back, often as one joined line
 * per record from a describe overload. The pointers must be set before parse runs, because the
 * handlers store through them while reading. That is also why a cut document leaves records behind
 * although parse returns false. The tests share no state: each builds its handler and targets
 * anew.
 */
#include "TestMain.h"

#include "service/DefineXMLHandler.h"
#include "service/SenderXMLHandler.h"
#include "service/TopsenderXMLHandler.h"
#include "service/XmlReader.h"
#include "store/CatalogueRows.h"
#include "store/cDefine.h"
#include "store/cRating.h"
#include "store/cTopsenderEntry.h"

#include <QHash>

namespace
{

// An XML declaration may stand only at the very start of a document, so the body is appended with
// nothing placed before the declaration.
QByteArray decl(const QByteArray &body)
{
    return QByteArray("<?xml version=\"1.0\"?>") + body;
}

// A reader is made for each call, so no parser state passes from one document to the next. The
// handler belongs to the caller and keeps its results after the reader is gone. The return value
// says whether the document was read whole: the tests with a cut document expect false.
bool parse(XmlHandler *handler, const QByteArray &document)
{
    XmlReader reader;
    reader.setHandler(handler);
    return reader.parse(document);
}

// The six lists and stamps of a definition answer, owned for one test.
struct DefineTarget {
    // The lists hold raw pointers to entries made during parsing. The destructor deletes them, so
    // a test that uses this struct must not delete them as well.
    QList<cDefine *> genres, sendungGenres, sprachen, laender, typen, formate;
    QString genreTime, sendungGenreTime, sprachenTime, laenderTime, typenTime, formateTime;
    QHash<QString, QString> versionInfo;

    ~DefineTarget()
    {
        // The loop runs over the addresses of the lists, since a braced list of the lists
        // themselves would copy them.
        for (auto *l : {&genres, &sendungGenres, &sprachen, &laender, &typen, &formate})
            qDeleteAll(*l);
    }
    // All six lists and stamps get a destination here; the test for missing destinations sets its
    // pointers by hand instead. versionInfo is connected on request, so the other tests leave that
    // member as the handler initialised it.
    void attach(DefineXMLHandler &h, bool withHash = false)
    {
        h.genres = &genres;
        h.sendungGenres = &sendungGenres;
        h.sprachen = &sprachen;
        h.laender = &laender;
        h.typen = &typen;
        h.formate = &formate;
        h.genreTime = &genreTime;
        h.sendungGenreTime = &sendungGenreTime;
        h.sprachenTime = &sprachenTime;
        h.laenderTime = &laenderTime;
        h.typenTime = &typenTime;
        h.formateTime = &formateTime;
        if (withHash)
            h.versionInfo = &versionInfo;
    }
};

// The two names go into one arg call, which fills %2 and %3 in a single pass, so a marker inside
// name cannot take the place of name_eng. The later calls search the text again, so fixture names
// must hold no percent sign followed by a digit. An absent text shows as nothing between two bars,
// as in "4|Indie||1|".
QString describe(const cDefine *d)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(d->id)
        .arg(d->name, d->name_eng)
        .arg(d->sequence)
        .arg(d->rel);
}

// The lists and texts of a station answer, owned for one test.
struct StationTarget {
    // The rows are held by value, so unlike DefineTarget this struct needs no destructor to free
    // them.
    QList<BroadcasterRow> stations;
    QList<ChannelRow> channels;
    QList<StreamRow> streams;
    QString timestamp, senderLogo, sendungLogo, deletedStations, deletedChannels, deletedStreams;

    // Ratings get no destination here, as ratingAnswer sets ratingList itself. The page numbers
    // need none: they are read from the handler.
    void attach(SenderXMLHandler &h)
    {
        h.senderList = &stations;
        h.channelList = &channels;
        h.streamList = &streams;
        h.timestampTarget = &timestamp;
        h.senderLogoBaseUrlTarget = &senderLogo;
        h.sendungLogoBaseUrlTarget = &sendungLogo;
        h.deletedSenderIds = &deletedStations;
        h.deletedChannelIds = &deletedChannels;
        h.deletedStreamIds = &deletedStreams;
    }
};

QString describe(const BroadcasterRow &s)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(s.id)
        .arg(s.name, s.homepage, s.logo60)
        .arg(s.typ_id)
        .arg(s.land_id);
}

QString describe(const ChannelRow &c)
{
    // Both number lists are joined in their stored order, so repeats and order stay visible to the
    // comparison. Genres fill %6 and languages %7.
    QStringList g, l;
    for (int i : c.genres)
        g << QString::number(i);
    for (int i : c.sprachen)
        l << QString::number(i);
    // All nine values go in as strings in one call, so marker-like text in one value is not filled
    // by another.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(QString::number(c.id), QString::number(c.station_id), c.name, c.description,
            c.description_en, g.join(','), l.join(','), c.creationtime, c.changetime);
}

QString describe(const StreamRow &s)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(s.id)
        .arg(s.channel_id)
        .arg(s.url)
        .arg(s.format_id)
        .arg(s.quality);
}

} // namespace

class CatalogueParsersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The six sections use the same item and timestamp tags, so the handler has to know which
    // section it is in to pick the list and the stamp. Stamps and ids differ between sections, so
    // a mix-up shows. Fields left out are tested too: an absent text reads as empty, an absent
    // sequence as 0.
    void defineListsGoToTheirKinds()
    {
        DefineXMLHandler h;
        DefineTarget t;
        t.attach(h);
        QVERIFY(parse(&h,
            decl("<UpdateListenResp>"
                 "<Genre><timestamp>g1</timestamp>"
                 "<item><id>1</id><name>Pop</name><name_eng>Pop EN</name_eng>"
                 "<sequence>3</sequence><rel>4,5</rel></item>"
                 "<item><id>4</id><name>Indie</name><sequence>1</sequence></item>"
                 "</Genre>"
                 "<SendungGenre><timestamp>sg</timestamp><item><id>9</id>"
                 "<name>Talk</name></item></SendungGenre>"
                 "<Sprachen><timestamp>sp</timestamp><item><id>2</id><name>Deutsch</name>"
                 "</item></Sprachen>"
                 "<Laender><timestamp>la</timestamp><item><id>100</id><name>Europa</name>"
                 "<rel>1,2</rel></item></Laender>"
                 "<Typen><timestamp>ty</timestamp><item><id>7</id><name>Web</name></item>"
                 "</Typen>"
                 "<Formate><timestamp>fo</timestamp><item><id>3</id><name>MP3</name>"
                 "</item></Formate>"
                 "</UpdateListenResp>")));
        QCOMPARE(t.genres.size(), 2);
        QCOMPARE(describe(t.genres[0]), QStringLiteral("1|Pop|Pop EN|3|4,5"));
        QCOMPARE(describe(t.genres[1]), QStringLiteral("4|Indie||1|"));
        QCOMPARE(describe(t.sendungGenres.value(0)), QStringLiteral("9|Talk||0|"));
        QCOMPARE(describe(t.sprachen.value(0)), QStringLiteral("2|Deutsch||0|"));
        QCOMPARE(describe(t.laender.value(0)), QStringLiteral("100|Europa||0|1,2"));
        QCOMPARE(describe(t.typen.value(0)), QStringLiteral("7|Web||0|"));
        QCOMPARE(describe(t.formate.value(0)), QStringLiteral("3|MP3||0|"));
        QCOMPARE(QStringList({t.genreTime, t.sendungGenreTime, t.sprachenTime, t.laenderTime,
                     t.typenTime, t.formateTime}),
            QStringList({"g1", "sg", "sp", "la", "ty", "fo"}));
    }

    void defineNumbers_data()
    {
        // isId is a column of its own because value cannot tell the cases apart: "0" and "x" both
        // give 0, yet only "0" is an id.
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("value");
        QTest::addColumn<bool>("isId");
        QTest::newRow("decimal") << "42" << 42u << true;
        QTest::newRow("zero") << "0" << 0u << true;
        QTest::newRow("not a number") << "4x" << 0u << false;
        QTest::newRow("letter") << "x" << 0u << false;
        QTest::newRow("empty") << "" << 0u << false;
        // 4294967295 is 2^32 - 1, the largest 32-bit uint. The next two rows would wrap to 0 and 1
        // if the upper bits were dropped, so they demand a range check, not a cast.
        QTest::newRow("largest") << "4294967295" << 4294967295u << true;
        QTest::newRow("too large") << "4294967296" << 0u << false;
        QTest::newRow("far too large") << "4294967297" << 0u << false;
        QTest::newRow("negative") << "-1" << 0u << false;
    }
    // The text stands twice in one document: as the sequence of the first item and as the id of
    // the second. "42" gives three entries, with sequence 42 and then id 42; "4x" gives two, the
    // first with sequence 0. The item with id 2 comes last either way and shows that reading went
    // on.
    void defineNumbers()
    {
        QFETCH(QString, text);
        QFETCH(uint, value);
        QFETCH(bool, isId);
        DefineXMLHandler h;
        DefineTarget t;
        t.attach(h);
        // A sequence that is no number reads as 0; an entry whose id is no id is left out, and
        // the entries around it stay.
        QVERIFY(parse(&h,
            decl("<r><Genre><item><id>1</id><sequence>" + text.toUtf8() +
                "</sequence></item><item><id>" + text.toUtf8() +
                "</id><name>n</name></item><item><id>2</id></item></Genre></r>")));
        QCOMPARE(t.genres.size(), isId ? 3 : 2);
        QCOMPARE(t.genres[0]->sequence, value);
        if (isId)
            QCOMPARE(t.genres[1]->id, value);
        QCOMPARE(t.genres.last()->id, 2u);
    }

    // An item outside a section has no list to go to, so the one with id 1 must leave genres
    // empty.
    void defineIgnoresWhatComesBeforeAnyList()
    {
        DefineXMLHandler h;
        DefineTarget t;
        t.attach(h);
        t.genreTime = QStringLiteral("old");
        QVERIFY(parse(&h,
            decl("<r><item><id>1</id></item><timestamp>early</timestamp>"
                 "<Genre><timestamp>a</timestamp><timestamp>b</timestamp></Genre></r>")));
        QVERIFY(t.genres.isEmpty());
        // The later of two stamps in one list wins.
        QCOMPARE(t.genreTime, QStringLiteral("b"));
    }

    // Sprachen comes first and has no destination, so neither its item nor its stamp may spill
    // into the genre targets. The Genre section carries no timestamp of its own, which is why
    // genreTime must still be empty at the end.
    void defineSkipsListsWithoutDestination()
    {
        // The podcast-genre request hands over only the genre list.
        DefineXMLHandler h;
        QList<cDefine *> genres;
        QString genreTime;
        h.genres = &genres;
        h.genreTime = &genreTime;
        QVERIFY(parse(&h,
            decl("<r><Sprachen><timestamp>s</timestamp><item><id>2</id></item>"
                 "</Sprachen><Genre><item><id>5</id><name>Jazz</name></item></Genre></r>")));
        QCOMPARE(genres.size(), 1);
        QCOMPARE(genres[0]->id, 5u);
        QCOMPARE(genres[0]->name, QStringLiteral("Jazz"));
        QVERIFY(genreTime.isEmpty());
        // No DefineTarget owns these entries, so the test frees them itself.
        qDeleteAll(genres);
    }

    // A key is the element name, an underscore and the attribute name in lower case: PId of
    // general becomes "general_pid". skin_status is tested with contains because value returns
    // empty text for a missing key too.
    void defineCollectsVersionAttributes()
    {
        DefineXMLHandler h;
        DefineTarget t;
        t.attach(h, true);
        QVERIFY(parse(&h,
            decl("<VersionCheckResp><player version=\"3.1\" status=\"2\" "
                 "update=\"http://u/x\" infourl=\"http://i\" infosize=\"12\"/>"
                 "<skin version=\"1.0\"/><general PId=\"abc\" ServerTime=\"20240101120000\"/>"
                 "<Genre><item><id>1</id></item></Genre></VersionCheckResp>")));
        QCOMPARE(t.versionInfo.value("player_version"), QStringLiteral("3.1"));
        QCOMPARE(t.versionInfo.value("player_status"), QStringLiteral("2"));
        QCOMPARE(t.versionInfo.value("player_update"), QStringLiteral("http://u/x"));
        QCOMPARE(t.versionInfo.value("player_infourl"), QStringLiteral("http://i"));
        QCOMPARE(t.versionInfo.value("player_infosize"), QStringLiteral("12"));
        QCOMPARE(t.versionInfo.value("skin_version"), QStringLiteral("1.0"));
        // An absent attribute is kept as empty text.
        QVERIFY(t.versionInfo.contains("skin_status"));
        QCOMPARE(t.versionInfo.value("general_pid"), QStringLiteral("abc"));
        QCOMPARE(t.versionInfo.value("general_servertime"), QStringLiteral("20240101120000"));
    }

    // The text ends inside the name of the first item. The entry is already in the list by then,
    // so a caller must go by the return value and not by whether the list has been filled.
    void defineCutAnswerIsReportedAsCut()
    {
        DefineXMLHandler h;
        DefineTarget t;
        t.attach(h);
        QVERIFY(!parse(&h, decl("<r><Genre><item><id>1</id><name>Po")));
        QCOMPARE(t.genres.size(), 1);
    }

    void chartEntries_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<quint64>("value");
        QTest::addColumn<uint>("id");
        QTest::addColumn<bool>("kept");
        QTest::newRow("figure and id")
            << QByteArray("<id t=\"4567\">123</id>") << quint64(4567) << 123u << true;
        // Here t="9" stands behind another attribute and is passed over, so the figure is 0
        // although the id is still read.
        QTest::newRow("t not first")
            << QByteArray("<id x=\"1\" t=\"9\">5</id>") << quint64(0) << 5u << true;
        QTest::newRow("no attributes") << QByteArray("<id>6</id>") << quint64(0) << 6u << true;
        QTest::newRow("figure not a number")
            << QByteArray("<id t=\"a\">7</id>") << quint64(0) << 7u << true;
        QTest::newRow("id not a number")
            << QByteArray("<id t=\"3\">x</id>") << quint64(0) << 0u << false;
        // 4294967297 is 2^32 + 1 and would turn into the plausible id 1 if it were cut to 32 bits.
        QTest::newRow("id above 32 bits")
            << QByteArray("<id t=\"3\">4294967297</id>") << quint64(0) << 0u << false;
        QTest::newRow("negative id")
            << QByteArray("<id t=\"3\">-1</id>") << quint64(0) << 0u << false;
    }
    // A bad figure costs just the figure, a bad id the whole entry. For entries left out, value
    // and id are not compared.
    void chartEntries()
    {
        QFETCH(QByteArray, element);
        QFETCH(quint64, value);
        QFETCH(uint, id);
        QFETCH(bool, kept);
        TopsenderXMLHandler h;
        QList<cTopsenderEntry *> list;
        QString stamp;
        h.topList = &list;
        h.topTimestamp = &stamp;
        QVERIFY(parse(&h,
            decl("<UpdateTopsenderResp><timestamp>s1</timestamp>" + element +
                "</UpdateTopsenderResp>")));
        // A place whose channel id is no id is left out.
        QCOMPARE(list.size(), kept ? 1 : 0);
        if (kept) {
            QCOMPARE(list[0]->value, value);
            QCOMPARE(list[0]->id, id);
        }
        QCOMPARE(stamp, QStringLiteral("s1"));
        qDeleteAll(list);
    }

    // The preset "sent" must survive, since this handler does not take the capitalised Timestamp
    // tag that the station answers use.
    void chartStampIsLowerCaseOnly()
    {
        TopsenderXMLHandler h;
        QList<cTopsenderEntry *> list;
        QString stamp = QStringLiteral("sent");
        h.topList = &list;
        h.topTimestamp = &stamp;
        QVERIFY(parse(&h, decl("<r><Timestamp>other</Timestamp><id t=\"1\">2</id></r>")));
        QCOMPARE(stamp, QStringLiteral("sent"));
        qDeleteAll(list);
    }

    // One document covers the whole station answer. Record fields are matched by tag and not by
    // position: the stream sends its address before its id. The second Timestamp, after the
    // stations, must not replace the first.
    void stationAnswerBecomesRecords()
    {
        SenderXMLHandler h;
        StationTarget t;
        t.attach(h);
        QVERIFY(parse(&h,
            decl(
                "<UpdateDBResp><Timestamp>20240301000000</Timestamp><Page>2</Page><MorePages>1</"
                "MorePages>"
                "<SenderlogoBaseUrl>http://logo/</SenderlogoBaseUrl>"
                "<SendunglogoBaseUrl>http://pic/</SendunglogoBaseUrl>"
                "<Stations><Se><Id>1</Id><N>Eins &amp; Zwei</N><U>http://eins</U><Logo>1.png</Logo>"
                "<T>3</T><L>-4</L></Se><Se><Id>2</Id><N>Zwei</N><U>u</U><Logo>l</Logo><T>x</"
                "T><L>5</L>"
                "</Se><Se/><deleted><id>12</id><id></id><id>15</id></deleted></Stations>"
                "<Timestamp>late</Timestamp>"
                "<Channels><Ch><Id>10</Id><SId>1</SId><N>Live</N><Tx>Text</Tx><Tx_ENG>Text "
                "EN</Tx_ENG>"
                "<S>1,2</S><G>3,,7</G><G>3,x</G><G></G><TimeCreated>c</TimeCreated>"
                "<TimeChanged>d</TimeChanged></Ch><deleted><id>20</id></deleted></Channels>"
                "<Streams><St><U>http://s</U><Id>100</Id><CId>10</CId><F>3</F><Q>128</Q></St>"
                "<deleted><id>30</id><id>31</id></deleted></Streams>"
                "</UpdateDBResp>")));
        QCOMPARE(h.page, 2);
        QCOMPARE(h.morePages, 1);
        QCOMPARE(t.timestamp, QStringLiteral("20240301000000"));
        QCOMPARE(t.senderLogo, QStringLiteral("http://logo/"));
        QCOMPARE(t.sendungLogo, QStringLiteral("http://pic/"));
        QCOMPARE(t.stations.size(), 3);
        QCOMPARE(describe(t.stations[0]), QStringLiteral("1|Eins & Zwei|http://eins|1.png|3|-4"));
        // The type "x" is no number and reads as 0, while the record itself stays.
        QCOMPARE(describe(t.stations[1]), QStringLiteral("2|Zwei|u|l|0|5"));
        // An empty Se element still becomes a record, with zeros and empty texts.
        QCOMPARE(describe(t.stations[2]), QStringLiteral("0||||0|0"));
        QCOMPARE(t.channels.size(), 1);
        // The genre texts "3,,7", "3,x" and "" add up to 3,7,3,0: empty parts are dropped, repeats
        // are kept, a part that is no number becomes 0, and a second G element appends.
        QCOMPARE(describe(t.channels[0]), QStringLiteral("10|1|Live|Text|Text EN|3,7,3,0|1,2|c|d"));
        QCOMPARE(t.streams.size(), 1);
        QCOMPARE(describe(t.streams[0]), QStringLiteral("100|10|http://s|3|128"));
        // The empty id between 12 and 15 is skipped and leaves no stray comma.
        QCOMPARE(t.deletedStations, QStringLiteral("12,15"));
        QCOMPARE(t.deletedChannels, QStringLiteral("20"));
        QCOMPARE(t.deletedStreams, QStringLiteral("30,31"));
    }

    // Channels is already closed when the deleted block arrives after a stream, so id 7 must be
    // filed under streams.
    void deletedBlockAfterARecordBelongsToItsSection()
    {
        SenderXMLHandler h;
        StationTarget t;
        t.attach(h);
        QVERIFY(parse(&h,
            decl("<UpdateDBResp><Channels><Ch><Id>1</Id></Ch></Channels>"
                 "<Streams><St><Id>2</Id></St><deleted><id>7</id></deleted>"
                 "</Streams></UpdateDBResp>")));
        QCOMPARE(t.deletedStreams, QStringLiteral("7"));
        QVERIFY(t.deletedChannels.isEmpty());
    }

    // Text collected before a child element is discarded when the child begins, so "vor" and
    // "fett" are lost and "nach" remains. The station also stands directly under the root, which
    // shows that the handler does not insist on a Stations section.
    void valueOfAnElementWithChildrenIsTheTextAfterThem()
    {
        SenderXMLHandler h;
        StationTarget t;
        t.attach(h);
        QVERIFY(parse(&h,
            decl("<UpdateDBResp><Se><N>vor<b>fett</b>nach</N><Logo>x</Logo></Se>"
                 "</UpdateDBResp>")));
        QCOMPARE(t.stations.value(0).name, QStringLiteral("nach"));
    }

    // The channel is in the list as soon as its id has been read, even though its name is cut. No
    // page tags were reached, so both page numbers are still 0.
    void cutStationAnswerKeepsWhatWasReadAndSaysSo()
    {
        SenderXMLHandler h;
        StationTarget t;
        t.attach(h);
        QVERIFY(!parse(&h, decl("<UpdateDBResp><Channels><Ch><Id>5</Id><N>Hal")));
        QCOMPARE(t.channels.size(), 1);
        QCOMPARE(t.channels[0].id, 5);
        QCOMPARE(h.page, 0);
        QCOMPARE(h.morePages, 0);
    }

    // With streamList as the sole destination, the station, the channel and the deleted id must be
    // passed over without disturbing the stream between them.
    void recordsWithoutTheirListAreDropped()
    {
        SenderXMLHandler h;
        QList<StreamRow> streams;
        h.streamList = &streams;
        QVERIFY(parse(&h,
            decl("<UpdateDBResp><Se><Id>1</Id><N>a</N></Se><Ch><Id>2</Id></Ch>"
                 "<St><Id>3</Id></St><deleted><id>4</id></deleted></UpdateDBResp>")));
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams[0].id, 3);
    }

    // Of the seven rating elements three are kept. Those without an id, or with "x", "-1" or
    // 4294967297, are dropped, and the negative sum of id 6 becomes 0.
    void ratingAnswer()
    {
        SenderXMLHandler h;
        QList<cRating *> ratings;
        QString stamp;
        h.ratingList = &ratings;
        h.timestampTarget = &stamp;
        QVERIFY(parse(&h,
            decl("<UpdateSenderRatingResp><rating id=\"1\" sum=\"20\" ct=\"5\"/>"
                 "<Timestamp>20240102120000</Timestamp><rating/>"
                 "<rating id=\"5\"/><rating id=\"x\" sum=\"-3\" ct=\"2\"/>"
                 "<rating id=\"-1\" sum=\"1\" ct=\"1\"/><rating id=\"4294967297\" ct=\"1\"/>"
                 "<rating id=\"6\" sum=\"-3\" ct=\"2\"/></UpdateSenderRatingResp>")));
        QCOMPARE(stamp, QStringLiteral("20240102120000"));
        // Totals whose id is no id are left out; a total that is no number reads as 0.
        QCOMPARE(ratings.size(), 3);
        // The outer parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE((QList<uint> {ratings[0]->id, ratings[0]->sum, ratings[0]->ct}),
            (QList<uint> {1, 20, 5}));
        QCOMPARE((QList<uint> {ratings[1]->id, ratings[1]->sum, ratings[1]->ct}),
            (QList<uint> {5, 0, 0}));
        QCOMPARE((QList<uint> {ratings[2]->id, ratings[2]->sum, ratings[2]->ct}),
            (QList<uint> {6, 0, 2}));
        qDeleteAll(ratings);
    }

    // ratingList is not set, so the rating has nowhere to go, while the timestamp after it must
    // still be read.
    void ratingWithoutTargetCreatesNothing()
    {
        SenderXMLHandler h;
        QString stamp;
        h.timestampTarget = &stamp;
        QVERIFY(parse(&h,
            decl("<UpdatePodcastRatingResp><rating id=\"1\" sum=\"2\" ct=\"3\"/>"
                 "<Timestamp>t</Timestamp></UpdatePodcastRatingResp>")));
        QCOMPARE(stamp, QStringLiteral("t"));
    }
};

// The class carries Q_OBJECT in a .cpp file, so its generated moc code has to be included here,
// after the class definition.
VELMORA_TEST_MAIN(CatalogueParsersTest)
#include "tst_catalogueparsers.moc"
