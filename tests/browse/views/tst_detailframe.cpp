// The detail page frame and its part widgets: zoom, arrows, page keys, fact rows, action
// columns and the texts of the content area.

#include "DetailTestKit.h"

#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailInfoWidget.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace velmora::test;

// Drives a DetailView inside a shown window, with a recording host in place of the program around
// it. init gives each test a fresh skin, host, window and detail area, and tests that need a page
// get it from newPage. They then check geometry, signal counts or the calls the host recorded. The
// part widgets are tested alone on the stack, without a page.
class TestDetailFrame : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DetailSkin> m_skin;
    std::unique_ptr<RecordingPageHost> m_host;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it. The pointer is valid only from init to the reset in
    // cleanup.
    QWidget *m_area = nullptr;

    // The new page belongs to m_area and goes with the window, so a caller need not delete it. A
    // test may still delete it earlier, since a QObject takes itself out of its parent.
    DetailView *newPage()
    {
        auto *page = new DetailView(m_area);
        page->initialize();
        m_host->page = page;
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_skin = std::make_unique<DetailSkin>();
        m_host = std::make_unique<RecordingPageHost>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 500);
        m_area = new QWidget(m_window.get());
        // Leaves a margin of 10 pixels on every side: 10 + 580 + 10 is the window's 600, and 10 +
        // 480 + 10 its 500.
        m_area->setGeometry(10, 10, 580, 480);
        m_host->popups = m_window.get();
        m_host->area = m_area;
        // The window has to be shown for the tests below: isVisible() of a child is true only
        // while its ancestors are visible too.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window goes first and takes its area and pages with it, so that the host and the
        // skin still exist while the pages are destroyed.
        m_window.reset();
        m_host.reset();
        m_skin.reset();
    }

    void zoomInEndsOnTheFullAreaAndAnnouncesItOnce()
    {
        DetailView *page = newPage();
        QSignalSpy ready(page, &DetailView::animFinishForVisble);
        QSignalSpy closed(page, &DetailView::animFinished);
        const QRect row(0, 73, 400, 73);
        page->show();
        page->initializeAnimation(true, row);
        // Checked before the event loop runs again: the page has to stand on the row at once, not
        // after the first animation step.
        QCOMPARE(page->geometry(), row);
        QVERIFY(!page->scrollArea()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 5000);
        // contentsRect() is in the area's own coordinates, as is the geometry of its child, so
        // both are 0, 0, 580 x 480 here.
        QCOMPARE(page->geometry(), m_area->contentsRect());
        QVERIFY(page->nextButton()->isVisible());
        QCOMPARE(closed.count(), 0);
        // The end of the zoom does not bring the content back; that takes this separate call.
        page->visibleContent(true);
        QVERIFY(page->scrollArea()->isVisible());
        grabWidget(page);

        page->initializeAnimation(false, row);
        QVERIFY(!page->scrollArea()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        // The wait gives a second, unwanted signal time to arrive. Without it a count of 1 would
        // prove only that the first one came.
        QTest::qWait(50);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(page->geometry(), row);
    }

    void zoomWithoutDetailAreaOnlyHidesTheContent()
    {
        // Only the host's answer becomes null. m_area still exists and remains the parent of the
        // new page.
        m_host->area = nullptr;
        DetailView *page = newPage();
        QSignalSpy ready(page, &DetailView::animFinishForVisble);
        page->show();
        // Shows the content first, so that finding it hidden below is the work of
        // initializeAnimation.
        page->visibleContent(true);
        page->initializeAnimation(true, QRect(0, 0, 100, 73));
        QVERIFY(!page->scrollArea()->isVisible());
        QVERIFY(!page->nextButton()->isVisible());
        // A signal that must not come cannot be waited for, so the test sits out the whole zoom
        // time plus 150 ms.
        QTest::qWait(DetailView::ZoomMs + 150);
        QCOMPARE(ready.count(), 0);
    }

    void showNextItemIfPossiblePrefersTheNextRow_data()
    {
        QTest::addColumn<bool>("nextOn");
        QTest::addColumn<bool>("backOn");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("back");
        QTest::newRow("both") << true << true << true << 1 << 0;
        QTest::newRow("last row") << false << true << true << 0 << 1;
        QTest::newRow("first row") << true << false << true << 1 << 0;
        QTest::newRow("only row") << false << false << false << 0 << 0;
    }
    void showNextItemIfPossiblePrefersTheNextRow()
    {
        QFETCH(bool, nextOn);
        QFETCH(bool, backOn);
        DetailView *page = newPage();
        page->nextButton()->setEnabled(nextOn);
        page->backButton()->setEnabled(backOn);
        QSignalSpy next(page, &DetailView::nextClicked);
        QSignalSpy back(page, &DetailView::backClicked);
        QTEST(page->showNextItemIfPossible(), "result");
        // QTEST needs the same type as the column, and count() is not an int in each Qt version,
        // hence the cast.
        QTEST(int(next.count()), "next");
        QTEST(int(back.count()), "back");
    }

    void pageKeysActOnlyWhileThePageIsShown_data()
    {
        QTest::addColumn<bool>("nextOn");
        QTest::addColumn<bool>("backOn");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("back");
        QTest::newRow("middle row") << true << true << 1 << 1;
        QTest::newRow("row 0") << true << false << 1 << 0;
        QTest::newRow("last row") << false << true << 0 << 1;
    }
    void pageKeysActOnlyWhileThePageIsShown()
    {
        QFETCH(bool, nextOn);
        QFETCH(bool, backOn);
        DetailView *page = newPage();
        page->hide();
        page->nextButton()->setEnabled(nextOn);
        page->backButton()->setEnabled(backOn);
        QSignalSpy next(page, &DetailView::nextClicked);
        QSignalSpy back(page, &DetailView::backClicked);
        m_window->activateWindow();
        // Shortcuts react only in an active window. Without this wait the keys might do nothing
        // for the wrong reason, and the hidden half would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // Hidden: none of the three keys acts.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTest::keyClick(m_window.get(), Qt::Key_PageDown);
        QTest::keyClick(m_window.get(), Qt::Key_PageUp);
        QCOMPARE(m_host->calls, QStringList());
        QCOMPARE(next.count() + back.count(), 0);

        page->show();
        QVERIFY(page->escapeShortcut()->isEnabled());
        // The arrows change later; the keys keep what held when the page was shown.
        page->nextButton()->setEnabled(true);
        page->backButton()->setEnabled(true);
        QTest::keyClick(page, Qt::Key_PageDown);
        QTest::keyClick(page, Qt::Key_PageUp);
        QTEST(int(next.count()), "next");
        // In "row 0" the back arrow was off when the page was shown and is on by now, yet Page Up
        // still has to give 0.
        QTEST(int(back.count()), "back");
        QTest::keyClick(page, Qt::Key_Escape);
        // Exactly one entry: Escape acts once on the shown page, and neither page key calls the
        // host.
        QCOMPARE(m_host->calls, QStringList {QStringLiteral("list")});
    }

    void resizeCentresTheArrows()
    {
        DetailView *page = newPage();
        page->show();
        page->resize(400, 300);
        const int bw = page->nextButton()->width();
        const int bh = page->nextButton()->height();
        QVERIFY(bw > 0);
        // Integer arithmetic, with the width taken from the button itself. For a button 40 wide:
        // 200 - 20 - 3 = 177.
        QCOMPARE(page->nextButton()->x(), 400 / 2 - bw / 2 - 3);
        QCOMPARE(page->backButton()->x(), page->nextButton()->x());
        // The heights come from the window, not from the page's 300. For a button 30 high in a
        // window of 500, back is at 0 + 30 - 2 = 28 and next at 499 - 30 + 2 = 471, since bottom()
        // is the last row inside the rectangle.
        QCOMPARE(page->backButton()->y(), m_window->contentsRect().top() + bh - 2);
        QCOMPARE(page->nextButton()->y(), m_window->contentsRect().bottom() - bh + 2);
        page->resize(500, 300);
        QCOMPARE(page->nextButton()->x(), 500 / 2 - bw / 2 - 3);
    }

    void arrowsGoWithThePage()
    {
        DetailView *page = newPage();
        QPointer<Button> next = page->nextButton();
        QPointer<Button> back = page->backButton();
        // The arrows are children of the window, so Qt would not delete them along with the page.
        // The page has to do that itself, or they would stay behind in the window.
        QCOMPARE(next->parentWidget(), m_window.get());
        delete page;
        QVERIFY(next.isNull());
        QVERIFY(back.isNull());
    }

    void factLabelsCloseTheirRowOnTheNextOwnLine()
    {
        DetailInfoWidget info;
        QVERIFY(info.AddLabel(53, QStringLiteral("a"), true));
        QVERIFY(info.AddLabel(53, QStringLiteral("b"), true));
        QCOMPARE(info.labelColumn()->count(), 1);
        auto *row = info.labelColumn()->itemAt(0)->layout();
        QVERIFY(row);
        QCOMPARE(row->count(), 2);
        // The flag false ends the open row. With no icon and no text there is no label to return,
        // but the row is still closed.
        QCOMPARE(info.AddLabel(0, QString(), false), nullptr);
        QCOMPARE(row->count(), 3); // closed with a stretch
        QVERIFY(row->itemAt(2)->spacerItem());
        QVERIFY(info.AddLabel(53, QStringLiteral("c"), true));
        QCOMPARE(info.labelColumn()->count(), 2); // a new row
    }

    void clearClosesTheOpenRowOfItsOwnWidget()
    {
        auto first = std::make_unique<DetailInfoWidget>();
        // The flag true leaves a row open, which is the state that Clear has to forget.
        first->AddLabel(54, QStringLiteral("left open"), true);
        first->Clear();
        QCOMPARE(first->labels().size(), 0);
        QCOMPARE(first->labelColumn()->count(), 0);
        // The next page's widget never meets the freed row of a deleted one.
        first.reset();
        DetailInfoWidget second;
        QVERIFY(second.AddLabel(54, QStringLiteral("x"), false));
        QVERIFY(second.AddLabel(54, QStringLiteral("y"), true));
        // The first label stands on a line of its own and the second opens a row. That row holds
        // one item, because no stretch has closed it yet.
        QCOMPARE(second.labelColumn()->count(), 2);
        QCOMPARE(second.labelColumn()->itemAt(1)->layout()->count(), 1);
    }

    void shorterActionColumnGetsTheStretch_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("leftCount");
        QTest::addColumn<int>("rightCount");
        // One stretch fills the gap whatever the difference: the right column has 1 label and 1
        // stretch, so 2 items and not 3.
        QTest::newRow("three left, one right") << 3 << 1 << 3 << 2;
        QTest::newRow("one left, two right") << 1 << 2 << 2 << 2;
        QTest::newRow("equal") << 2 << 2 << 2 << 2;
    }
    void shorterActionColumnGetsTheStretch()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        DetailFunctionWidget actions;
        for (int i = 0; i < left; ++i)
            actions.AddLabel(DetailFunctionWidget::Left, 259, QStringLiteral("L%1").arg(i),
                QString(), nullptr, nullptr);
        for (int i = 0; i < right; ++i)
            actions.AddLabel(DetailFunctionWidget::Right, 259, QStringLiteral("R%1").arg(i),
                QString(), nullptr, nullptr);
        actions.AdjustLayouts();
        QTEST(actions.leftColumn()->count(), "leftCount");
        QTEST(actions.rightColumn()->count(), "rightCount");
        actions.Clear();
        QCOMPARE(actions.labels().size(), 0);
        // Zero items means that Clear removed the stretch as well as the labels.
        QCOMPARE(actions.leftColumn()->count(), 0);
        QCOMPARE(actions.rightColumn()->count(), 0);
    }

    void laterHeadActionStandsAbove()
    {
        DetailFunctionWidget actions;
        Label *first = actions.AddLabel(
            DetailFunctionWidget::Head, 259, QStringLiteral("first"), QString(), nullptr, nullptr);
        Label *second = actions.AddLabel(
            DetailFunctionWidget::Head, 270, QStringLiteral("second"), QString(), nullptr, nullptr);
        // The newer head action takes index 1 and pushes the older one to 2. Index 0 belongs to
        // something else in the column.
        QCOMPARE(actions.outerColumn()->indexOf(second), 1);
        QCOMPARE(actions.outerColumn()->indexOf(first), 2);
    }

    void contentTextsAreCleanedAndLinkFree()
    {
        DetailContentWidget content;
        content.SetName(QStringLiteral("A") + QChar(0x96) + QStringLiteral("B"));
        QCOMPARE(content.nameLabel()->accessibleName(), QStringLiteral("A-B"));
        QCOMPARE(content.nameLabel()->text(), QStringLiteral("A-B"));
        content.SetContentZusatzinfo(QStringLiteral("x") + QChar(0x96));
        // Unlike the name, the accessible name of the extra text keeps the character as it was
        // given.
        QCOMPARE(content.extraLabel()->accessibleName(), QStringLiteral("x") + QChar(0x96));
        const Qt::FocusPolicy before = content.extraLabel()->focusPolicy();
        content.SetContentZusatzinfo(QString());
        QCOMPARE(content.extraLabel()->text(), QString());
        QCOMPARE(content.extraLabel()->focusPolicy(), before);

        // Mixes upper case, unquoted attributes and nested elements. Style and script have to lose
        // their contents along with their tags, while the words around them stay.
        content.SetContentText(
            QStringLiteral("<p>Hi<img src=\"file:///etc/passwd\"><IMG SRC=x>"
                           "<link rel=stylesheet href=file:///a.css>"
                           "<style>p{}</style><script>alert(1)</script> there</p>"));
        const QString shown = content.textLabel()->text();
        QVERIFY2(!shown.contains(QLatin1String("img"), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(!shown.contains(QLatin1String("link"), Qt::CaseInsensitive));
        QVERIFY(!shown.contains(QLatin1String("alert")));
        QVERIFY(!shown.contains(QLatin1String("p{}")));
        QVERIFY(shown.contains(QLatin1String("Hi")) && shown.contains(QLatin1String("there")));
        QVERIFY(!content.textLabel()->openExternalLinks());
        QVERIFY(!(content.textLabel()->textInteractionFlags() & Qt::LinksAccessibleByMouse));
    }

    void sequenceListSitsAboveTheBottomOfTheVisibleArea()
    {
        DetailView *page = newPage();
        page->resize(560, 400);
        page->show();
        page->visibleContent(true);
        QWidget *viewport = page->scrollArea()->viewport();
        // Made without a parent; setSequenceWidget puts it into the viewport and takes over its
        // deletion.
        auto *list = new SeqWidget(nullptr);
        page->contentWidget()->setSequenceWidget(list);
        QCOMPARE(list->parentWidget(), viewport);
        // bottom() is the last row inside, so + 1 gives the edge below it. In a viewport 300 high
        // that edge is expected at 276 + FoldedHeight.
        QCOMPARE(
            list->foldedRect().bottom() + 1, viewport->height() - 24 + SeqWidget::FoldedHeight);
        QPointer<SeqWidget> old = list;
        page->contentWidget()->setSequenceWidget(nullptr);
        QVERIFY(!page->contentWidget()->sequenceWidget());
        // The accessor is null at once, but the old list may be deleted later from the event loop,
        // so this check waits.
        QTRY_VERIFY(old.isNull());
    }

    void statusRowShowsIconsThenTheGoldText()
    {
        DetailStatusWidget status;
        status.AddStatusIcon(274);
        status.AddStatusIcon(263);
        // An empty text adds no label, so the first label below comes from the second call.
        status.SetStatusText(QString());
        QCOMPARE(status.statusLabels().size(), 0);
        status.SetStatusText(QStringLiteral("TEXT_STATUS_RECOK"));
        QCOMPARE(status.icons().size(), 2);
        QCOMPARE(status.statusLabels().first()->text(),
            QStringLiteral("<font color=\"#DDA418\">//// </font>TEXT_STATUS_RECOK"));
        status.Clear();
        QCOMPARE(status.icons().size(), 0);
        QCOMPARE(status.statusLabels().size(), 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc has to be included
// here, after the class.
VELMORA_TEST_MAIN(TestDetailFrame)
#include "moc_DetailTestKit.cpp"
#include "tst_detailframe.moc"
