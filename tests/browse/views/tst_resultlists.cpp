/*
 * Drives the result lists with synthetic mouse, wheel and leave events and checks what reaches
 * them. Two kinds of list are used: a logging list with a simple painter, which pins down the
 * geometry and the hook calls of the shared base, and the real station, broadcast, podcast and
 * recording views, whose effects are read from the logging host, the panels and the filter
 * manager's signals. The database is filled once before the first test and shared by the tests,
 * while the list fixture is set up and torn down around each test run. Expected coordinates follow
 * from the row layout, so a change of row height, line height or star position moves many of them
 * at once.
 */
#include "ResultListsKit.h"
#include "TestMain.h"

#include "browse/models/ListModel.h"
#include "browse/views/BroadcastDelegate.h"
#include "browse/views/ChannelDelegate.h"
#include "browse/views/ChannelView.h"
#include "browse/views/PodcastsDelegate.h"
#include "browse/views/PodcastsView.h"
#include "browse/views/RecordingView.h"
#include "browse/views/ResultListFactory.h"
#include "playback/cChannel.h"
#include "recording/cPodcast.h"
#include "widgets/TooltipPopup.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace velmora::test;

namespace
{

// Rows with parts fold open when the list says so; episode lines as the broadcast painter lays
// them out.
class TestPainter : public AbstractViewDelegate
{
public:
    using AbstractViewDelegate::AbstractViewDelegate;

    // Role 32 carries the row's part ids. A row without that data gives an empty list and so
    // counts as having no parts.
    static int ids(const QModelIndex &index) { return int(index.data(32).toList().size()); }
    // One 15x18 button per visible line, stacked from y 69 of the row. With two open parts and a
    // viewport 400 wide that is (381,69) and (381,87).
    QList<QRect> smallHoverWidgetRects(const QModelIndex &index) const override
    {
        QList<QRect> out;
        for (int i = 0; i < numOpenParts(index); ++i)
            out << QRect(viewportWidth() - 19, 69 + i * 18, 15, 18);
        return out;
    }
    // The strip enclosing all the line buttons: same left edge and top as the first one, 18 pixels
    // high per visible part. The result is false for a row without parts, whose rect then has no
    // height.
    bool smallHoverWidgetRect(const QModelIndex &index, QRect &rect) const override
    {
        rect = QRect(viewportWidth() - 19, 69, 15, numOpenParts(index) * 18);
        return numOpenParts(index) > 0;
    }
    // A folded row still shows its first part, so one part looks the same folded or open, and two
    // parts show 1 line folded and 2 open. The open state is asked of the list, which for
    // RecordingList is its set of ids.
    int numOpenParts(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return 0;
        return listView()->isOpen(index) ? ids(index) : std::min(ids(index), 1);
    }
    int numParts(const QModelIndex &index) const override { return ids(index); }
    bool hasParts(const QModelIndex &index) const override { return ids(index) > 0; }
};

// Gives "x,y wxh", for example "71,50 50x10", the form in which rectangles appear in the expected
// hook texts.
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Writes down every hook the base calls, with its arguments.
class RecordingList : public AbstractListView
{
public:
    using AbstractListView::AbstractListView;

    // Only logs and opens no tooltip. A click on the stars of this list is therefore a plain line
    // click, unless showTip has been called first.
    void handleToolTip(QMouseEvent *, QRect &starRect, int id) override
    {
        hooks << QStringLiteral("tooltip %1 %2").arg(id).arg(rectText(starRect));
    }
    void handleRatingPopup(int id, int stars) override
    {
        hooks << QStringLiteral("rate %1 %2").arg(id).arg(stars);
    }
    // The last word tells whether the base passed the list itself as the parent for the hover
    // widget, so that a switch to another parent shows up in the comparison.
    void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent) override
    {
        hooks << QStringLiteral("hover %1 row %2 %3 %4")
                     .arg(id)
                     .arg(index.row())
                     .arg(rectText(buttonRect))
                     .arg(parent == this ? "list" : "other");
    }
    void handleSmallHoverWidget(QRect &partRect, int part, QModelIndex &index, QWidget *) override
    {
        hooks << QStringLiteral("small %1 row %2 %3")
                     .arg(part)
                     .arg(index.row())
                     .arg(rectText(partRect));
    }
    void handleFolgeClicked(QModelIndex &index, int part) override
    {
        hooks << QStringLiteral("folge %1 %2").arg(index.row()).arg(part);
    }
    void handleOpenOption(QModelIndex &index) override
    {
        hooks << QStringLiteral("open %1").arg(index.row());
    }
    // Looks the row up by its id and not by its number, so an open row stays open when the model
    // is refilled in another order.
    bool isOpen(const QModelIndex &index) override { return open.contains(rowId(index)); }
    void handleLineClicked(const QModelIndex &index) override
    {
        hooks << QStringLiteral("line %1").arg(index.row());
    }
    // Opens the tooltip by hand, since handleToolTip here does not, and marks row 0 as its owner.
    // A test can then reach the state in which a click on the stars is treated as a vote.
    void showTip(int votes, const QRect &stars, QPoint pos)
    {
        showStarToolTip(votes, stars, pos);
        setStarTooltipRow(0);
    }

    // One entry per hook call, in call order. Tests compare the whole list, so an extra or
    // repeated call fails them as well as a missing one.
    QStringList hooks;
    // Ids of the rows to treat as unfolded. Fill it before the list is shown, because the number
    // of open parts goes into the row height.
    QSet<int> open;
};

// "{W-23}" in an expected text stands for the viewport width less 23.
QString withWidth(QString text, int width)
{
    // The parentheses capture the number after "W-". The loop below ends because each pass
    // replaces a whole token with plain digits, which cannot match again: "{W-23},1" at width 400
    // becomes "377,1".
    static const QRegularExpression token(QStringLiteral("\\{W-(\\d+)\\}"));
    QRegularExpressionMatch m;
    while ((m = token.match(text)).hasMatch())
        text.replace(
            m.capturedStart(), m.capturedLength(), QString::number(width - m.captured(1).toInt()));
    return text;
}

void sendWheel(QWidget *viewport, int delta)
{
    // The point only has to lie inside the viewport. The pixel delta stays empty and the angle
    // delta is vertical only, so the list has nothing but the angle to scroll by; a negative delta
    // means down.
    const QPointF at(20, 20);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the caller can check the scroll bar on its next line without
    // running the event loop.
    QApplication::sendEvent(viewport, &wheel);
}

} // namespace

// The result lists: where the pointer lands in a row and what the lists do with it, the vote
// tooltip, panels, the wheel, the current row across resets and the play lists of recordings.
class ResultListsTest : public QObject, private ListsFixture
{
    Q_OBJECT

    // A recording list of three rows: 10 single, 20 with one part, 30 with two parts (open).
    RecordingList *makeRecordingList(QStandardItemModel *model)
    {
        // The list does not own the model. Tests keep the model on their stack and delete the list
        // before it goes out of scope.
        auto *list = new RecordingList;
        list->setItemDelegate(new TestPainter(list));
        model->appendRow(modelRow(10));
        model->appendRow(modelRow(20, {5}));
        model->appendRow(modelRow(30, {6, 7}));
        list->setModel(model);
        // Set before showList, so that the first layout already gives row 30 both of its lines:
        // 125 pixels, 18 more than the 107 of the folded row 20.
        list->open << 30;
        showList(*host, list, QSize(400, 400));
        return list;
    }

    ChannelView *makeChannelList(ListModel *model, const QString &select)
    {
        // The group is set on the model and passed again with the query; both have to name the
        // same group.
        model->setGroup(FilterManager::SearchChannelGroup);
        model->setQuery(select, FilterManager::SearchChannelGroup);
        // static_cast is not checked at run time, so the kind given to the factory must stay the
        // one that yields a ChannelView.
        auto *list = static_cast<ChannelView *>(
            ResultListFactory::createView(ResultListFactory::Stations, model, nullptr));
        showList(*host, list, QSize(400, 300));
        return list;
    }

    void insertSendung(int id, int status, const QStringList &files = {})
    {
        // Only id, name and status vary between the test recordings. Status 2 stands for a
        // finished recording and 1 for a planned one, which a click shows instead of playing.
        QVERIFY(store->exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, "
                                           "sendung_id, datum, dauer, sendung_name, status, "
                                           "schon_gehoert, geschuetzt) values (?, 101, 0, "
                                           "'2011-01-15T20:00:00', 600, ?, ?, 1, 0)"),
            {id, QStringLiteral("Sendung %1").arg(id), status}));
        // The position in the list is stored as index_nr, which gives the files of one recording a
        // defined order for the play lists checked later.
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(store->exec(QStringLiteral("insert into rel_sendungen_dateien (sendungen_id, "
                                               "dateiname, index_nr) values (?, ?, ?)"),
                {id, files.at(i), i}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first, as every statement below runs on the store it creates.
        setUpStore();
        // 25 points from 7 votes average 3.57, shown as 4 stars. The rating test also counts on
        // this sum when it expects 25 + 5 after one more vote.
        QVERIFY(store->exec(QStringLiteral(
            "update rdb_channels set ratingsum = 25, ratingcount = 7 where id = 101")));
        // Recordings: 1 groups 11 (2 files), 12 (3 files), 13 (1 file); 2 groups two episodes
        // without files; 3 is planned; 4 groups 11, a purged 999, 12 and 13; 5 groups a planned
        // episode.
        insertSendung(1, 2);
        insertSendung(11, 2, {"a1", "a2"});
        insertSendung(12, 2, {"b1", "b2", "b3"});
        insertSendung(13, 2, {"c1"});
        insertSendung(2, 2);
        insertSendung(21, 2);
        insertSendung(22, 2);
        insertSendung(3, 1);
        insertSendung(4, 2);
        insertSendung(5, 2);
        insertSendung(51, 1);
        // A helper table for these tests: it links a row to its episodes, with pos giving their
        // order. The list queries read it in their second select, bound to the id of the row. Id
        // 999 appears here but has no recording, which makes it the purged one.
        QVERIFY(store->exec(QStringLiteral("create table eps (row_id int, ep_id int, pos int)")));
        QVERIFY(store->exec(QStringLiteral(
            "insert into eps values (1, 11, 0), (1, 12, 1), (1, 13, 2), (2, 21, 0), (2, 22, 1), "
            "(4, 11, 0), (4, 999, 1), (4, 12, 2), (4, 13, 3), (5, 51, 0)")));
        // Podcast 500: nobody subscribed, no episodes, a feed that cannot be fetched.
        QVERIFY(store->exec(QStringLiteral(
            "insert into pdb_podcasts (id, url, titel, podcast_status, ratingsum, ratingcount) "
            "values (500, 'ftp://127.0.0.1/feed', 'Hörspiel', 0, 0, 0)")));
    }
    void cleanupTestCase() { store.reset(); }

    // Qt Test calls init and cleanup around each data row too, so skins loaded and calls logged in
    // one case are dealt with before the next begins.
    void init() { setUpLists(); }
    void cleanup() { tearDownLists(); }

    // Coordinates are viewport pixels written as "x,y", with "{W-n}" for places counted from the
    // right edge, because the viewport width is known only once the list is shown.
    void pointerReachesItsHook_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("expected");
        // Rows: 10 at y 0-72, 20 (one part, folded) at 73-179, 30 (two parts, open) at 180-304.
        QTest::newRow("stars") << "move"
                               << "75,55"
                               << "tooltip 10 71,50 50x10";
        QTest::newRow("star click before the tooltip") << "click"
                                                       << "75,55"
                                                       << "line 0";
        QTest::newRow("menu button") << "move"
                                     << "{W-15},5"
                                     << "hover 10 row 0 {W-23},1 19x19 list";
        QTest::newRow("plain row") << "click"
                                   << "200,30"
                                   << "line 0";
        // Row 20 has a single part, which is visible even when folded. There is nothing to unfold,
        // so its footer calls no hook, while the footer of row 30 does.
        QTest::newRow("footer of one part") << "click"
                                            << "100,170"
                                            << "";
        QTest::newRow("footer of two parts") << "click"
                                             << "100,295"
                                             << "open 2";
        QTest::newRow("episode area, first line") << "move"
                                                  << "{W-12},255"
                                                  << "small 0 row 2 {W-19},250 15x36";
        QTest::newRow("episode area, second line") << "move"
                                                   << "{W-12},270"
                                                   << "small 1 row 2 {W-19},268 15x18";
        QTest::newRow("second episode line") << "click"
                                             << "100,270"
                                             << "folge 2 1";
        // y 148 is 75 pixels into row 20, which starts at 73. The episode lines begin at 69, so
        // this is the first line, part 0, although the row is folded.
        QTest::newRow("line of a folded row") << "click"
                                              << "100,148"
                                              << "folge 1 0";
        QTest::newRow("below the rows") << "click"
                                        << "100,380"
                                        << "";
    }
    void pointerReachesItsHook()
    {
        QFETCH(QString, action);
        QFETCH(QString, where);
        QFETCH(QString, expected);
        QStandardItemModel model;
        RecordingList *list = makeRecordingList(&model);
        const int width = list->viewport()->width();
        const QStringList xy = withWidth(where, width).split(QLatin1Char(','));
        const QPoint pos(xy.at(0).toInt(), xy.at(1).toInt());
        // A click is sent without a separate move before it, so that hover hooks do not mix with
        // the click hook under test.
        if (action == QLatin1String("move"))
            QTest::mouseMove(list->viewport(), pos);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pos);
        const QStringList want =
            expected.isEmpty() ? QStringList() : QStringList(withWidth(expected, width));
        QCOMPARE(list->hooks, want);
        // The picture is not compared. Taking it runs the painter in the state the event left
        // behind, for example with a star or button hovered.
        grabWidget(list);
        delete list;
    }

    // The cell is a fifth of the picture width rounded to the nearest pixel: 98 / 5 = 19.6 gives
    // 20, 3 / 5 gives 1 and 2 / 5 gives 0. Offset 97 then falls in cell 97 / 20 = 4, which is star
    // 5. A cell of 0 has to give star 0 and never be divided by.
    void starArithmetic_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("star");
        QTest::newRow("98 px, first column") << 98 << 0 << 20 << 1;
        QTest::newRow("98 px, end of the first cell") << 98 << 19 << 20 << 1;
        QTest::newRow("98 px, second cell") << 98 << 20 << 20 << 2;
        QTest::newRow("98 px, fifth cell starts") << 98 << 80 << 20 << 5;
        QTest::newRow("98 px, last column") << 98 << 97 << 20 << 5;
        QTest::newRow("3 px") << 3 << 2 << 1 << 3;
        QTest::newRow("2 px: no cell") << 2 << 1 << 0 << 0;
        QTest::newRow("no stars") << 0 << 0 << 0 << 0;
    }
    void starArithmetic()
    {
        QFETCH(int, width);
        QFETCH(int, offset);
        QFETCH(int, cell);
        QFETCH(int, star);
        // A width of 0 stands for a null rectangle, the case of a row without stars.
        const QRect stars = width > 0 ? QRect(71, 50, width, 10) : QRect();
        QCOMPARE(AbstractViewDelegate::starCell(stars), cell);
        // starAt takes the pointer's x in the same coordinates as the rectangle, so the left edge
        // 71 is added to the offset.
        QCOMPARE(AbstractViewDelegate::starAt(stars, 71 + offset), star);
    }

    // Expected values are sum / votes rounded half up: 25 / 7 = 3.57 gives 4, 5 / 2 = 2.5 gives 3
    // and 4 / 3 = 1.33 gives 1. Without votes the answer is 0 whatever the sum holds.
    void averageOfVotes_data()
    {
        QTest::addColumn<int>("votes");
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("stars");
        QTest::newRow("7 votes, 25") << 7 << 25 << 4;
        QTest::newRow("no votes") << 0 << 0 << 0;
        QTest::newRow("no votes, a stray sum") << 0 << 12 << 0;
        QTest::newRow("half rounds up") << 2 << 5 << 3;
        QTest::newRow("just below a half") << 3 << 4 << 1;
        QTest::newRow("one top vote") << 1 << 5 << 5;
    }
    void averageOfVotes()
    {
        QFETCH(int, votes);
        QFETCH(int, sum);
        QFETCH(int, stars);
        QCOMPARE(AbstractViewDelegate::averageStars(votes, sum), stars);
    }

    // The average of 7 votes summing 25 fills four of five stars of a 98-pixel picture.
    void starsShowTheAverage_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("filledColumns");
        // Multiplying before dividing matters in integers: 4 * 98 / 5 is 392 / 5 = 78 columns,
        // while 98 / 5 * 4 would give 76.
        QTest::newRow("7 votes, 25") << 101 << 4 * 98 / 5;
        QTest::newRow("no votes") << 102 << 0;
    }
    void starsShowTheAverage()
    {
        QFETCH(int, channel);
        QFETCH(int, filledColumns);
        // Gives the three star pictures a size of 98x10, a width that five does not divide, so
        // that the rounding of the filled part becomes visible.
        kit->load(SizedSkin::hooks({{138, {98, 10}}, {139, {98, 10}}, {140, {98, 10}}}));
        ListModel model;
        ChannelView *list = makeChannelList(
            &model, QStringLiteral("select id from rdb_channels where id = %1").arg(channel));
        const QImage image = grabWidget(list);
        int filled = 0, empty = 0;
        // Walks one pixel line through the stars, which start at y 50, and counts columns by the
        // picture they came from: 138 for the filled stars and 139 for the empty ones.
        for (int x = 0; x < image.width(); ++x) {
            const QString pixel = skinPixel(image, x, 52);
            filled += pixel.startsWith(QLatin1String("138/"));
            empty += pixel.startsWith(QLatin1String("139/"));
        }
        QCOMPARE(filled, filledColumns);
        // Together the two pictures must cover the full width exactly once. A gap or an overlap at
        // the border between them would change this sum.
        QCOMPARE(filled + empty, 98);
        delete list;
    }

    // Hovering the stars shows the vote count; a click before the tooltip shows plays, after
    // it rates; the wheel closes the tooltip.
    void voteTooltipThenRating()
    {
        ListModel model;
        ChannelView *list =
            makeChannelList(&model, QStringLiteral("select id from rdb_channels where id = 101"));
        cChannel *channel = store->db()->GetChannel(101);
        QVERIFY(channel);
        // Taken before the clicks, so the count can be checked for no change after the first click
        // and for exactly one more after the second.
        const int votes = channel->ratingcount;
        QTest::mouseMove(list->viewport(), QPoint(75, 55));
        QVERIFY(list->starToolTip());
        QCOMPARE(list->starToolTip()->text(), QStringLiteral("TEXT_VOTE_INFO"));
        QCOMPARE(list->starTooltipRow(), 0);
        // Must follow the move directly. The tooltip object exists by now but is not yet shown;
        // waiting here would let it appear and turn this click into a vote.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(75, 55));
        QCOMPARE(listHost->calls, QStringList({"channel 101"}));
        QCOMPARE(channel->ratingcount, votes);
        QTRY_VERIFY(list->isStarTooltipShown());
        QTest::mouseMove(list->viewport(), QPoint(115, 55));
        // The stars start at x 71 and are 50 wide, 10 per star, so x 115 is offset 44 and lies on
        // the fifth.
        QCOMPARE(list->rowPainter()->hoveredStar(), 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(115, 55));
        // Still the single entry of the first click: a click that rates must not play the station
        // as well.
        QCOMPARE(listHost->calls, QStringList({"channel 101"}));
        QCOMPARE(channel->ratingcount, votes + 1);
        QCOMPARE(channel->ratingsum, 25 + 5);
        // A guarded pointer, because closing may hide the tooltip or delete it. The row mark is
        // cleared at once, but the popup itself may take a few turns of the event loop to go,
        // hence the waiting check.
        QPointer<TooltipPopup> tip = list->starToolTip();
        sendWheel(list->viewport(), -120);
        QCOMPARE(list->starTooltipRow(), -1);
        QVERIFY(!list->isStarTooltipShown());
        QTRY_VERIFY(tip.isNull() || !tip->isVisible());
        delete list;
    }

    // The lit stars go dark when the pointer goes on to the menu button or out of the list;
    // the vote count shows beside the stars, not over the row's logo or name.
    void starsGoDarkWhenThePointerLeaves()
    {
        ListModel model;
        ChannelView *list =
            makeChannelList(&model, QStringLiteral("select id from rdb_channels where id = 101"));
        QTest::mouseMove(list->viewport(), QPoint(75, 55));
        QTRY_VERIFY(list->isStarTooltipShown());
        QTest::mouseMove(list->viewport(), QPoint(115, 55));
        QCOMPARE(list->rowPainter()->hoveredStar(), 5);
        const QRect stars = list->rowPainter()->starRect();
        // The tooltip has its own coordinate system, so its corner goes through global coordinates
        // into the viewport's, where it can be compared with the star rectangle.
        const QRect tip(list->viewport()->mapFromGlobal(list->starToolTip()->mapToGlobal(QPoint())),
            list->starToolTip()->size());
        QVERIFY2(tip.left() > stars.right(),
            qPrintable(
                QStringLiteral("%1 over stars ending at %2").arg(tip.left()).arg(stars.right())));
        // The second rectangle is the part of the first row to the left of the stars.
        QVERIFY(!tip.intersects(
            QRect(0, 0, stars.left(), list->visualRect(list->getIndexAt(0)).height())));
        // On to the menu button.
        QTest::mouseMove(list->viewport(), list->menuButtonRect(list->getIndexAt(0)).center());
        // The check accepts 0 as well as a negative value as no star being lit.
        QVERIFY(list->rowPainter()->hoveredStar() <= 0);
        QCOMPARE(list->starTooltipRow(), -1);
        // Back on the stars and out of the list.
        QTest::mouseMove(list->viewport(), QPoint(75, 55));
        QTRY_VERIFY(list->isStarTooltipShown());
        QVERIFY(list->rowPainter()->hoveredStar() > 0);
        // The leave event is sent by hand, since the simulated moves all stay inside the viewport
        // and would not produce one.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list->viewport(), &leave);
        QVERIFY(list->rowPainter()->hoveredStar() <= 0);
        QCOMPARE(list->starTooltipRow(), -1);
        delete list;
    }

    void ownStationCannotBeRated()
    {
        ListModel model;
        // The query returns the id as a constant, so the row does not depend on an entry in
        // rdb_channels.
        ChannelView *list = makeChannelList(&model, QStringLiteral("select 1000001"));
        QTest::mouseMove(list->viewport(), QPoint(75, 55));
        QVERIFY(!list->starToolTip());
        QCOMPARE(list->starTooltipRow(), -1);
        delete list;
    }

    // A star picture too narrow for cells: hovering and clicking the stars stay harmless.
    void narrowStarPictureGivesNoCell()
    {
        // At 2 pixels wide the cell rounds to 0, so no position on the picture belongs to a star.
        kit->load(SizedSkin::hooks({{138, {2, 10}}, {139, {2, 10}}, {140, {2, 10}}}));
        QStandardItemModel model;
        RecordingList *list = makeRecordingList(&model);
        // Without an open tooltip the click would be a line click anyway. Opening it first makes
        // sure that it is star 0 which keeps the click from becoming a vote.
        list->showTip(3, list->rowPainter()->starRect(), QPoint(72, 55));
        QTest::mouseMove(list->viewport(), QPoint(72, 55));
        QCOMPARE(list->hoveredStar(), 0);
        QTRY_VERIFY(list->isStarTooltipShown());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(72, 55));
        // Only the last hook is compared, because the move before the click may have logged one of
        // its own.
        QCOMPARE(list->hooks.last(), QStringLiteral("line 0"));
        delete list;
    }

    // The new value is start minus delta, held within the scroll range: 100 - (-37) = 137, 50 -
    // 500 stops at 0. "max" stands for the bar's maximum, which is known only after layout.
    void wheelScrollsByItsDelta_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");
        QTest::newRow("down by 120") << 0 << -120 << "120";
        QTest::newRow("up by 120") << 240 << 120 << "120";
        QTest::newRow("odd delta") << 100 << -37 << "137";
        QTest::newRow("past the top") << 50 << 500 << "0";
        QTest::newRow("past the bottom") << 100 << -100000 << "max";
    }
    void wheelScrollsByItsDelta()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        QStandardItemModel model;
        auto *list = new RecordingList;
        list->setItemDelegate(new TestPainter(list));
        for (int i = 0; i < 20; ++i)
            model.appendRow(modelRow(100 + i));
        list->setModel(&model);
        showList(*host, list, QSize(400, 300));
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->isEnabled());
        // Twenty rows of 73 pixels make 1460 against a view of 300. The range must be well above
        // the middle values, or they would be clamped and the test would no longer measure the
        // delta.
        QVERIFY(bar->maximum() > 1000);
        bar->setValue(start);
        sendWheel(list->viewport(), delta);
        QCOMPARE(
            bar->value(), expected == QLatin1String("max") ? bar->maximum() : expected.toInt());
        delete list;
    }

    void emptyListTakesEverything()
    {
        QStandardItemModel model;
        auto *list = new RecordingList;
        list->setItemDelegate(new TestPainter(list));
        list->setModel(&model);
        showList(*host, list, QSize(400, 300));
        QVERIFY(!list->verticalScrollBar()->isEnabled());
        // With no rows the id lookup answers -1 and the index lookup an invalid index. The events
        // below then have to pass without reaching a hook or moving the bar.
        QCOMPARE(list->getRow(10), -1);
        QVERIFY(!list->getIndexAt(0).isValid());
        sendWheel(list->viewport(), -120);
        sendWheel(list->viewport(), 120);
        QTest::mouseMove(list->viewport(), QPoint(75, 55));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(75, 55));
        list->setFocus();
        QApplication::processEvents();
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QVERIFY(list->hooks.isEmpty());
        delete list;
    }

    // After a reset the item that was current is found again by its id, not by its old row.
    void currentItemComesBackAfterReset()
    {
        QStandardItemModel model;
        RecordingList *list = makeRecordingList(&model);
        list->setCurrentIndex(model.index(2, 0));
        // Confirms the starting point: id 30 is in row 2, so a list that restored the old row
        // number would end up on id 20 and fail below.
        QCOMPARE(list->getRow(30), 2);
        model.clear();
        model.appendRow(modelRow(30));
        model.appendRow(modelRow(10));
        model.appendRow(modelRow(20));
        // The reset clears the current index at once, and the list restores it later from the
        // event loop. By then the three rows are back in the model, with id 30 in row 0.
        QVERIFY(!list->currentIndex().isValid());
        QTRY_COMPARE(list->currentIndex(), model.index(0, 0));
        delete list;
    }

    // A station panel opens over the menu button; scrolling closes it, the browse screen's
    // resize pulls it back, its collapse removes it; a model reset drops it.
    void stationPanelLifecycle()
    {
        ListModel model;
        ChannelView *list =
            makeChannelList(&model, QStringLiteral("select id from rdb_channels order by id"));
        const int width = list->viewport()->width();
        QTest::mouseMove(list->viewport(), QPoint(width - 15, 5));
        QCOMPARE(listHost->panels, QStringList({"0 row 0"}));
        QPointer<HoverWidget> panel =
            qobject_cast<HoverWidget *>(list->indexWidget(model.index(0, 0)));
        QVERIFY(panel);
        QCOMPARE(ResultListHost::panelKind(panel), int(ResultListHost::ChannelPanel));
        QCOMPARE(panel->closedRect(), QRect(width - 23, 1, 19, 19));
        QVERIFY(panel->isVisible());
        // Stands in for an unfolded panel, so that the resize has something to pull back. A
        // station panel returns to its closed size and stays visible, whereas a podcast panel is
        // hidden by the same signal.
        panel->setGeometry(panel->openRect());
        Q_EMIT listHost->resized();
        QCOMPARE(panel->geometry(), panel->closedRect());
        QVERIFY(panel->isVisible());
        Q_EMIT panel->deleteIndex(0);
        // The view lets go of the panel immediately, but the object is destroyed later, so its end
        // is awaited through the guarded pointer.
        QVERIFY(!list->indexWidget(model.index(0, 0)));
        QTRY_VERIFY(panel.isNull());

        QTest::mouseMove(list->viewport(), QPoint(width - 15, 73 + 5));
        panel = qobject_cast<HoverWidget *>(list->indexWidget(model.index(1, 0)));
        QVERIFY(panel);
        // The signal is raised directly, so the test does not depend on the stations overflowing
        // the view.
        Q_EMIT list->verticalScrollBar()->valueChanged(1);
        QVERIFY(!panel->isVisible());

        QTest::mouseMove(list->viewport(), QPoint(width - 15, 5));
        panel = qobject_cast<HoverWidget *>(list->indexWidget(model.index(0, 0)));
        QVERIFY(panel);
        model.setQuery(QStringLiteral("select id from rdb_channels order by id desc"),
            FilterManager::SearchChannelGroup);
        QTRY_VERIFY(panel.isNull());
        // Moves off the button to the plain part of the row first, so that the next move enters
        // the button afresh and has to open a new panel after the reset.
        QTest::mouseMove(list->viewport(), QPoint(200, 30));
        QTest::mouseMove(list->viewport(), QPoint(width - 15, 5));
        QVERIFY(list->indexWidget(model.index(0, 0)));
        delete list;
    }

    // Over the button of an unfolded episode line the episode's compact panel opens there.
    void episodePanelOpensOverItsLine()
    {
        ListModel model;
        model.setGroup(FilterManager::MyBroadcastGroup);
        // The first select lists the rows and the one after the semicolon their episodes, with the
        // row id bound to the question mark. Row 1 gets the episodes 11, 12 and 13.
        model.setQuery(
            QStringLiteral("select 1;select ep_id from eps where row_id = ? order by pos"),
            FilterManager::MyBroadcastGroup);
        auto *list = static_cast<AbstractListView *>(
            ResultListFactory::createView(ResultListFactory::Broadcasts, &model, nullptr));
        list->rowPainter()->setGroup(FilterManager::MyBroadcastGroup);
        showList(*host, list, QSize(400, 300));
        const int width = list->viewport()->width();
        // x lies inside the button that starts 19 pixels from the right edge, and y 75 inside the
        // first episode line, which covers 69 to 86.
        QTest::mouseMove(list->viewport(), QPoint(width - 12, 69 + 1 + 5));
        auto *panel = qobject_cast<HoverWidget *>(list->indexWidget(model.index(0, 0)));
        QVERIFY(panel);
        QCOMPARE(ResultListHost::panelKind(panel), int(ResultListHost::BroadcastEpisodePanel));
        QCOMPARE(panel->closedRect(), QRect(width - 19, 69, 15, 18));
        QCOMPARE(listHost->panels, QStringList({"4 row 0"}));
        grabWidget(list);
        delete list;
    }

    void podcastPanelClosesOnResize()
    {
        ListModel model;
        model.setGroup(FilterManager::SearchPodcastsGroup);
        model.setQuery(QStringLiteral("select 500"), FilterManager::SearchPodcastsGroup);
        QAbstractItemView *list =
            ResultListFactory::createView(ResultListFactory::Podcasts, &model, nullptr);
        showList(*host, list, QSize(400, 300));
        QTest::mouseMove(list->viewport(), QPoint(list->viewport()->width() - 15, 5));
        auto *panel = qobject_cast<HoverWidget *>(list->indexWidget(model.index(0, 0)));
        QVERIFY(panel);
        QCOMPARE(ResultListHost::panelKind(panel), int(ResultListHost::PodcastPanel));
        Q_EMIT listHost->resized();
        QVERIFY(!panel->isVisible());
        delete list;
    }

    // The number after "start" is the index of the clicked episode's first file in the joint play
    // list: 2 for episode 12, after two files of 11, and 5 for episode 13, after three more. A
    // part of -1 means a click on the row itself.
    void recordingClickPlaysOrShows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("expected");
        const QString all = QStringLiteral("[a1,a2,b1,b2,b3,c1]");
        QTest::newRow("row: every file from the first")
            << 0 << -1 << "sendung 1 " + all + " start 0 titles 6";
        QTest::newRow("second episode") << 0 << 1 << "sendung 12 " + all + " start 2 titles 6";
        QTest::newRow("third episode") << 0 << 2 << "sendung 13 " + all + " start 5 titles 6";
        QTest::newRow("no files: by id") << 1 << -1 << "sendung 2 [] start 0 titles 0";
        QTest::newRow("episode without files") << 1 << 1 << "sendung 22 [] start 0 titles 0";
        QTest::newRow("planned row") << 2 << -1 << "details 2 0";
        QTest::newRow("purged episode skipped")
            << 3 << 1 << "sendung 12 " + all + " start 2 titles 6";
        // Row 4 lists four episodes but 999 is skipped, so the real ones are parts 0 to 2 and part
        // 3 does nothing.
        QTest::newRow("past the real episodes") << 3 << 3 << "";
        // The second number of "details" is 0 for the row itself and the part number plus one for
        // an episode.
        QTest::newRow("planned episode") << 4 << 0 << "details 4 1";
    }
    void recordingClickPlaysOrShows()
    {
        QFETCH(int, row);
        QFETCH(int, part);
        QFETCH(QString, expected);
        ListModel model;
        model.setGroup(FilterManager::MyRecordingGroup);
        model.setQuery(QStringLiteral("select id from pdb_sendungen where id in (1, 2, 3, 4, 5) "
                                      "order by id;select ep_id from eps where row_id = ? order "
                                      "by pos"),
            FilterManager::MyRecordingGroup);
        auto *list = static_cast<RecordingView *>(
            ResultListFactory::createView(ResultListFactory::Recordings, &model, nullptr));
        list->rowPainter()->setGroup(FilterManager::MyRecordingGroup);
        QModelIndex index = model.index(row, 0);
        // The handlers are called directly and the list is never shown, so this covers the choice
        // of what to play and not the hit testing.
        if (part < 0)
            list->handleLineClicked(index);
        else
            list->handleFolgeClicked(index, part);
        QCOMPARE(listHost->calls, expected.isEmpty() ? QStringList() : QStringList(expected));
        delete list;
    }

    // Changed recordings refresh the list only while it is shown.
    void recordingChangesRefreshAShownList()
    {
        ListModel model;
        QAbstractItemView *list =
            ResultListFactory::createView(ResultListFactory::Recordings, &model, nullptr);
        QSignalSpy refreshes(FilterManager::instance(), &FilterManager::listRefreshRequested);
        Q_EMIT store->db()->updateRecording();
        // The refresh is queued, so a check straight after the signal would pass even if a hidden
        // list did react. The wait gives such a refresh time to arrive.
        QTest::qWait(20);
        QCOMPARE(refreshes.count(), 0);
        showList(*host, list, QSize(400, 300));
        Q_EMIT store->db()->updateRecording();
        QCOMPARE(refreshes.count(), 0); // queued
        QTRY_COMPARE(refreshes.count(), 1);
        delete list;
    }

    // However often the row unfolds, one finished fetch updates the list once.
    void podcastUnfoldConnectsOnce()
    {
        ListModel model;
        model.setGroup(FilterManager::SearchPodcastsGroup);
        model.setQuery(QStringLiteral("select 500"), FilterManager::SearchPodcastsGroup);
        auto *list = static_cast<PodcastsView *>(
            ResultListFactory::createView(ResultListFactory::Podcasts, &model, nullptr));
        showList(*host, list, QSize(400, 300));
        cPodcast *podcast = store->db()->GetPodcast(500);
        QVERIFY(podcast);
        QModelIndex index = model.index(0, 0);
        QSignalSpy updates(FilterManager::instance(), &FilterManager::modelUpdateRequested);
        for (int i = 0; i < 3; ++i) {
            list->handleOpenOption(index); // unfolds, fetching
            QVERIFY(list->isOpen(index));
            list->handleOpenOption(index); // folds, no fetch
            QVERIFY(!list->isOpen(index));
        }
        // Each unfold's fetch failed once (not an http address).
        QTRY_COMPARE(updates.count(), 3);
        // Reaching 3 is not enough, as surplus updates could still follow; the pause lets them in
        // before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(updates.count(), 3);
        updates.clear();
        // One signal raised by hand after all the unfolding must yield one update. This counts the
        // connections directly, without the timing of a fetch.
        Q_EMIT podcast->podcastsFaild();
        QCOMPARE(updates.count(), 1);
        delete list;
    }
};

// Pictures are compared pixel by pixel: no scaling whatever the machine says.
VELMORA_TEST_MAIN_BEFORE_APP(ResultListsTest, qputenv("QT_SCALE_FACTOR", "1"))
#include "tst_resultlists.moc"
