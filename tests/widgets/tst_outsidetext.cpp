// Texts from outside the program: bounded where they enter, cut with "…" where they are drawn,
// with work that does not grow with their length, and isolated from their neighbours.

#include "TestMain.h"
#include "WidgetTestKit.h"

#include "core/OutsideText.h"
#include "service/PodcastFolgenXMLHandler.h"
#include "service/SenderXMLHandler.h"
#include "service/XmlReader.h"
#include "store/CatalogueRows.h"
#include "widgets/ElidedText.h"
#include "widgets/Label.h"

#include <QFontMetrics>
#include <QTextLayout>

using namespace velmora::test;

namespace
{

constexpr int kFont = 4;
const QChar kEllipsis(0x2026);
// RIGHT-TO-LEFT OVERRIDE: what follows it is drawn right to left, neighbours included.
const QChar kOverride(0x202E);

// A hostile title: two million characters.
QString hugeTitle()
{
    return QString(2'000'000, QLatin1Char('W'));
}

// Where the character at `position` of `text` starts on the line, in pixels from its left.
qreal xOf(const QString &text, int position)
{
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.cursorToX(position);
}

} // namespace

class OutsideTextTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void boundedKeepsShortAndCutsLong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("within") << QStringLiteral("Radio") << 5 << QStringLiteral("Radio");
        QTest::newRow("cut") << QStringLiteral("Radiosender") << 6
                             << QStringLiteral("Radio") + kEllipsis;
        // U+1F600 is two UTF-16 units: a cut between them would leave half a character.
        QTest::newRow("surrogate pair")
            << QStringLiteral("abcd") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("xyz")
            << 6 << QStringLiteral("abcd") + kEllipsis;
        QTest::newRow("nothing") << QStringLiteral("abc") << 0 << QString();
    }
    void boundedKeepsShortAndCutsLong()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(OutsideText::bounded(text, length), expected);
    }

    void namesAndDescriptionsHaveTheirBounds()
    {
        const QString name = OutsideText::name(hugeTitle());
        QCOMPARE(name.size(), OutsideText::NameLength);
        QVERIFY(name.endsWith(kEllipsis));
        const QString about = OutsideText::description(hugeTitle());
        QCOMPARE(about.size(), OutsideText::DescriptionLength);
        const QString real = QStringLiteral("Die Morgensendung mit Nachrichten, Wetter und Musik");
        QCOMPARE(OutsideText::name(real), real);
    }

    // A name that turns the direction around cannot reach the text after it.
    void isolatedNameKeepsItsNeighboursInOrder()
    {
        const QString name = kOverride + QStringLiteral("Sender");
        const QString open = QStringLiteral("A ") + name + QStringLiteral(" 12:00");
        const QString closed =
            QStringLiteral("A ") + OutsideText::isolated(name) + QStringLiteral(" 12:00");
        const int timeOpen = open.indexOf(QStringLiteral("12"));
        const int timeClosed = closed.indexOf(QStringLiteral("12"));
        // Without the isolate the override reverses the time: its "1" is drawn right of its "2".
        QVERIFY(xOf(open, timeOpen) > xOf(open, timeOpen + 1));
        QVERIFY(xOf(closed, timeClosed) < xOf(closed, timeClosed + 1));
        QVERIFY(xOf(closed, 0) < xOf(closed, timeClosed));
    }

    void isolatedBalancesItsOwnMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inside");
        const QChar pdi(0x2069);
        const QChar lri(0x2066);
        QTest::newRow("plain") << QStringLiteral("abc") << QStringLiteral("abc");
        // An end without a start would end the isolate around the name early.
        QTest::newRow("stray end") << QStringLiteral("ab") + pdi + kOverride + QStringLiteral("c")
                                   << QStringLiteral("ab") + kOverride + QStringLiteral("c");
        // An isolate left open would swallow the end meant for the name's own isolate.
        QTest::newRow("open isolate")
            << lri + QStringLiteral("abc") << lri + QStringLiteral("abc") + pdi;
        QTest::newRow("closed isolate")
            << lri + QStringLiteral("a") + pdi << lri + QStringLiteral("a") + pdi;
    }
    void isolatedBalancesItsOwnMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, inside);
        QCOMPARE(OutsideText::isolated(text), QChar(0x2068) + inside + QChar(0x2069));
        QCOMPARE(OutsideText::isolated(QString()), QString());
    }

    // The room, not the text, sets the work: a two-million-character title is cut to what 200
    // pixels can show, and the cut ends in "…" like any other.
    void cutOfAHugeTextEndsInEllipsis_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("room for a few") << 200;
        QTest::newRow("room for none") << 0;
    }
    void cutOfAHugeTextEndsInEllipsis()
    {
        QFETCH(int, width);
        const QFontMetrics metrics {QFont()};
        const QString cut = ElidedText::cut(hugeTitle(), metrics, width);
        QVERIFY(cut.size() < 500);
        QVERIFY(metrics.horizontalAdvance(cut) <= std::max(width, 0) || cut.size() <= 1);
        QVERIFY(ElidedText::isCut(hugeTitle(), metrics, width));
        // Thin characters that would all fit their room when counted alone are still cut.
        const QString thin(100000, QChar(0x200B));
        QVERIFY(ElidedText::cut(thin, metrics, width).endsWith(kEllipsis) || width == 0);
    }

    void cutKeepsWhatFits()
    {
        const QFontMetrics metrics {QFont()};
        const QString name = QStringLiteral("Testsender");
        QCOMPARE(ElidedText::cut(name, metrics, 1000), name);
        QVERIFY(!ElidedText::isCut(name, metrics, 1000));
        QCOMPARE(ElidedText::outside(name, metrics, 1000), OutsideText::isolated(name));
    }

    // A label for an outside name shows a name too long for it cut, with the whole name in its
    // tooltip; a name that fits shows whole and keeps the label's own tooltip.
    void labelCutsWithEllipsisAndTooltip_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << false << 1;
        QTest::newRow("two lines") << true << 2;
    }
    void labelCutsWithEllipsisAndTooltip()
    {
        QFETCH(bool, wrap);
        QFETCH(int, lines);
        auto *label = new Label(kFont, QString(), host->widget());
        label->setWordWrap(wrap);
        label->setToolTip(QStringLiteral("eigener Hinweis"));
        label->setElideWhenCut(true, lines);
        label->setGeometry(10, 10, 120, 80);
        label->show();
        const QString longName = QStringLiteral("Ein sehr langer Sendername, der nicht in die "
                                                "Zeile passt und weit darüber hinaus reicht");
        label->setText(longName);
        QVERIFY(label->isTextCut());
        QVERIFY2(label->text().endsWith(kEllipsis), qPrintable(label->text()));
        QCOMPARE(label->text().count(QLatin1Char('\n')), lines - 1);
        QCOMPARE(label->toolTip(), longName);
        QCOMPARE(label->wholeText(), longName);
        QVERIFY(label->textFits());

        label->setText(QStringLiteral("Kurz"));
        QVERIFY(!label->isTextCut());
        QCOMPARE(label->text(), QStringLiteral("Kurz"));
        QCOMPARE(label->toolTip(), QStringLiteral("eigener Hinweis"));

        // Room made later shows a cut text whole again.
        label->setText(longName);
        label->resize(3000, 80);
        QVERIFY(!label->isTextCut());
        QCOMPARE(label->text(), longName);
    }

    void labelShowsAHugeTitleCut()
    {
        auto *label = new Label(kFont, QString(), host->widget());
        label->setWordWrap(false);
        label->setElideWhenCut(true);
        label->setGeometry(10, 10, 200, 30);
        label->show();
        label->setText(hugeTitle());
        QVERIFY(label->text().size() < 1000);
        QVERIFY(label->text().endsWith(kEllipsis));
        QVERIFY(label->toolTip().size() <= OutsideText::DescriptionLength);
    }

    // Where the service's answers enter: a name and a description of the wrong size are kept
    // at their bounds.
    void serviceAnswerTextsAreBounded()
    {
        const QByteArray big(3'000'000, 'x');
        const QByteArray stations = "<UpdateDBResp><Stations><Se><Id>7</Id><N>" + big +
            "</N></Se></Stations></UpdateDBResp>";
        QList<BroadcasterRow> senders;
        SenderXMLHandler stationHandler;
        stationHandler.senderList = &senders;
        XmlReader reader;
        reader.setHandler(&stationHandler);
        QVERIFY(reader.parse(stations));
        QCOMPARE(senders.size(), 1);
        QCOMPARE(senders.first().name.size(), OutsideText::NameLength);

        const QByteArray episodes = "<r><FOLGE pod_id=\"3\" titel=\"" + big + "\" description=\"" +
            big + "\" enc_url=\"http://127.0.0.1:9/a.mp3\"/></r>";
        QList<EpisodeRow> folgen;
        PodcastFolgenXMLHandler episodeHandler;
        episodeHandler.folgenList = &folgen;
        reader.setHandler(&episodeHandler);
        QVERIFY(reader.parse(episodes));
        QCOMPARE(folgen.size(), 1);
        QCOMPARE(folgen.first().titel.size(), OutsideText::NameLength);
        QCOMPARE(folgen.first().description.size(), OutsideText::DescriptionLength);
    }
};

VELMORA_TEST_MAIN(OutsideTextTest)
#include "tst_outsidetext.moc"
