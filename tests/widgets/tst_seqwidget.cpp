/*
 * A folding list of rows is filled, opened by its header or by openMe(), and clicked, with its
 * geometry, signals and painted pixels compared along the way. Most tests start from filledList(),
 * which leaves the list shown but folded. Clicks travel from a row's label to the row's clicked
 * signal, then to the list's slotSetId, and end as entries in the link's shownParts. Folding and
 * row clicks take effect over time, so the tests wait for the final geometry or signal instead of
 * comparing at once.
 */
#include "RecordingShellLink.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "widgets/Label.h"
#include "widgets/SeqWidget.h"
#include "widgets/SeqZeile.h"
#include "widgets/StretchButton.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

using namespace velmora::test;

using Parts = QList<QPair<int, int>>;

class SeqWidgetTest : public QObject, private WidgetFixture
{
    Q_OBJECT

private:
    // Made anew for each test run, so parts recorded in one data row cannot show up in the next.
    std::unique_ptr<RecordingShellLink> link;

    // A list filled the way the series and podcast lists fill it; the row with id `shown` is the
    // part on display and disabled.
    SeqWidget *filledList(int rows, int rowHeight, int shown = -1)
    {
        auto *list = new SeqWidget(host->widget());
        list->initialize(QPoint(10, 300), 200);
        list->clear();
        for (int i = 0; i < rows; ++i) {
            // Created without a parent: the list takes the row over, and clear() later gets rid of
            // it.
            auto *row = new SeqZeile();
            row->resize(200, 20);
            row->setText(
                QStringLiteral("%1.01.2027").arg(i + 1), QStringLiteral("Folge %1").arg(i));
            // Comes after setText(), which gives the row a height from its text. With a rowHeight
            // of 0 that natural height stays.
            if (rowHeight > 0)
                row->setFixedHeight(rowHeight);
            row->setEnabled(i != shown);
            // The id equals the row's index, which lets the click test compare the reported id
            // with the row it clicked.
            row->setId(i);
            connect(row, &SeqZeile::clicked, list, &SeqWidget::slotSetId);
            list->addContentZeile(row);
        }
        // A null row ends the filling. It does not count as a row: rows() afterwards has exactly
        // the number asked for.
        list->addContentZeile(nullptr);
        list->show();
        return list;
    }

private Q_SLOTS:
    void init()
    {
        setUp();
        // Tall enough for the lists placed at y 300, which unfold upwards from there.
        host->window->resize(400, 400);
        link = std::make_unique<RecordingShellLink>();
    }
    void cleanup()
    {
        link.reset();
        tearDown();
    }

    void openHeightGrowsWithTheRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("openHeight");
        // An empty list still opens to 30 pixels. Rows add their height to that: one row of 16
        // gives 46, nine give 30 + 144 = 174.
        QTest::newRow("empty") << 0 << 16 << 30;
        QTest::newRow("one") << 1 << 16 << 46;
        QTest::newRow("nine") << 9 << 16 << 174;
        QTest::newRow("ten: the tenth is not counted") << 10 << 16 << 174;
        QTest::newRow("twelve") << 12 << 16 << 174;
        // All three rows count here, 30 + 180 = 210, although rows of 16 stop adding at 174.
        QTest::newRow("tall rows end a row above the limit") << 3 << 60 << 210;
    }
    void openHeightGrowsWithTheRows()
    {
        QFETCH(int, rows);
        QFETCH(int, rowHeight);
        QFETCH(int, openHeight);
        SeqWidget *list = filledList(rows, rowHeight);
        QCOMPARE(list->rows().size(), rows);
        QCOMPARE(list->openHeight(), openHeight);
        // Unfolds upwards from its 15-pixel strip, the lower edge in place.
        QCOMPARE(list->foldedRect(), QRect(10, 300, 200, 15));
        // With one row the open height is 46, so the top moves from 300 to 269 and the lower edge
        // stays at 315.
        QCOMPARE(list->unfoldedRect(), QRect(10, 300 + 15 - openHeight, 200, openHeight));
        QCOMPARE(list->geometry(), list->foldedRect());
    }

    void placedBeforeFilling()
    {
        auto *list = new SeqWidget(host->widget());
        // Before initialize() the size is -1 by -1. This is not the same as a default QRect, whose
        // size is 0 by 0.
        QCOMPARE(list->foldedRect(), QRect(0, 0, -1, -1));
        list->initialize(QPoint(10, 300), 200);
        QCOMPARE(list->foldedRect(), QRect(10, 300, 200, 15));
        // No rows yet, so the open height is the bare 30 and the top is 315 - 30 = 285.
        QCOMPARE(list->unfoldedRect(), QRect(10, 285, 200, 30));
        QCOMPARE(list->geometry(), QRect(10, 300, 200, 15));
    }

    void headerFoldsOutAndIn()
    {
        SeqWidget *list = filledList(3, 16);
        // Started before the click, so the time measured later covers the whole unfolding.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(list->headerButton(), Qt::LeftButton);
        // The open state flips at the click, well before the geometry gets there.
        QVERIFY(list->isOpen());
        QTest::qWait(300);
        // Three rows of 16 open to 78 pixels; after 300 ms the height has to be somewhere between
        // 15 and that.
        QVERIFY(list->height() > 15 && list->height() < list->openHeight());
        QTRY_COMPARE_WITH_TIMEOUT(list->geometry(), list->unfoldedRect(), 3000);
        // Generous: the animation clock may take a large first step on a busy machine.
        QVERIFY(clock.elapsed() >= 500);
        grabWidget(list, QStringLiteral("open"));

        // A click mid-way starts the other direction from its own start rectangle.
        QTest::mouseClick(list->headerButton(), Qt::LeftButton);
        QVERIFY(!list->isOpen());
        QTest::qWait(200);
        QTest::mouseClick(list->headerButton(), Qt::LeftButton);
        QVERIFY(list->isOpen());
        QTest::qWait(30);
        // Reopening begins at the 15-pixel strip, not at the height the interrupted folding had
        // reached, so shortly afterwards the list is still below 30.
        QVERIFY(list->height() < 30);
        QTRY_COMPARE_WITH_TIMEOUT(list->geometry(), list->unfoldedRect(), 3000);
    }

    void rowReportsItsIdLater_data()
    {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<bool>("detailPage");
        QTest::addColumn<Parts>("shown");
        // The pair is the link's detail id followed by the id of the clicked row.
        QTest::newRow("enabled row") << 2 << true << Parts {{42, 2}};
        QTest::newRow("the part shown") << 1 << true << Parts {};
        // The row still emits clicked in this case; it is the list that passes nothing on.
        QTest::newRow("no detail page") << 2 << false << Parts {};
    }
    void rowReportsItsIdLater()
    {
        QFETCH(int, clickedRow);
        QFETCH(bool, detailPage);
        QFETCH(Parts, shown);
        link->detailPage = detailPage;
        link->detailId = 42;
        SeqWidget *list = filledList(4, 0, 1);
        list->openMe();
        QTRY_COMPARE_WITH_TIMEOUT(list->geometry(), list->unfoldedRect(), 3000);
        SeqZeile *row = list->rows().at(clickedRow);
        QSignalSpy clicked(row, &SeqZeile::clicked);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(row->rightLabel(), Qt::LeftButton);
        // The click must not be reported from within the mouse event; the signal follows at least
        // 90 ms later.
        QCOMPARE(clicked.count(), 0);
        if (row->isRowEnabled()) {
            QVERIFY(clicked.wait(1000));
            QVERIFY(clock.elapsed() >= 90);
            QCOMPARE(clicked.first().first().toInt(), clickedRow);
        } else {
            // Waits well beyond that delay, so a late signal from the disabled row would be
            // caught.
            QTest::qWait(300);
            QCOMPARE(clicked.count(), 0);
        }
        QCOMPARE(link->shownParts, shown);
    }

    void disabledRowLooksDisabledAndStaysDark()
    {
        SeqWidget *list = filledList(3, 0, 1);
        list->openMe();
        QTRY_COMPARE_WITH_TIMEOUT(list->geometry(), list->unfoldedRect(), 3000);
        SeqZeile *shownRow = list->rows().at(1);
        SeqZeile *other = list->rows().at(2);
        QCOMPARE(shownRow->leftLabel()->status(), 4);
        QCOMPARE(shownRow->rightLabel()->status(), 4);
        QCOMPARE(other->rightLabel()->status(), 0);
        const QColor highlight(0xf6, 0xe0, 0x97);
        // The enabled row comes last, so the pointer is on the lit row when it leaves the window
        // below.
        for (SeqZeile *row : {shownRow, other}) {
            QTest::mouseMove(row->rightLabel());
            QTest::qWait(50);
            const bool lit = hasColour(grabWidget(row), highlight);
            QCOMPARE(lit, row == other);
        }
        host->leave();
        QTRY_VERIFY(!hasColour(grabWidget(other), highlight));
    }

    void rowTexts()
    {
        auto *row = new SeqZeile(host->widget());
        row->resize(200, 20);
        row->setText(QStringLiteral("Montag, 1. Januar 2027, 20:00 Uhr"), QStringLiteral("Teil 1"));
        // The right label takes exactly the width of its text. The left one gets what remains of
        // the 200 pixels, and its long date is cut with an ellipsis instead of wrapped.
        QCOMPARE(row->rightLabel()->width(), row->rightLabel()->getTextWidth());
        QCOMPARE(row->height(), row->rightLabel()->getTextHeight() + 4);
        QVERIFY(row->leftLabel()->text().endsWith(QChar(0x2026)));
        QVERIFY(!row->leftLabel()->wordWrap());
        // This row was never handed to a list, so the test deletes it.
        delete row;
    }

    void clearTakesTheRows()
    {
        SeqWidget *list = filledList(3, 16);
        QPointer<SeqZeile> first = list->rows().first();
        list->clear();
        QVERIFY(list->rows().isEmpty());
        // The list is empty at once, but the row object may go a little later, hence the retry.
        QTRY_VERIFY(first.isNull());
        // The open height stays as the earlier filling left it.
        QCOMPARE(list->openHeight(), 30 + 3 * 16);
    }

    void frameFollowsThePointer()
    {
        SeqWidget *list = filledList(0, 16);
        // skinPixel() gives the resource id before the slash; the corner pixel belongs to the
        // frame, which changes from 313 to 312 under the pointer.
        QCOMPARE(skinPixel(grabWidget(list, QStringLiteral("normal")), 0, 0).section('/', 0, 0),
            QStringLiteral("313"));
        host->enter(list);
        QTRY_VERIFY(list->underMouse());
        QCOMPARE(skinPixel(grabWidget(list, QStringLiteral("hover")), 0, 0).section('/', 0, 0),
            QStringLiteral("312"));
    }
};

VELMORA_TEST_MAIN(SeqWidgetTest)
#include "tst_seqwidget.moc"
