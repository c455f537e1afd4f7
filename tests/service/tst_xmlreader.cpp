/*
 * Feeds byte arrays to XmlReader and compares the callbacks it makes with the expected walk, its
 * return value and its error state. A slot whose name ends in _data fills a table, and Qt Test
 * runs the slot of the same name without that ending once per row, fetching the columns by name.
 * Each test declares its handler before the reader that holds a pointer to it, so the handler
 * outlives the reader. Most tests record with RecordingHandler; those that need exact text calls,
 * namespace names or copies of attributes define a small handler of their own.
 */
#include "TestMain.h"

#include "service/SenderXMLHandler.h"
#include "service/XmlReader.h"

#include <QStringList>

namespace
{

// Writes every callback down as one line, so a test can compare the whole walk.
class RecordingHandler : public XmlHandler
{
public:
    // The event is written before the stop is decided, so the element that stops the walk is still
    // on record. With stopAt left empty no element matches, because element names are not empty,
    // and the walk runs to its end.
    bool startElement(const QString &, const QString &localName, const QString &,
        const XmlAttributes &atts) override
    {
        QString line = QStringLiteral("<") + localName;
        // The two-argument arg() fills both places in one pass, so a percent sign inside a name or
        // value is not taken for a placeholder.
        for (int i = 0; i < atts.count(); ++i)
            line += QStringLiteral(" %1=%2").arg(atts.qName(i), atts.value(i));
        events << line;
        return stopAt != localName;
    }
    bool endElement(const QString &, const QString &localName, const QString &) override
    {
        events << QStringLiteral("/") + localName;
        return true;
    }
    // Text events are the ones that start with a quote; the others start with "<", "/" or "?". A
    // further piece goes in just before the closing quote: "a" followed by a call with b becomes
    // "ab" within one pair of quotes. A test that must count the calls therefore needs another
    // handler.
    bool characters(const QString &text) override
    {
        // Adjacent calls for one text are joined; how the reader splits text is its own business.
        if (!events.isEmpty() && events.last().startsWith(QLatin1Char('"')))
            events.last().insert(events.last().size() - 1, text);
        else
            events << QStringLiteral("\"%1\"").arg(text);
        return true;
    }
    bool processingInstruction(const QString &target, const QString &data) override
    {
        events << QStringLiteral("?%1 %2").arg(target, data);
        return true;
    }
    // Counts instead of setting a flag, so a test can demand exactly one report for a broken
    // document and none when the handler itself ended the walk.
    bool fatalError(const XmlParseError &error) override
    {
        ++fatalErrors;
        lastError = error.message;
        return true;
    }
    QString errorString() const override { return QStringLiteral("stopped by the handler"); }

    QStringList events;
    int fatalErrors = 0;
    QString lastError;
    QString stopAt;
};

// The declaration names no encoding, so documents built here exercise what the reader does by
// default: UTF-8, with Latin-1 for bytes that do not form it. Rows that need a declared encoding,
// a DOCTYPE or no declaration spell out the whole document.
QByteArray decl(const QByteArray &body)
{
    return QByteArray("<?xml version=\"1.0\"?>") + body;
}

} // namespace

// Qt Test finds the tests through the meta-object, which is why they are private slots. A row must
// stream its values in the order and with the types of the addColumn() calls before it, since the
// test fetches them by column name and type.
class XmlReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walksDocument_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("elements, attributes and text")
            << decl("<r a=\"1\"><x b=\"two\">t</x></r>")
            << QStringList {"<r a=1", "<x b=two", "\"t\"", "/x", "/r"};
        // XML itself predefines only five entities, and nbsp and uuml are not among them. Without
        // a DOCTYPE they are undeclared, yet the document must not fail: they add nothing, and a
        // and b end up side by side.
        QTest::newRow("undeclared entity reads as empty text")
            << decl("<r>a&nbsp;b&uuml;</r>") << QStringList {"<r", "\"ab\"", "/r"};
        QTest::newRow("predefined and numeric references")
            << decl("<r>&amp;&lt;&gt;&quot;&apos;&#228;&#x20AC;</r>")
            << QStringList {"<r", "\"&<>\"'\u00e4\u20ac\"", "/r"};
        QTest::newRow("valid UTF-8 stays UTF-8")
            << decl("<r>\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb5</r>")
            << QStringList {"<r",
                   QStringLiteral("\"\u00e4\u20ac") + QString::fromUtf8("\xf0\x9f\x8e\xb5") + "\"",
                   "/r"};
        // The fallback works byte by byte and not for the whole document: F6 alone reads as
        // U+00F6, the pair C3 A4 in the same text is still decoded as UTF-8 to U+00E4, and E4 FC
        // become two characters.
        QTest::newRow("invalid UTF-8 bytes read as Latin-1")
            << decl("<r>K\xf6ln \xc3\xa4 \xe4\xfc</r>")
            << QStringList {"<r", "\"K\u00f6ln \u00e4 \u00e4\u00fc\"", "/r"};
        // E2 82 is the start of a three-byte character, but "<" follows where the third byte
        // should be. Both bytes then read as Latin-1, and the "<" must still open the end tag
        // instead of being swallowed.
        QTest::newRow("cut UTF-8 sequence before a tag")
            << decl("<r>\xe2\x82</r>") << QStringList {"<r", "\"\u00e2\u0082\"", "/r"};
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not allow.
        // The three bytes therefore give three characters.
        QTest::newRow("encoded surrogate is not UTF-8")
            << decl("<r>\xed\xa0\x80</r>") << QStringList {"<r", "\"\u00ed\u00a0\u0080\"", "/r"};
        // C0 AF would decode to 2F, a slash, written in two bytes where one is enough. UTF-8
        // forbids that, so the bytes read as two Latin-1 characters.
        QTest::newRow("overlong encoding is not UTF-8")
            << decl("<r>\xc0\xaf</r>") << QStringList {"<r", "\"\u00c0\u00af\"", "/r"};
        QTest::newRow("declared Latin-1 is decoded as declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe4</r>")
            << QStringList {"<r", "\"\u00e4\"", "/r"};
        // Inside CDATA neither tags nor references count, so &amp; stays five characters here,
        // while the row with predefined references turns it into one.
        QTest::newRow("CDATA is character data") << decl("<r><![CDATA[<b>&amp;</b>]]></r>")
                                                 << QStringList {"<r", "\"<b>&amp;</b>\"", "/r"};
        QTest::newRow("processing instruction inside the document")
            << decl("<r><?note keep this?></r>") << QStringList {"<r", "?note keep this", "/r"};
        QTest::newRow("byte-order mark before the declaration")
            << QByteArray("\xEF\xBB\xBF") + decl("<r/>") << QStringList {"<r", "/r"};
        // The declaration is optional, and the first byte may already belong to the root.
        QTest::newRow("no declaration at all")
            << QByteArray("<r>1</r>") << QStringList {"<r", "\"1\"", "/r"};
    }

    void walksDocument()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, events);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        // On failure the message carries the reader's own error, which tells why a document that
        // should be read was refused.
        QVERIFY2(reader.parse(document), qPrintable(reader.errorString()));
        QVERIFY(reader.rootClosed());
        QVERIFY(!reader.hadError());
        QCOMPARE(handler.events, events);
        QCOMPARE(handler.fatalErrors, 0);
    }

    void zeroPaddingAndTrailingBytesAfterRootAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("zero padding") << decl("<r>v</r>") + QByteArray(107, '\0');
        QTest::newRow("garbage after the root") << decl("<r>v</r>junk<x>");
        QTest::newRow("second root element") << decl("<r>v</r><r>w</r>");
    }

    // The walk is complete at the end tag of the root. What follows must neither produce events
    // nor turn the result into an error, even where it looks like markup, such as the open <x> or
    // a second root.
    void zeroPaddingAndTrailingBytesAfterRootAreIgnored()
    {
        QFETCH(QByteArray, document);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(reader.parse(document));
        QCOMPARE(handler.events, (QStringList {"<r", "\"v\"", "/r"}));
        QCOMPARE(handler.fatalErrors, 0);
    }

    void brokenDocumentKeepsWhatWasReadAndSaysSo_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("events");

        // Text is handed out once markup ends it. The 1 and the 2 are followed by end tags, but
        // after 3 the input stops, so the number may be incomplete and does not appear.
        QTest::newRow("cut inside a record")
            << decl("<r><a>1</a><b>2</b><c>3")
            << QStringList {"<r", "<a", "\"1\"", "/a", "<b", "\"2\"", "/b", "<c"};
        QTest::newRow("cut inside a tag")
            << decl("<r><a>1</a><b") << QStringList {"<r", "<a", "\"1\"", "/a"};
        // Built from pieces, because a zero byte inside a plain literal would end the QByteArray
        // made from it. The same byte that is ignored after the root is an error before the root
        // is closed.
        QTest::newRow("zero byte inside the document") << decl("<r><a>1</a>") +
                QByteArray(1, '\0') + "<b>2</b></r>" << QStringList {"<r", "<a", "\"1\"", "/a"};
        // The text is reported because </b> ends it, even though that tag is then refused. No end
        // event for a is made up to balance the walk.
        QTest::newRow("mismatched end tag")
            << decl("<r><a>1</b></r>") << QStringList {"<r", "<a", "\"1\""};
        QTest::newRow("bytes before the declaration")
            << QByteArray("xx") + decl("<r/>") << QStringList {};
        QTest::newRow("garbage") << QByteArray("\x13\x99garbage\x01") << QStringList {};
        QTest::newRow("empty") << QByteArray() << QStringList {};
        // Well formed as far as it goes, but without a root element there is no document, so this
        // counts as an error like the empty input.
        QTest::newRow("declaration only") << decl("") << QStringList {};
    }

    // Sets out what a failed parse leaves behind: events already delivered stay valid, the error
    // is reported to the handler exactly once, and the handler receives the same message the
    // reader keeps.
    void brokenDocumentKeepsWhatWasReadAndSaysSo()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, events);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(!reader.parse(document));
        QVERIFY(!reader.rootClosed());
        QVERIFY(reader.hadError());
        QVERIFY(!reader.errorString().isEmpty());
        QCOMPARE(handler.fatalErrors, 1);
        QCOMPARE(handler.lastError, reader.errorString());
        QCOMPARE(handler.events, events);
    }

    // A false return from the handler ends the walk at once: neither the end of b nor anything of
    // c arrives. The reader takes its message from the handler's errorString() and does not call
    // fatalError(), since the document was not at fault.
    void handlerCanStopTheWalk()
    {
        RecordingHandler handler;
        handler.stopAt = QStringLiteral("b");
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(!reader.parse(decl("<r><a/><b/><c/></r>")));
        QCOMPARE(handler.events, (QStringList {"<r", "<a", "/a", "<b"}));
        QCOMPARE(reader.errorString(), QStringLiteral("stopped by the handler"));
        QCOMPARE(handler.fatalErrors, 0);
    }

    // The failed first parse leaves an open element and an error behind. The second must start
    // from a clean state, or the old message would still be there after a success.
    void readerCanBeUsedAgain()
    {
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(!reader.parse(decl("<r>")));
        QVERIFY(reader.parse(decl("<r/>")));
        QVERIFY(!reader.hadError());
        QVERIFY(reader.errorString().isEmpty());
    }

    void senderHandlerTextIsWhatFollowsTheLastTag()
    {
        // The base handler empties its text at every tag: the value of an element with children
        // is only what comes after the last child's end tag.
        struct Probe : SenderXMLHandler {
            // The text has to be read before the base method runs, since that call empties it. For
            // the document below, "before" is lost when <i> opens, i sees "inner", and N sees only
            // "after".
            bool endElement(const QString &ns, const QString &local, const QString &q) override
            {
                seen << local + QLatin1Char('=') + currentText;
                return SenderXMLHandler::endElement(ns, local, q);
            }
            QStringList seen;
        } probe;
        XmlReader reader;
        reader.setHandler(&probe);
        QVERIFY(reader.parse(decl("<r><N>before<i>inner</i>after</N><T> 7 </T></r>")));
        // The spaces around 7 are kept, so trimming is left to whoever uses the text. The root
        // ends with nothing, because no text follows </T>.
        QCOMPARE(probe.seen, (QStringList {"i=inner", "N=after", "T= 7 ", "r="}));
        QVERIFY(probe.currentText.isEmpty());
        QCOMPARE(probe.context, 0);
        QCOMPARE(probe.page, 0);
        QCOMPARE(probe.morePages, 0);
    }

    // The base handler is used as it is here, so a cut document must pass through its own
    // fatalError() and still end as a failed parse.
    void senderHandlerAcceptsFatalErrorSilently()
    {
        SenderXMLHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(!reader.parse(decl("<r><a>partial")));
        QVERIFY(reader.hadError());
    }

    void hostileDocumentsEndWithoutCrash_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("deep nesting") << decl(QByteArray("<a>").repeated(20000));
        // Every entity holds ten of the one before: a is 10 characters, b 100, and so on to g with
        // 10 million. Four references to g would make 40 million characters from a few hundred
        // bytes.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                          "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]><r>&g;&g;&g;&g;</r>");
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                          "\"file:///etc/passwd\">]><r>&x;</r>");
    }

    // The result of parse() is left open on purpose of the table: what counts is that the call
    // returns, that no line of the local file shows up, and that the recorded text stays under two
    // million characters.
    void hostileDocumentsEndWithoutCrash()
    {
        QFETCH(QByteArray, document);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        reader.parse(document);
        // as_const keeps the loop from detaching, and so copying, the shared list.
        for (const QString &e : std::as_const(handler.events))
            QVERIFY(!e.contains(QStringLiteral("root:")));
        QVERIFY(handler.events.join(QString()).size() < 2000000);
    }

    void hostileDocumentsAreFatalErrors_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("maxEvents");

        // Counting from 0 up to and including MaxDepth gives MaxDepth + 1 open tags, one more than
        // allowed. All are closed again, so the depth alone can be the reason for the error.
        QByteArray deep;
        for (int i = 0; i <= XmlReader::MaxDepth; ++i)
            deep += "<a>";
        for (int i = 0; i <= XmlReader::MaxDepth; ++i)
            deep += "</a>";
        // At most MaxDepth events means the start tags within the limit may be reported, but not
        // the one beyond it.
        QTest::newRow("closed nesting one level too deep") << decl(deep) << XmlReader::MaxDepth;
        // Here f stands for a million characters and is used twice, so two million would come out.
        // Only the start of r may be reported, none of the expanded text.
        QTest::newRow("entity amplification")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                          "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><r>&f;&f;</r>")
            << 1;
        QTest::newRow("undeclared namespace prefix") << decl("<r><x:a/></r>") << 1;
        QTest::newRow("control character") << decl("<r>a\x01</r>") << 1;
        // Fails before any element is reached, hence no events at all.
        QTest::newRow("encoding nobody knows")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-unheard-of\"?><r/>") << 0;
    }

    // maxEvents is an upper bound and not an exact count, so the reader may stop earlier than the
    // row allows.
    void hostileDocumentsAreFatalErrors()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, maxEvents);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(!reader.parse(document));
        QVERIFY(reader.hadError());
        QCOMPARE(handler.fatalErrors, 1);
        QVERIFY2(
            handler.events.size() <= maxEvents, qPrintable(handler.events.join(',').left(200)));
        // Whatever was reported stays far below what the document would have grown to.
        QVERIFY(handler.events.join(QString()).size() < 1000000);
    }

    // The counterpart to the row that is one level too deep: exactly MaxDepth levels must pass.
    // The events are a start and an end for each level plus the one text in the middle.
    void nestingUpToTheLimitIsRead()
    {
        QByteArray deep;
        for (int i = 0; i < XmlReader::MaxDepth; ++i)
            deep += "<a>";
        deep += "x";
        for (int i = 0; i < XmlReader::MaxDepth; ++i)
            deep += "</a>";
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY2(reader.parse(decl(deep)), qPrintable(reader.errorString()));
        QCOMPARE(handler.events.size(), 2 * XmlReader::MaxDepth + 1);
    }

    // The reference leaves no trace, so a and b join into one text. An expanded file would put its
    // content between them.
    void externalEntityIsNeverRead()
    {
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        reader.parse(QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                                "\"file:///etc/hostname\">]><r>a&x;b</r>"));
        QCOMPARE(handler.events, (QStringList {"<r", "\"ab\"", "/r"}));
    }

    void cutAnswersKeepWhatWasWhole_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("events");

        // An element is reported only when its start tag is complete, so b is missing although its
        // name was already read.
        QTest::newRow("inside an attribute value")
            << decl("<r><a v=\"1\"/><b v=\"2") << QStringList {"<r", "<a v=1", "/a"};
        QTest::newRow("inside a character reference")
            << decl("<r><a>x</a>&#22") << QStringList {"<r", "<a", "\"x\"", "/a"};
        // Stricter than the mismatched tag: </a never closes, so even the x before it is held
        // back.
        QTest::newRow("inside an end tag") << decl("<r><a>x</a") << QStringList {"<r", "<a"};
        QTest::newRow("inside a CDATA section")
            << decl("<r><a/><![CDATA[half") << QStringList {"<r", "<a", "/a"};
        QTest::newRow("after a cut UTF-8 sequence")
            << decl("<r><a/>\xc3") << QStringList {"<r", "<a", "/a"};
        // A name cannot start with a digit, so <1/> is refused, but its "<" has already ended the
        // text and "kept" is handed out.
        QTest::newRow("text ended by markup before a garbled tag")
            << decl("<r>kept<1/></r>") << QStringList {"<r", "\"kept\""};
    }

    void cutAnswersKeepWhatWasWhole()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, events);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(!reader.parse(document));
        QCOMPARE(handler.fatalErrors, 1);
        QCOMPARE(handler.events, events);
    }

    // Unlike RecordingHandler, this handler does not join pieces, so it sees the real calls.
    // References, a comment and a CDATA section do not break a run; the tag <x/> does, which
    // leaves exactly two texts.
    void textRunIsOneCall()
    {
        struct Counter : XmlHandler {
            bool characters(const QString &text) override
            {
                texts << text;
                return true;
            }
            QStringList texts;
        } counter;
        XmlReader reader;
        reader.setHandler(&counter);
        QVERIFY(
            reader.parse(decl("<r>a&amp;b\nc<!-- note -->d<![CDATA[<e>]]>&#228;&nbsp;f<x/>g</r>")));
        QCOMPARE(counter.texts, (QStringList {"a&b\ncd<e>\u00e4f", "g"}));
    }

    void largeAnswerAcrossSlices()
    {
        // Far more than the reader hands the parser at once, with characters of two, three and
        // four bytes and stray Latin-1 bytes at every offset.
        QByteArray body;
        QString expected;
        for (int i = 0; i < 60000; ++i) {
            // Each round adds 11 bytes: characters of two, three and four bytes, a lone E4 and a
            // hyphen. The hyphen keeps E4 from being taken as the start of a longer character.
            // Over 60000 rounds that is 660000 bytes, used once as attribute and once as text.
            body += "\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb5\xe4-";
            expected += QStringLiteral("\u00e4\u20ac") + QString::fromUtf8("\xf0\x9f\x8e\xb5") +
                QStringLiteral("\u00e4-");
        }
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY(reader.parse(decl("<r a=\"" + body + "\">" + body + "</r>")));
        QCOMPARE(handler.events.size(), 3);
        QCOMPARE(handler.events.at(0), QStringLiteral("<r a=") + expected);
        QCOMPARE(handler.events.at(1), QLatin1Char('"') + expected + QLatin1Char('"'));
    }

    void declaredEncodingsAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("events");

        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00e4\">\u20ac</r>");
        // FF FE marks little-endian UTF-16. The units below are copied as they lie in memory, two
        // bytes each, so mark and text agree on a little-endian host.
        QByteArray utf16("\xff\xfe");
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with its byte-order mark")
            << utf16 << QStringList {"<r a=\u00e4", "\"\u20ac\"", "/r"};
        QTest::newRow("declared Latin-1 in an attribute")
            << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r a=\"\xfc\"/>")
            << QStringList {"<r a=\u00fc", "/r"};
        QTest::newRow("stray bytes in an attribute")
            << decl("<r a=\"K\xf6ln\"/>") << QStringList {"<r a=K\u00f6ln", "/r"};
    }

    void declaredEncodingsAreDecoded()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, events);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        QVERIFY2(reader.parse(document), qPrintable(reader.errorString()));
        QCOMPARE(handler.events, events);
    }

    void repeatedValuesReadAsThemselves()
    {
        // Values seen before are handed out again from what the reader kept: each must still be
        // exactly its own text, also where only a late character differs.
        struct Values : XmlHandler {
            bool startElement(const QString &, const QString &local, const QString &,
                const XmlAttributes &atts) override
            {
                // Only e elements count; asking r for its missing attribute would put an extra
                // empty entry at the front of the list.
                if (local == QLatin1String("e"))
                    values << atts.value(QLatin1String("v"));
                return true;
            }
            bool characters(const QString &text) override
            {
                values << text;
                return true;
            }
            QStringList values;
        } values;
        const QByteArray a = "\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb5";
        // Differs from a only in its last byte, B6 instead of B5, so a comparison by length or by
        // the first characters would mix the two up.
        const QByteArray b = "\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb6";
        XmlReader reader;
        reader.setHandler(&values);
        // The order a, b, a makes the first value come back after a near twin was seen. Each value
        // appears as attribute and then as text, which gives the pairs in the expected list.
        QVERIFY(reader.parse(decl("<r><e v=\"" + a + "\">" + a + "</e><e v=\"" + b + "\">" + b +
            "</e><e v=\"" + a + "\">" + a + "</e><e v=\"ab\"/><e v=\"ac\"/><e v=\"\"/></r>")));
        const QString sa = QString::fromUtf8(a);
        const QString sb = QString::fromUtf8(b);
        QCOMPARE(values.values,
            (QStringList {
                sa, sa, sb, sb, sa, sa, QStringLiteral("ab"), QStringLiteral("ac"), QString()}));
    }

    void namesAndAttributes()
    {
        struct Names : XmlHandler {
            bool startElement(const QString &uri, const QString &local, const QString &q,
                const XmlAttributes &atts) override
            {
                names << uri + QLatin1Char('|') + local + QLatin1Char('|') + q;
                if (local == QLatin1String("a")) {
                    kept = atts;
                    emptyIsNull = atts.value(QLatin1String("e")).isNull();
                    absentIsNull = atts.value(QStringLiteral("none")).isNull();
                }
                return true;
            }
            QStringList names;
            XmlAttributes kept;
            // Both flags start with the opposite of what the test expects, so it fails if the
            // element a is never reported.
            bool emptyIsNull = true;
            bool absentIsNull = false;
        } names;
        XmlReader reader;
        reader.setHandler(&names);
        QVERIFY(reader.parse(
            decl("<r xmlns:p=\"urn:x\"><p:a p:v=\"1&amp;2\" e=\"\" w=\"\u00e4\"/></r>")));
        // An element without a namespace has an empty first part. For p:a the parts are the
        // address bound to the prefix, the local name and the name as written.
        QCOMPARE(names.names, (QStringList {"|r|r", "urn:x|a|p:a"}));
        // A copy kept after the walk still reads its values.
        QCOMPARE(names.kept.count(), 3);
        QCOMPARE(names.kept.qName(0), QStringLiteral("p:v"));
        QCOMPARE(names.kept.localName(0), QStringLiteral("v"));
        QCOMPARE(names.kept.value(QStringLiteral("p:v")), QStringLiteral("1&2"));
        QCOMPARE(names.kept.value(QLatin1String("w")), QStringLiteral("\u00e4"));
        // Attributes keep the order of the document, counted from 0: p:v, e, w.
        QCOMPARE(names.kept.index(QLatin1String("e")), 1);
        // An empty value is an empty text (stored as ''), an absent one no text at all.
        QVERIFY(!names.emptyIsNull);
        QVERIFY(names.absentIsNull);
    }

    void manyNamesReadAsThemselves()
    {
        // More names than the reader keeps at hand, each new one met while the names of its own
        // tag are in use: every tag still reads with exactly its own names.
        struct Names : XmlHandler {
            bool startElement(const QString &uri, const QString &local, const QString &q,
                const XmlAttributes &) override
            {
                names << uri + QLatin1Char('|') + local + QLatin1Char('|') + q;
                return true;
            }
            bool endElement(const QString &uri, const QString &local, const QString &q) override
            {
                names << QLatin1Char('/') + uri + QLatin1Char('|') + local + QLatin1Char('|') + q;
                return true;
            }
            QStringList names;
        } names;
        QByteArray body = "<r>";
        QStringList expected = {QStringLiteral("|r|r")};
        // The second round repeats all 300 names, so they are met again after many others have
        // been read in between.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 300; ++i) {
                const QByteArray n = QByteArray::number(i);
                // For 7 this writes an element p7:e7 that declares its own prefix in the same tag,
                // with a plain e7 inside. The declaration binds only p7, so the inner element has
                // no namespace although it shares the local name.
                body += "<p" + n + ":e" + n + " xmlns:p" + n + "=\"urn:" + n + "\"><e" + n +
                    "/></p" + n + ":e" + n + ">";
                const QString s = QString::number(i);
                // arg() replaces every %1, so 7 gives "urn:7|e7|p7:e7". Each number adds four
                // entries: outer start, inner start, inner end, outer end.
                const QString start = QStringLiteral("urn:%1|e%1|p%1:e%1").arg(s);
                expected << start << QStringLiteral("|e%1|e%1").arg(s)
                         << QStringLiteral("/|e%1|e%1").arg(s) << QLatin1Char('/') + start;
            }
        }
        body += "</r>";
        expected << QStringLiteral("/|r|r");
        XmlReader reader;
        reader.setHandler(&names);
        QVERIFY2(reader.parse(decl(body)), qPrintable(reader.errorString()));
        QCOMPARE(names.names, expected);
    }
};

VELMORA_TEST_MAIN(XmlReaderTest)
#include "tst_xmlreader.moc"
