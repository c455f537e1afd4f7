/*
 * Opens popup dialogs over a small content widget and checks their life: fade steps, the covering
 * veil, the ways to close, the skinned frame, and early destruction of content, window or dialog.
 * Most tests go through openDialog(), which parents the dialog to a fresh content widget, then
 * calls init() and show(). Closing runs through a fade and deletion follows from the event loop,
 * so tests watch dialog and veil through QPointers and poll with timeouts. The fader is also
 * tested alone, with its ticks called by hand.
 */
#include "RecordingShellLink.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "skin_interface/SkinLibrary.h"
#include "widgets/Button.h"
#include "widgets/DarkenDisplay.h"
#include "widgets/Fader.h"
#include "widgets/Label.h"
#include "widgets/PopupWidget.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Supplies fixed texts, a chosen width and a switchable reaction to the footer. With okOnlyFades
// set, a footer click starts a fade but skips the base class's onOk(), which gives a fade with no
// close behind it.
class TestDialog : public PopupWidget
{
public:
    explicit TestDialog(
        QWidget *parent, int width = PopupWidget::DefaultWidth, bool okOnlyFades = false)
        : PopupWidget(parent)
        , m_width(width)
        , m_okOnlyFades(okOnlyFades)
    {
    }

    QString getHeaderText() override { return QStringLiteral("Aufnahme planen"); }
    QString getFootText() override { return QStringLiteral("Speichern"); }
    // The widget passed in is ignored; the override only serves to change the width. The height
    // stays as it was, and a dialog that already has the requested width is not resized.
    void setContentWidget(QWidget *) override
    {
        if (m_width != width())
            resize(m_width, height());
    }
    void onOk() override
    {
        ++oks;
        if (m_okOnlyFades)
            FadeOut();
        else
            PopupWidget::onOk();
    }
    void onFadeOutReady() override
    {
        ++fadeOutReadies;
        PopupWidget::onFadeOutReady();
    }

    int oks = 0;
    int fadeOutReadies = 0;

private:
    int m_width;
    bool m_okOnlyFades;
};

// Which skin resource the pixel shows, whatever frame of its strip.
QString resourceAt(const QImage &image, int x, int y)
{
    // skinPixel() gives text such as "260/3", resource before frame, so the first section is
    // "260". Text without a slash, such as "-", comes back whole.
    return skinPixel(image, x, y).section(QLatin1Char('/'), 0, 0);
}

// Calls the tick handler directly, so no event is processed between ticks. Rounding to two
// decimals removes the error that repeated 0.16 steps build up; without it the exact list
// comparison could fail.
QList<qreal> runTicks(Fader *fader)
{
    QList<qreal> out;
    for (int i = 0; i < 7; ++i) {
        fader->onTimeOut();
        out << qRound(fader->opacity() * 100) / 100.0;
    }
    return out;
}

} // namespace

class DialogFrameTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingShellLink> link;
    QPointer<QWidget> content;

    // A content area inside the host window, as the browse screen's popup parent.
    QWidget *makeContent()
    {
        content = new QWidget(host->widget());
        content->setGeometry(10, 20, 380, 270);
        content->show();
        return content;
    }

    TestDialog *openDialog(int width = PopupWidget::DefaultWidth, bool okOnlyFades = false)
    {
        auto *dialog = new TestDialog(makeContent(), width, okOnlyFades);
        // init() has to follow construction: virtual calls made inside the PopupWidget constructor
        // would not reach TestDialog's overrides.
        dialog->init();
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        setUp();
        link = std::make_unique<RecordingShellLink>();
        link->main = host->widget();
    }
    void cleanup()
    {
        // The link is released last, so it still exists while tearDown() runs.
        tearDown();
        link.reset();
    }

    void faderOpacitySequence_data()
    {
        QTest::addColumn<bool>("out");
        QTest::addColumn<QList<qreal>>("expected");
        // Each tick moves the opacity by 0.16. Six ticks give 0.96 and a seventh would give 1.12,
        // so it is held at 1.0; on the way out 0.04 - 0.16 is held at 0.0.
        QTest::newRow("in") << false << QList<qreal> {0.16, 0.32, 0.48, 0.64, 0.80, 0.96, 1.0};
        QTest::newRow("out") << true << QList<qreal> {0.84, 0.68, 0.52, 0.36, 0.20, 0.04, 0.0};
    }
    void faderOpacitySequence()
    {
        QFETCH(bool, out);
        QFETCH(QList<qreal>, expected);
        auto *target = new QWidget(host->widget());
        target->show();
        Fader fader(target);
        QSignalSpy finished(&fader, &Fader::FadeOutFinished);
        if (out)
            fader.FadeOut();
        else
            fader.FadeIn();
        if (!out) {
            // A fade in starts from nothing at once; a fade out waits for its first tick.
            QCOMPARE(fader.opacity(), 0.0);
        }
        QCOMPARE(runTicks(&fader), expected);
        QVERIFY(!fader.isRunning());
        // The child target fades through an opacity effect, which goes once it is fully in.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(target->graphicsEffect());
        QCOMPARE(effect != nullptr, out);
        if (out)
            QCOMPARE(effect->opacity(), 0.0);
        // Never inside the tick that reached the end; once afterwards for a fade out only.
        QCOMPARE(finished.count(), 0);
        // The ticks above ran without the event loop, so a postponed report has had no chance to
        // arrive until this wait.
        QTest::qWait(50);
        QCOMPARE(finished.count(), out ? 1 : 0);
    }

    void faderFinishesOncePerFadeOut()
    {
        auto *target = new QWidget(host->widget());
        Fader fader(target);
        QSignalSpy finished(&fader, &Fader::FadeOutFinished);
        fader.FadeOut();
        QTest::qWait(200);
        // Restarted midway: still one report, at the end of the new fade.
        fader.FadeOut();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
        QTest::qWait(300);
        QCOMPARE(finished.count(), 1);
        // A fade in right after a finished fade out's last tick swallows its report.
        fader.FadeOut();
        // Seven direct ticks finish the fade without returning to the event loop, so its report is
        // still pending when FadeIn() is called. The count must stay at the 1 from the earlier
        // fade.
        for (int i = 0; i < 7; ++i)
            fader.onTimeOut();
        fader.FadeIn();
        QTest::qWait(700);
        QCOMPARE(finished.count(), 1);
    }

    void veilLiesOverTheCoveredWidget()
    {
        TestDialog *dialog = openDialog();
        DarkenDisplay *veil = dialog->overlay();
        QCOMPARE(veil->parentWidget(), host->widget());
        QVERIFY(!veil->isWindow());
        QCOMPARE(veil->geometry(), QRect(10, 20, 380, 270));
        QCOMPARE(dialog->parentWidget(), veil);
        // Integer division puts the dialog at (6, 0), since 13 / 2 is 6 and 1 / 2 is 0. The
        // position is relative to the veil, its parent.
        QCOMPARE(dialog->pos(), QPoint((380 - 367) / 2, (270 - 269) / 2));
        QVERIFY(veil->isVisible());
        QVERIFY(dialog->isVisible());
        // A resize of the covered widget is not followed; a move inside the window is.
        content->setGeometry(30, 25, 200, 100);
        // The expected corner (30, 25) comes from the content widget, not from the point (5, 5)
        // that the signal carries.
        Q_EMIT link->windowMoved(QPoint(5, 5));
        QCOMPARE(veil->geometry(), QRect(30, 25, 380, 270));
        grabWidget(host->widget());
    }

    void closesAndIsDeleted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("close button") << QStringLiteral("button");
        QTest::newRow("footer") << QStringLiteral("footer");
        QTest::newRow("navigation tree") << QStringLiteral("navigation");
    }
    void closesAndIsDeleted()
    {
        QFETCH(QString, how);
        QPointer<TestDialog> dialog = openDialog();
        QPointer<DarkenDisplay> veil = dialog->overlay();
        QSignalSpy destroyed(dialog.data(), &QObject::destroyed);
        // The key goes to the title label, so a press that lands on an inner widget has to reach
        // the dialog too.
        if (how == QLatin1String("esc"))
            QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        else if (how == QLatin1String("button"))
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        else if (how == QLatin1String("footer"))
            QTest::mouseClick(dialog->actionLabel(), Qt::LeftButton);
        else
            Q_EMIT link->navigationItemClicked();
        // Through a fade: still there at once.
        QVERIFY(dialog);
        QVERIFY(dialog->fader()->isFadingOut());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 3000);
        QCOMPARE(destroyed.count(), 1);
        QTRY_VERIFY(veil.isNull());
    }

    void secondCloseDuringFade()
    {
        QPointer<TestDialog> dialog = openDialog();
        QSignalSpy destroyed(dialog.data(), &QObject::destroyed);
        dialog->onClose();
        QTest::qWait(200);
        // This call arrives while the first close is still fading. It must neither stop the
        // deletion nor cause a second one.
        dialog->onClose();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 3000);
        QCOMPARE(destroyed.count(), 1);
    }

    void escAfterSubclassStartedItsOwnFade()
    {
        QPointer<TestDialog> dialog = openDialog(PopupWidget::DefaultWidth, true);
        QTest::mouseClick(dialog->actionLabel(), Qt::LeftButton);
        QCOMPARE(dialog->oks, 1);
        // Waits out the subclass's fade, so the Esc below meets a dialog that has already faded
        // but was never told to close. It must still start a close of its own.
        QTest::qWait(700);
        // The subclass's fade arranged no close.
        QVERIFY(dialog);
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 3000);
    }

    void emptyTextsStillClickable()
    {
        // The plain base class has empty header and footer texts. Its footer label still has to
        // take the click, so the clickable area cannot depend on the text.
        auto *plain = new PopupWidget(makeContent());
        QPointer<PopupWidget> dialog = plain;
        plain->init();
        plain->show();
        QVERIFY(plain->titleLabel()->text().isEmpty());
        QVERIFY(plain->actionLabel()->text().isEmpty());
        QTest::mouseClick(plain->actionLabel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 3000);
    }

    void widenedDialogFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("367") << 367;
        QTest::newRow("383") << 383;
    }
    void widenedDialogFrame()
    {
        QFETCH(int, width);
        host->window->resize(420, 300);
        TestDialog *dialog = openDialog(width);
        QCOMPARE(dialog->size(), QSize(width, 269));
        QCOMPARE(dialog->header()->width(), width);
        QCOMPARE(dialog->footer()->width(), width);
        QCOMPARE(dialog->footer()->height(), 48);
        // Close button: one frame of the 50-wide strip is 10 wide.
        QCOMPARE(dialog->closeButton()->pos(), QPoint(width - 11 - 10, 9));
        QCOMPARE(dialog->titleLabel()->geometry(), QRect(18, 4, 309, 30));

        // Grab the frame alone: the children would cover it.
        dialog->header()->hide();
        dialog->footer()->hide();
        const QImage image = grabWidget(dialog);
        QCOMPARE(resourceAt(image, 0, 0), QStringLiteral("163"));
        QCOMPARE(resourceAt(image, width - 1, 0), QStringLiteral("162"));
        QCOMPARE(resourceAt(image, width / 2, 2), QStringLiteral("164"));
        // The bottom row, drawn last, overlaps the top row by three pixels.
        QCOMPARE(resourceAt(image, 0, 268), QStringLiteral("166"));
        QCOMPARE(resourceAt(image, width - 1, 268), QStringLiteral("165"));
        // Rows 132 and 133 pin the seam. The bottom row starts at 133 and ends with the dialog at
        // 269, so it is 136 high. The top row would run on to 136, which leaves 133 - 136 = -3 for
        // the side edges.
        QCOMPARE(resourceAt(image, width / 2, 133), QStringLiteral("167"));
        QCOMPARE(resourceAt(image, width / 2, 132), QStringLiteral("164"));
        // The side edges have no room (height -3): skipped, never drawn mirrored.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QString p = resourceAt(image, x, y);
                QVERIFY2(p != QLatin1String("168") && p != QLatin1String("169"),
                    qPrintable(QStringLiteral("side edge at %1,%2").arg(x).arg(y)));
            }
    }

    // With the shipped skin's frame (rows far lower than the dialog) the body between the rows
    // is painted too: no pixel of the page behind the dialog shows through it.
    void bodyIsOpaqueWithTheShippedSkin()
    {
        SkinLibrary library;
        QCOMPARE(
            library.load(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/orvikSkin")), QString());
        // Has to come before openDialog(), so that the dialog is built with the shipped images.
        // The plain load() at the end replaces this skin while library still exists.
        kit->load(library.hooks());
        TestDialog *dialog = openDialog();
        QPixmap picture(dialog->size());
        // The picture starts transparent and is rendered without DrawWindowBackground, so Qt fills
        // in no background itself: a pixel the dialog leaves unpainted keeps alpha 0 and fails
        // below.
        picture.fill(Qt::transparent);
        dialog->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        saveToGallery(picture.toImage());
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        // Inside the rounded corners and the frame's shadow.
        for (int y = 20; y < image.height() - 20; ++y)
            for (int x = 20; x < image.width() - 20; ++x)
                QVERIFY2(qAlpha(image.pixel(x, y)) == 255,
                    qPrintable(QStringLiteral("see-through at %1,%2").arg(x).arg(y)));
        dialog->close();
        kit->load();
    }

    void longTitleIsElided()
    {
        auto *dialog = new TestDialog(makeContent());
        dialog->init();
        const QString shown = dialog->titleLabel()->text();
        // The font decides whether the text fits, so both the full text and one ending in an
        // ellipsis are accepted. The limit of 309, the title label's width, holds either way.
        QVERIFY(shown.endsWith(QChar(0x2026)) || shown == dialog->getHeaderText());
        QVERIFY(QFontMetrics(dialog->titleLabel()->font()).horizontalAdvance(shown) <= 309);
        delete dialog;
    }

    void coveredWidgetDestroyedWhileOpen_data()
    {
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("content area") << false;
        QTest::newRow("window") << true;
    }
    void coveredWidgetDestroyedWhileOpen()
    {
        QFETCH(bool, wholeWindow);
        QPointer<TestDialog> dialog = openDialog();
        QPointer<DarkenDisplay> veil = dialog->overlay();
        QSignalSpy destroyed(dialog.data(), &QObject::destroyed);
        QTest::qWait(100); // mid-fade
        // Destroying the window takes the veil and the dialog along as its descendants. Deleting
        // the content alone does not, because the veil is its sibling, so the loss has to be
        // noticed by other means than Qt's ownership.
        if (wholeWindow)
            host->window.reset();
        else
            delete content;
        if (!wholeWindow) {
            // Gone from the screen at once.
            QVERIFY(!dialog || !dialog->isVisible());
            QVERIFY(!veil || !veil->isVisible());
        }
        QTRY_VERIFY(dialog.isNull());
        QTRY_VERIFY(veil.isNull());
        QCOMPARE(destroyed.count(), 1);
        // Timers and fades left behind touch nothing.
        QTest::qWait(700);
        if (!host->window)
            host->window = std::make_unique<QWidget>();
    }

    void deletedByCreatorWhileOpen()
    {
        QPointer<TestDialog> dialog = openDialog();
        QPointer<DarkenDisplay> veil = dialog->overlay();
        // The veil is the dialog's parent, so deleting the dialog does not remove it by ownership.
        // It must be hidden straight away and deleted soon after.
        delete dialog.data();
        QVERIFY(!veil || !veil->isVisible());
        QTRY_VERIFY(veil.isNull());
    }
};

VELMORA_TEST_MAIN(DialogFrameTest)
#include "tst_dialogframe.moc"
