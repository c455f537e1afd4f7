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
    bool startElement(const QString &, const QString &localName, const QString &,
        const XmlAttributes &atts) override
    {
        QString line = QStringLiteral("<") + localName;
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

QByteArray decl(const QByteArray &body)
{
    return QByteArray("<?xml version=\"1.0\"?>") + body;
}

} // namespace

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
        QTest::newRow("invalid UTF-8 bytes read as Latin-1")
            << decl("<r>K\xf6ln \xc3\xa4 \xe4\xfc</r>")
            << QStringList {"<r", "\"K\u00f6ln \u00e4 \u00e4\u00fc\"", "/r"};
        QTest::newRow("cut UTF-8 sequence before a tag")
            << decl("<r>\xe2\x82</r>") << QStringList {"<r", "\"\u00e2\u0082\"", "/r"};
        QTest::newRow("overlong encoding is not UTF-8")
            << decl("<r>\xc0\xaf</r>") << QStringList {"<r", "\"\u00c0\u00af\"", "/r"};
        QTest::newRow("declared Latin-1 is decoded as declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe4</r>")
            << QStringList {"<r", "\"\u00e4\"", "/r"};
        QTest::newRow("CDATA is character data") << decl("<r><![CDATA[<b>&amp;</b>]]></r>")
                                                 << QStringList {"<r", "\"<b>&amp;</b>\"", "/r"};
        QTest::newRow("processing instruction inside the document")
            << decl("<r><?note keep this?></r>") << QStringList {"<r", "?note keep this", "/r"};
        QTest::newRow("byte-order mark before the declaration")
            << QByteArray("\xEF\xBB\xBF") + decl("<r/>") << QStringList {"<r", "/r"};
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

        QTest::newRow("cut inside a record")
            << decl("<r><a>1</a><b>2</b><c>3")
            << QStringList {"<r", "<a", "\"1\"", "/a", "<b", "\"2\"", "/b", "<c"};
        QTest::newRow("cut inside a tag")
            << decl("<r><a>1</a><b") << QStringList {"<r", "<a", "\"1\"", "/a"};
        QTest::newRow("zero byte inside the document") << decl("<r><a>1</a>") +
                QByteArray(1, '\0') + "<b>2</b></r>" << QStringList {"<r", "<a", "\"1\"", "/a"};
        QTest::newRow("mismatched end tag")
            << decl("<r><a>1</b></r>") << QStringList {"<r", "<a", "\"1\""};
        QTest::newRow("bytes before the declaration")
            << QByteArray("xx") + decl("<r/>") << QStringList {};
        QTest::newRow("garbage") << QByteArray("\x13\x99garbage\x01") << QStringList {};
        QTest::newRow("empty") << QByteArray() << QStringList {};
        QTest::newRow("declaration only") << decl("") << QStringList {};
    }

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
        QCOMPARE(probe.seen, (QStringList {"i=inner", "N=after", "T= 7 ", "r="}));
        QVERIFY(probe.currentText.isEmpty());
        QCOMPARE(probe.context, 0);
        QCOMPARE(probe.page, 0);
        QCOMPARE(probe.morePages, 0);
    }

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

    void hostileDocumentsEndWithoutCrash()
    {
        QFETCH(QByteArray, document);
        RecordingHandler handler;
        XmlReader reader;
        reader.setHandler(&handler);
        reader.parse(document);
        for (const QString &e : std::as_const(handler.events))
            QVERIFY(!e.contains(QStringLiteral("root:")));
        QVERIFY(handler.events.join(QString()).size() < 2000000);
    }
};

VELMORA_TEST_MAIN(XmlReaderTest)
#include "tst_xmlreader.moc"
