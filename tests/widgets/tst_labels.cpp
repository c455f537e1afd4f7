/*
 * Drives Label and ScrollLabel through pointer, focus, key and property changes and checks the
 * outcome by status number, signal count, geometry and rendered pixels. Expected colours and sizes
 * come from the synthetic skin's font data, and pictures are recognised by the resource/frame name
 * that skinPixel reads from a grabbed image. Slots ending in _data fill the rows that the slot of
 * the same name fetches, so column names and types must agree between the two. The fixture is set
 * up again before each row, which keeps a status or picture set in one row out of the next.
 */
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/ScrollLabel.h"
#include "widgets/animPicture.h"

#include <QFontMetrics>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Font 4 of the synthetic skin: distinct normal, hover, pressed and disabled colours.
constexpr int kFont = 4;

// Statuses 2 and 3 share the pressed colour, and any value outside 1 to 4, including 0, gives the
// normal one.
QColor fontColour(int status)
{
    const font_beschreibung d = SyntheticSkin::font(kFont);
    switch (status) {
    case 1:
        return d.colorHover;
    case 2:
    case 3:
        return d.colorPressed;
    case 4:
        return d.colorDisabled;
    default:
        return d.colorNormal;
    }
}

} // namespace

class LabelsTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    // The label belongs to the host widget, so tests do not delete it. Its 120 x 30 size matters
    // to callers: the click test releases outside it, and the animation test centres a picture in
    // its height of 30.
    Label *makeLabel(bool hover = true)
    {
        auto *l = new Label(kFont, QStringLiteral("Text"), host->widget());
        l->setHoverEnabled(hover);
        l->setGeometry(50, 50, 120, 30);
        l->show();
        return l;
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void statusSetsLook_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("pixelSize");
        for (int s = 0; s <= 4; ++s) {
            const font_beschreibung d = SyntheticSkin::font(kFont);
            // Status 4 would fall through to the pressed size here; the row below replaces that
            // with the normal size, since a disabled label changes colour but not size.
            const double size = s == 0 ? d.sizeNormal : s == 1 ? d.sizeHover : d.sizePressed;
            QTest::addRow("status %d", s) << s << (s != 4) << int(s == 4 ? d.sizeNormal : size);
        }
    }
    void statusSetsLook()
    {
        QFETCH(int, status);
        QFETCH(bool, enabled);
        QFETCH(int, pixelSize);
        Label *l = makeLabel();
        l->setStatus(status);
        QCOMPARE(l->status(), status);
        QCOMPARE(textColour(l), fontColour(status));
        // A disabled widget is painted from the Disabled palette group, so the colour has to be
        // set there too; otherwise status 4 would show the style's own grey.
        QCOMPARE(l->palette().color(QPalette::Disabled, QPalette::Text), fontColour(status));
        QCOMPARE(l->isEnabled(), enabled);
        QCOMPARE(l->font().pixelSize(), pixelSize);
        // The shared skin font keeps its own look.
        QCOMPARE(kit->rm()->GetFont(kFont)->status(), 0);
    }

    void hoverMovesLook_data()
    {
        QTest::addColumn<bool>("hoverEnabled");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("outside");
        QTest::addColumn<int>("emitted");
        QTest::newRow("hover") << true << false << 1 << 0 << 1;
        // A checked label stays at 2 while the pointer comes and goes, yet still emits both
        // signals. With hover off, neither the look nor the signals react.
        QTest::newRow("hover checked") << true << true << 2 << 2 << 1;
        QTest::newRow("no hover") << false << false << 0 << 0 << 0;
        QTest::newRow("no hover checked") << false << true << 2 << 2 << 0;
    }
    void hoverMovesLook()
    {
        QFETCH(bool, hoverEnabled);
        QFETCH(bool, checked);
        QFETCH(int, inside);
        QFETCH(int, outside);
        QFETCH(int, emitted);
        Label *l = makeLabel(hoverEnabled);
        l->setChecked(checked);
        QSignalSpy hovered(l, &Label::hovered);
        // Both spies are created after setChecked, so they count what the pointer causes and
        // nothing from the setup.
        QSignalSpy leaved(l, &Label::leaved);
        host->enter(l);
        QCOMPARE(l->status(), inside);
        QCOMPARE(textColour(l), fontColour(inside));
        QCOMPARE(hovered.count(), emitted);
        host->leave();
        QCOMPARE(l->status(), outside);
        QCOMPARE(textColour(l), fontColour(outside));
        QCOMPARE(leaved.count(), emitted);
    }

    // The status after unchecking depends on where the pointer is: 1 while it is over the label, 0
    // once it has left. The last setChecked(false) repeats the current state and must not bring
    // the hover look back.
    void uncheckUnderMouseGivesHover()
    {
        Label *l = makeLabel();
        l->setChecked(true);
        host->enter(l);
        QCOMPARE(l->status(), 2);
        l->setChecked(false);
        QCOMPARE(l->status(), 1);
        host->leave();
        l->setChecked(false);
        QCOMPARE(l->status(), 0);
    }

    // Here the label is disabled through its status, with hover still enabled, so status 4 has to
    // win over the hover setting.
    void disabledLabelIgnoresPointer()
    {
        Label *l = makeLabel();
        l->setStatus(4);
        QSignalSpy hovered(l, &Label::hovered);
        QSignalSpy leaved(l, &Label::leaved);
        host->enter(l);
        host->leave();
        QCOMPARE(l->status(), 4);
        QCOMPARE(textColour(l), fontColour(4));
        QCOMPARE(hovered.count(), 0);
        QCOMPARE(leaved.count(), 0);
    }

    void clicks_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::newRow("inside") << QPoint(5, 5);
        // This point lies outside the 120 x 30 label. The click still counts, because a press on
        // the label followed by a release is enough, wherever the release happens.
        QTest::newRow("dragged outside") << QPoint(300, 200);
    }
    void clicks()
    {
        QFETCH(QPoint, release);
        Label *l = makeLabel();
        QSignalSpy clicked(l, &Label::clicked);
        QTest::mousePress(l, Qt::LeftButton, {}, QPoint(5, 5));
        // The press alone emits nothing; the signal comes with the release.
        QCOMPARE(clicked.count(), 0);
        QTest::mouseMove(l, release);
        QTest::mouseRelease(l, Qt::LeftButton, {}, release);
        QCOMPARE(clicked.count(), 1);
        // A release without a press is no click.
        QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("return") << int(Qt::Key_Return) << 1;
        QTest::newRow("enter") << int(Qt::Key_Enter) << 1;
        // Space does not click, unlike on Qt's own buttons.
        QTest::newRow("space") << int(Qt::Key_Space) << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, clicks);
        Label *l = makeLabel();
        QSignalSpy clicked(l, &Label::clicked);
        QTest::keyClick(l, Qt::Key(key));
        QCOMPARE(clicked.count(), clicks);
    }

    void focusChangesColourOnly()
    {
        Label *l = makeLabel();
        const int normalSize = l->font().pixelSize();
        QSignalSpy leaved(l, &Label::leaved);
        // A widget has focus only while its window is active, and activation may arrive later
        // through the event loop, hence the waiting check below.
        host->window->activateWindow();
        l->setFocus();
        QTRY_VERIFY(l->hasFocus());
        QCOMPARE(l->status(), 1);
        QCOMPARE(textColour(l), fontColour(1));
        // Status 1 reached by focus keeps the normal size, whereas setStatus(1) also switches to
        // the hover size.
        QCOMPARE(l->font().pixelSize(), normalSize);
        l->clearFocus();
        QCOMPARE(l->status(), 0);
        // Losing focus emits leaved just as the pointer leaving does.
        QCOMPARE(leaved.count(), 1);
    }

    void capitalisedFontShowsCapitals()
    {
        auto *l = new Label(5, QStringLiteral("Radio Eins"), host->widget());
        QCOMPARE(l->text(), QStringLiteral("RADIO EINS"));
        // Capitals are for display; the accessible name keeps the spelling that was passed in.
        QCOMPARE(l->accessibleName(), QStringLiteral("Radio Eins"));
    }

    void measuresWithoutFont()
    {
        Label plain(nullptr);
        // Without a font there is nothing to measure, so fixed fallbacks of 20 and 15 are returned
        // whatever the text, and the size hint falls back to the current size.
        QCOMPARE(plain.getTextWidth(QStringLiteral("anything")), 20);
        QCOMPARE(plain.getTextHeight(), 15);
        plain.resize(33, 44);
        plain.setUseExtraSizeHint(true);
        QCOMPARE(plain.sizeHint(), QSize(33, 44));

        Label *l = makeLabel();
        const QFontMetrics metrics(*l->ownFont());
        QCOMPARE(l->getTextWidth(), metrics.horizontalAdvance(QStringLiteral("Text")));
        QCOMPARE(l->getTextHeight(), metrics.height());
        l->setUseExtraSizeHint(true);
        QCOMPARE(l->sizeHint(), metrics.size(Qt::TextSingleLine, QStringLiteral("Text")));
    }

    // A fitted label with word wrap: a title takes a smaller size on one line before it wraps;
    // other texts wrap at full size first. Widths are shares of the text's full-size width.
    void oneLineFirstShrinksBeforeWrapping_data()
    {
        QTest::addColumn<qreal>("widthShare");
        QTest::addColumn<bool>("oneLineFirst");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<bool>("shrunk");
        QTest::newRow("wrapping first: wraps at full size") << 0.85 << false << false << false;
        // At 0.85 of the full width the text needs a scale of roughly 0.85, above the 0.6 minimum,
        // so it fits on one line. At 0.45 even 0.6 is too wide, and the label then wraps at full
        // size instead of staying small.
        QTest::newRow("one line first: one line, smaller") << 0.85 << true << true << true;
        QTest::newRow("one line first: too long even at the smallest size: wraps")
            << 0.45 << true << false << false;
    }
    void oneLineFirstShrinksBeforeWrapping()
    {
        QFETCH(qreal, widthShare);
        QFETCH(bool, oneLineFirst);
        QFETCH(bool, oneLine);
        QFETCH(bool, shrunk);
        const QString text = QStringLiteral("Alpha Beta Gamma");
        auto *l = new Label(kFont, text, host->widget());
        // Measured before fitting is switched on, so the shares refer to the unscaled text. Four
        // lines of height leave width as the limit.
        const QFontMetrics full(*l->ownFont());
        l->setGeometry(
            10, 10, qRound(full.horizontalAdvance(text) * widthShare), full.height() * 4);
        l->setOneLineFirst(oneLineFirst);
        l->setFitToSize(true, 0.6);
        l->show();

        QVERIFY(l->textFits());
        // Uses the font actually shown, after any shrinking; the full-size metrics would report
        // the shrunk title as too wide.
        const bool shownOnOneLine =
            QFontMetrics(l->font()).horizontalAdvance(text) <= l->contentsRect().width();
        QCOMPARE(shownOnOneLine, oneLine);
        QCOMPARE(l->fontScale() < 1.0, shrunk);
    }

    void backgroundStripFollowsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("frame");
        QTest::newRow("normal") << 0 << false << 0;
        QTest::newRow("hover") << 1 << false << 1;
        QTest::newRow("pressed") << 2 << false << 2;
        // Checked selects the pressed frame even though the status set just before is 0.
        QTest::newRow("checked") << 0 << true << 2;
        QTest::newRow("disabled") << 4 << false << 4;
    }
    void backgroundStripFollowsStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, checked);
        QFETCH(int, frame);
        auto *l = new Label(kFont, QString(), host->widget());
        l->setBGImage(SyntheticSkin::LabelStrip); // 100 x 20: frames 20 wide
        l->move(10, 10);
        l->show();
        // The label takes the width of the whole strip plus 5, not that of one frame.
        QCOMPARE(l->size(), QSize(105, 20));
        QCOMPARE(l->minimumSize(), QSize(105, 20));
        l->setStatus(status);
        if (checked)
            l->setChecked(true);
        const QImage image = grabWidget(l);
        const QString want = QStringLiteral("%1/%2").arg(SyntheticSkin::LabelStrip).arg(frame);
        QCOMPARE(skinPixel(image, 0, 0), want);
        QCOMPARE(skinPixel(image, 19, 19), want);
        // Frame pixels run from x = 0 to 19, so x = 20 must be empty: one frame is drawn, not the
        // strip.
        QCOMPARE(skinPixel(image, 20, 0), QStringLiteral("-"));
    }

    void hoverPictureShowsWhileHovered()
    {
        auto *l = new Label(kFont, QString(), host->widget());
        l->setHoverBGImage(1);
        l->move(10, 10);
        l->show();
        // The hover picture sets the label's size at once, although it is not drawn until the
        // pointer enters.
        QCOMPARE(l->size(), QSize(50, 10));
        QCOMPARE(skinPixel(grabWidget(l, "outside"), 1, 1), QStringLiteral("-"));
        host->enter(l);
        QCOMPARE(skinPixel(grabWidget(l, "inside"), 1, 1), QStringLiteral("1/0"));
        host->leave();
        QCOMPARE(skinPixel(grabWidget(l, "left"), 1, 1), QStringLiteral("-"));
    }

    void animationSitsLeftOfText()
    {
        Label *l = makeLabel();
        l->setAnim(195, -1, 0, 5, 200);
        QVERIFY(l->animation());
        QCOMPARE(l->animation()->size(), QSize(8, 8));
        QCOMPARE(l->indent(), 8 + 0 + 5);
        // The picture is centred vertically and then shifted by -1: (30 - 8) / 2 = 11, giving y =
        // 10. That is why the pixel check below reads (0, 10), the picture's top left corner.
        QCOMPARE(l->animation()->pos(), QPoint(0, -1 + (30 - 8) / 2));
        QVERIFY(l->animation()->isRunning());
        QCOMPARE(skinPixel(grabWidget(l), 0, 10), QStringLiteral("195/0"));
        l->removeAnim();
        QVERIFY(!l->animation());
        // -1 is QLabel's default indent, so the text returns to its usual place.
        QCOMPARE(l->indent(), -1);
    }

    void scrollLabelThatFitsStaysStill()
    {
        auto *s = new ScrollLabel(host->widget());
        s->setFont(kit->rm()->GetFont(kFont));
        s->setGeometry(0, 0, 300, 30);
        s->show();
        s->setText(QStringLiteral("Hi"));
        QVERIFY(!s->isScrolling());
        QCOMPARE(s->scrollText(), QStringLiteral("Hi"));
        QCOMPARE(s->accessibleName(), QStringLiteral("Hi"));
        const QImage image = grabWidget(s);
        // Proves that text was drawn at all; without it, the check for an empty right side would
        // also pass on a blank image.
        QVERIFY(hasColour(image, fontColour(0)));
        // The text starts at indent + 1 = 0: nothing right of its width.
        const int tw = QFontMetrics(*s->ownFont()).horizontalAdvance(QStringLiteral("Hi"));
        QVERIFY(!hasColour(image.copy(tw + 2, 0, 300 - tw - 2, 30), fontColour(0)));
    }

    void scrollLabelScrollsLongText()
    {
        auto *s = new ScrollLabel(host->widget());
        s->setFont(kit->rm()->GetFont(kFont));
        s->setGeometry(0, 0, 60, 30);
        s->show();
        const QString text = QStringLiteral("A station name much wider than the label");
        s->setText(text);
        QVERIFY(s->isScrolling());
        // Text wider than the label gets a separator appended, and the band width covers both.
        QCOMPARE(s->scrollText(), text + QStringLiteral(" *** "));
        QCOMPARE(s->bandWidth(),
            QFontMetrics(*s->ownFont()).horizontalAdvance(text + QStringLiteral(" *** ")));
        // The same text again gets no second separator.
        s->setText(s->scrollText());
        QCOMPARE(s->scrollText(), text + QStringLiteral(" *** "));
        QCOMPARE(s->scrollOffset(), 0);
        const QImage first = grabWidget(s, "start");
        // The waiting check runs the event loop, which lets the text move; three pixels are enough
        // to make the second image differ from the first.
        QTRY_VERIFY_WITH_TIMEOUT(s->scrollOffset() >= 3, 3000);
        QVERIFY(s->isScrolling());
        QVERIFY(grabWidget(s, "moved") != first);
    }

    // Setting or removing an animation changes the indent, so the text is laid out again. The
    // second label receives its text last, so any text shared between labels would turn up in the
    // first one as "second".
    void scrollLabelAnimationRerendersItsOwnText()
    {
        auto *a = new ScrollLabel(host->widget());
        auto *b = new ScrollLabel(host->widget());
        for (ScrollLabel *s : {a, b}) {
            s->setFont(kit->rm()->GetFont(kFont));
            s->resize(300, 30);
        }
        a->setText(QStringLiteral("first"));
        b->setText(QStringLiteral("second"));
        a->setAnim(195, -1, 0, 5, 200);
        QCOMPARE(a->scrollText(), QStringLiteral("first"));
        QCOMPARE(a->accessibleName(), QStringLiteral("first"));
        QCOMPARE(a->indent(), 13);
        a->removeAnim();
        QCOMPARE(a->scrollText(), QStringLiteral("first"));
        QCOMPARE(b->scrollText(), QStringLiteral("second"));
    }
};

VELMORA_TEST_MAIN(LabelsTest)
#include "tst_labels.moc"
