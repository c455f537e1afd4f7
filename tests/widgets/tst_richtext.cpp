/*
 * Markup goes through RichText::safe, and the result is judged in two ways: by what a text
 * document requests while it is laid out and painted, and by the exact string returned. The first
 * way uses a document that records requests instead of loading anything, paired with a check that
 * the wanted text survived, so an empty result cannot pass. The last test drives a Label through
 * its text formats and compares text() and accessibleName() along the way. A function ending in
 * _data supplies the rows for the test function of the same name.
 */
#include "TestMain.h"

#include "widgets/Label.h"
#include "widgets/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace
{

// A document that writes down every resource the text engine asks it for, and gives none.
class CountingDocument : public QTextDocument
{
public:
    QStringList asked;

protected:
    // Overriding this keeps the base class from fetching the URL. The returned variant is valid
    // but holds no bytes, so the engine gets an answer without any content to use.
    QVariant loadResource(int, const QUrl &name) override
    {
        asked << name.toString();
        return QVariant(QByteArray());
    }
};

// Lays the markup out and paints it, as a label would: every resource it refers to is asked for.
QStringList resourcesAskedFor(const QString &html)
{
    CountingDocument document;
    document.setHtml(html);
    // The width makes the document lay itself out in lines. Layout alone is not enough here,
    // because background pictures may be requested only once they are drawn.
    document.setTextWidth(300);
    QImage picture(320, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // Declared after the image, so the painter is destroyed first and ends its painting while the
    // image still exists.
    QPainter painter(&picture);
    document.drawContents(&painter);
    return document.asked;
}

} // namespace

// Markup from feeds and the service as labels show it: only a few formatting tags, nothing that
// makes the text engine read a file or an address; and labels that show plain text unless rich
// text is asked for.
class RichTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileMarkupLoadsNothing_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text"); // what must still be seen
        QTest::newRow("table background") << "<table background=\"file:///dev/zero\"><tr><td>Anna"
                                             "</td></tr></table>"
                                          << "Anna";
        QTest::newRow("body background") << "<body background=file:///dev/zero>Anna</body>"
                                         << "Anna";
        QTest::newRow("cell background") << "<table><tr><td background='file:///dev/zero'>Anna"
                                         << "Anna";
        QTest::newRow("picture") << "Talk<img src=\"file:///etc/passwd\"> tonight"
                                 << "tonight";
        // Taking out just the inner img tag would join "im" and "g src=..." into a new picture
        // tag. The next row does the same with the inner tag placed right after the first bracket.
        QTest::newRow("split tag") << "<im<img>g src=file:///dev/zero>Anna"
                                   << "Anna";
        QTest::newRow("split tag, closing first") << "<<img>img src=file:///dev/zero>Anna"
                                                  << "Anna";
        QTest::newRow("picture in capitals") << "<IMG SRC=file:///dev/zero>Anna"
                                             << "Anna";
        QTest::newRow("style url") << "<p style=\"background-image:url(file:///dev/zero)\">Anna</p>"
                                   << "Anna";
        QTest::newRow("style sheet") << "<style>p{background-image:url(file:///dev/zero)}</style>"
                                        "<p>Anna</p>"
                                     << "Anna";
        QTest::newRow("linked sheet") << "<link rel=stylesheet href=file:///dev/zero>Anna"
                                      << "Anna";
        QTest::newRow("font face url") << "<font style=\"src:url(file:///dev/zero)\">Anna</font>"
                                       << "Anna";
        QTest::newRow("picture in a list") << "<ul><li><img src=x.png>Anna</li></ul>"
                                           << "Anna";
        QTest::newRow("comment") << "<!-- <img src=x> -->Anna"
                                 << "Anna";
        // Neither the quote nor the tag is closed, so the wanted text stands before the tag;
        // nothing after it has to survive.
        QTest::newRow("unclosed tag") << "Anna<img src=\"file:///dev/zero"
                                      << "Anna";
        // The first closing bracket lies inside a quoted value and does not end the tag.
        QTest::newRow("quote in a value") << "<b title='a>b' style=x>Anna</b>"
                                          << "Anna";
    }
    void hostileMarkupLoadsNothing()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        const QString safe = RichText::safe(html);
        QCOMPARE(resourcesAskedFor(safe), QStringList());
        // An ordinary document is enough for the text check. The comparison uses contains()
        // because an input may hold other text too, such as "Talk" in the picture row.
        QTextDocument document;
        document.setHtml(safe);
        QVERIFY2(document.toPlainText().contains(text), qPrintable(safe));
    }

    void formattingIsKept_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("safe");
        // A bare ampersand comes back as it is, not turned into an entity.
        QTest::newRow("plain") << "Anna & Bob"
                               << "Anna & Bob";
        // Tag names come back in lower case and the slash of the line break goes, while the entity
        // is passed through undecoded.
        QTest::newRow("emphasis") << "<B>fett</B> <i>schr&auml;g</i><br/>"
                                  << "<b>fett</b> <i>schr&auml;g</i><br>";
        QTest::newRow("coloured marker") << "<font color=\"#DDA418\">//// </font>x"
                                         << "<font color=\"#DDA418\">//// </font>x";
        QTest::newRow("web link") << "<a href=\"https://www.example.invalid/a?b=1&amp;c=2\">l</a>"
                                  << "<a href=\"https://www.example.invalid/a?b=1&amp;c=2\">l</a>";
        // The address is dropped but the tag stays, so the link text and its closing tag still
        // have a partner.
        QTest::newRow("script link") << "<a href=\"javascript:alert(1)\">l</a>"
                                     << "<a>l</a>";
        QTest::newRow("file link") << "<a href=file:///etc/passwd>l</a>"
                                   << "<a>l</a>";
        // The single-quoted value contains a double quote and the start of a picture tag. Written
        // back between double quotes it would end the attribute early, so the whole attribute is
        // dropped.
        QTest::newRow("colour with markup") << "<font color='red\"><img'>x</font>"
                                            << "<font>x</font>";
        // The alignment is written back quoted and in lower case, and the class is dropped. The
        // colour in the marker row above keeps its capitals.
        QTest::newRow("paragraph alignment") << "<p align=CENTER class=x>t</p>"
                                             << "<p align=\"center\">t</p>";
        QTest::newRow("stray brackets") << "1 < 2 > 0"
                                        << "1 &lt; 2 &gt; 0";
        // The script's content goes together with its tags, including the tag inside its string.
        QTest::newRow("script") << "a<script>alert('<b>')</script>b"
                                << "ab";
        QTest::newRow("wrapped") << "<html><body>A-B</body></html>"
                                 << "<html><body>A-B</body></html>";
    }
    void formattingIsKept()
    {
        QFETCH(QString, html);
        QFETCH(QString, safe);
        QCOMPARE(RichText::safe(html), safe);
    }

    void labelShowsPlainTextUnlessAsked()
    {
        const QString author = QStringLiteral("<table background=\"file:///dev/zero\">Anna");
        Label label;
        label.resize(300, 40);
        label.setText(author);
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), author);
        QCOMPARE(label.accessibleName(), author);
        // Grabbing renders the label, so this format is painted as well as set.
        QVERIFY(!label.grab().isNull());

        label.setTextFormat(Qt::RichText);
        QCOMPARE(label.textFormat(), Qt::RichText);
        // In rich text, text() gives the cleaned markup, while the accessible name remains the
        // string that was set.
        QCOMPARE(label.text(), QStringLiteral("Anna"));
        QCOMPARE(label.accessibleName(), author);
        QVERIFY(!label.grab().isNull());
        // Guessing is never allowed: asked for, it is rich text too.
        label.setTextFormat(Qt::AutoText);
        QCOMPARE(label.textFormat(), Qt::RichText);
        // The label has to keep the original string through the rich text phase: "Anna" alone
        // could not bring the table markup back.
        label.setTextFormat(Qt::PlainText);
        QCOMPARE(label.text(), author);
    }
};

VELMORA_TEST_MAIN(RichTextTest)
#include "tst_richtext.moc"
