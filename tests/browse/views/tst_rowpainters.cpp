/*
 * Checks how list rows are painted, both by calling the static helpers of the painters directly
 * and by reading single pixels from grabbed views. The store is filled once in initTestCase and
 * shared by the whole run, while the list surroundings are set up and torn down around each test
 * and data row. Most painting tests go through makeList, which joins a query, a model, a view and
 * its painter. The result of a skin lookup is text of the form "resource/frame", so "284/3" means
 * frame 3 of picture 284. A test that changes stored rows or podcast objects puts them back at its
 * end, because later tests read the same data.
 */
#include "../../widgets/KeyTranslator.h"
#include "ResultListsKit.h"
#include "TestMain.h"

#include "browse/models/ListModel.h"
#include "browse/views/BroadcastDelegate.h"
#include "browse/views/BroadcastDelegateSmall.h"
#include "browse/views/BroadcastView.h"
#include "browse/views/ChannelView.h"
#include "browse/views/RecordingViewSmall.h"
#include "browse/views/ResultListFactory.h"
#include "core/OutsideText.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "recording/cSendung.h"
#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QCoreApplication>

using namespace velmora::test;

namespace
{

// Stored rows and hand-made items share this start, so expected texts can be worked out from it:
// 20:00 plus 5400 seconds gives 21:30.
const QString kStart = QStringLiteral("2011-01-15T20:00:00");

// An item of a flags case: its status, then "h" when heard and "p" when protected.
std::unique_ptr<cSendung> item(const QString &spec, int sendungId = 0)
{
    auto s = std::make_unique<cSendung>();
    // The leading digits end at the first letter, so "14h" yields status 14 and "2hp" yields
    // status 2 with both marks. A spec without digits would give status 0, since converting an
    // empty text yields 0.
    int digits = 0;
    while (digits < spec.size() && spec.at(digits).isDigit())
        ++digits;
    s->status = spec.left(digits).toInt();
    s->schon_gehoert = spec.contains(QLatin1Char('h')) ? 1 : 0;
    s->geschuetzt = spec.contains(QLatin1Char('p')) ? 1 : 0;
    s->sendung_id = sendungId;
    s->datum = kStart;
    return s;
}

// The letters come out in the fixed order R P F E N K U D, whatever order the flags were set in,
// so the expected texts must follow it. No flag at all gives an empty text.
QString flagText(const BroadcastDelegate::StatusFlags &f)
{
    QStringList out;
    const QList<QPair<bool, const char *>> all = {{f.recording, "R"}, {f.planned, "P"},
        {f.finished, "F"}, {f.warning, "E"}, {f.shutdown, "N"}, {f.protectedMark, "K"},
        {f.unseen, "U"}, {f.downloading, "D"}};
    for (const auto &flag : all) {
        if (flag.first)
            out << QString::fromLatin1(flag.second);
    }
    return out.join(QLatin1Char(' '));
}

// Whether some pixel of the area has exactly this colour.
bool areaHas(const QImage &image, const QRect &area, const QColor &colour)
{
    // Cutting the area out first keeps the same colour elsewhere in the row from counting.
    return hasColour(image.copy(area), colour);
}

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject
{
public:
    // The counter is borrowed, so it must outlive this object; the test can set it back to zero
    // between steps.
    explicit PaintCounter(int *count)
        : m_count(count)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // Returning false passes the event on, so the watched widget still paints while it is
        // counted.
        return false;
    }

private:
    int *m_count;
};

} // namespace

// The row painters: date texts, status marks, chart places, stars, unfolding and the compact
// rows, checked on grabbed lists whose skin pictures are solid colours.
class RowPaintersTest : public QObject, private ListsFixture
{
    Q_OBJECT

    void insertSendung(const char *table, int id, int status, int heard, const QString &name)
    {
        // A table name cannot be a bound value, so it is put into the text, while the values that
        // vary are bound. Each row made here belongs to station 101, lasts 5400 seconds and is
        // unprotected.
        QVERIFY(store->exec(QStringLiteral("insert into %1 (id, channel_id, sendung_id, datum, "
                                           "dauer, sendung_name, status, schon_gehoert, "
                                           "geschuetzt, vorschau_anzahlteile, "
                                           "vorschau_aktuellerteil) values (?, 101, 0, ?, "
                                           "5400, ?, ?, ?, 0, 0, 0)")
                                .arg(QLatin1String(table)),
            {id, kStart, name, status, heard}));
    }

    // Returns a list that is already shown. The caller owns the model and deletes the list before
    // that model goes out of scope. The kind must be one whose view derives from AbstractListView,
    // because the cast is not checked.
    QAbstractItemView *makeList(int kind, ListModel *model, FilterManager::Group group,
        const QString &select, const QSize &size = QSize(420, 300))
    {
        model->setGroup(group);
        model->setQuery(select, group);
        QAbstractItemView *list = ResultListFactory::createView(kind, model, nullptr);
        // The painter keeps a group of its own beside the model's, and both are set before the
        // list is shown, so the first painting already uses the right one.
        static_cast<AbstractListView *>(list)->rowPainter()->setGroup(group);
        showList(*host, list, size);
        return list;
    }

    // Both tables are emptied first, so each data row leaves exactly one current and one previous
    // place for station 101. The 1 in the middle is the genre group that chartPlaces later selects
    // in the painter.
    void setPlaces(int last, int current)
    {
        QVERIFY(store->exec(QStringLiteral("delete from rdb_topsender_platzierung")));
        QVERIFY(store->exec(QStringLiteral("delete from rdb_topsender_last_entry_platzierung")));
        QVERIFY(store->exec(QStringLiteral("insert into rdb_topsender_platzierung values "
                                           "(101, 1, ?)"),
            {current}));
        QVERIFY(store->exec(QStringLiteral("insert into rdb_topsender_last_entry_platzierung "
                                           "values (101, 1, ?)"),
            {last}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before all tests, so the rows below must suit each of them together.
        setUpStore();
        // A guide broadcast whose cloud copy is planned.
        QVERIFY(store->exec(QStringLiteral("insert into pdb_cloud_recordings (id, sendung_id, "
                                           "datum, status) values (900, 777, ?, 4)"),
            {kStart}));
        // 1 groups 11, 12, 13; 2 is recorded and unheard, in both stores.
        insertSendung("pdb_sendungen", 1, 2, 1, QStringLiteral("Reihe"));
        insertSendung("pdb_sendungen", 11, 2, 1, QStringLiteral("Eins"));
        insertSendung("pdb_sendungen", 12, 2, 1, QStringLiteral("Zwei"));
        insertSendung("pdb_sendungen", 13, 2, 0, QStringLiteral("Drei"));
        insertSendung("pdb_sendungen", 2, 2, 0, QStringLiteral("Neu"));
        // The same id in the second table lets marksOnTheRow use "select 2" for the local and the
        // cloud lists alike.
        insertSendung("pdb_cloud_recordings", 2, 2, 0, QStringLiteral("Neu"));
        // Feeds the second query of the unfolding tests, which turns a row id into its episode
        // ids; pos fixes their order.
        QVERIFY(store->exec(QStringLiteral("create table eps (row_id int, ep_id int, pos int)")));
        QVERIFY(store->exec(
            QStringLiteral("insert into eps values (1, 11, 0), (1, 12, 1), (1, 13, 2)")));
        // Podcast 600 (subscribed) with three episodes; 1000001 is an own podcast.
        for (int id : {600, 1000001})
            QVERIFY(store->exec(QStringLiteral("insert into pdb_podcasts (id, url, titel, "
                                               "podcast_status, folgen_count, ratingsum, "
                                               "ratingcount, creationtime) values (?, "
                                               "'http://127.0.0.1:1/feed', 'Hörbar', 1, 3, 9, "
                                               "3, '2011-01-15T20:00:00')"),
                {id}));
        // The dates run from 20110111 to 20110113, one day apart, so the episodes have a definite
        // newest one. All three are already heard.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(store->exec(QStringLiteral("insert into pdb_podcast_folgen (podcast_id, "
                                               "titel, enclosure_url, schon_gehoert, datum) "
                                               "values (600, ?, ?, 1, ?)"),
                {QStringLiteral("Folge %1").arg(i),
                    QStringLiteral("http://127.0.0.1:1/%1.mp3").arg(i),
                    QStringLiteral("2011011%1").arg(i)}));
    }
    void cleanupTestCase() { store.reset(); }

    // Qt calls this before each data row, not just once per test function, so views and recorded
    // host calls do not carry over from one row to the next.
    void init() { setUpLists(); }
    void cleanup() { tearDownLists(); }

    void dateText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("expected");
        // Status decides how the length is told: a recorded item gets its duration in brackets, a
        // guide entry its end time.
        QTest::newRow("recorded, 5400 s") << 2 << 5400 << false << "15.01.2011 | 20:00 (01:30:00)";
        QTest::newRow("guide entry with end") << 0 << 5400 << false << "15.01.2011 | 20:00 - 21:30";
        QTest::newRow("no length") << 0 << 0 << false << "15.01.2011 | 20:00";
        // 90000 seconds are 25 hours, and the hours run on past 24 instead of turning into a day.
        QTest::newRow("recorded, a day and an hour")
            << 2 << 90000 << false << "15.01.2011 | 20:00 (25:00:00)";
        // The short form differs in the year alone, which has two digits.
        QTest::newRow("episode line") << 0 << 5400 << true << "15.01.11 | 20:00 - 21:30";
    }
    void dateText()
    {
        QFETCH(int, status);
        QFETCH(int, seconds);
        QFETCH(bool, small);
        QFETCH(QString, expected);
        cSendung s;
        s.datum = kStart;
        s.status = status;
        s.dauer = seconds;
        // The helper is static and gets a bare item, so neither a view nor a stored row is
        // involved.
        QCOMPARE(BroadcastDelegate::dateTimeText(&s, small), expected);
    }

    void statusMarks_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("sendungId");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("flags");
        QTest::newRow("guide entry") << QStringList {"0"} << false << 5 << 278 << "";
        // 777 is the broadcast for which initTestCase stores a planned cloud copy, while 5 has
        // none. The item's own status is 0 in both rows, so the mark can come only from that
        // stored copy.
        QTest::newRow("guide entry, cloud copy planned")
            << QStringList {"0"} << false << 777 << 275 << "P";
        QTest::newRow("planned") << QStringList {"1"} << false << 0 << 275 << "P";
        QTest::newRow("recording") << QStringList {"3"} << false << 0 << 273 << "R";
        // Planned and warning are both set here and the icon is 277, not the 275 of a merely
        // planned item, so the warning decides the icon.
        QTest::newRow("cloud planned, capped") << QStringList {"16"} << false << 0 << 277 << "P E";
        QTest::newRow("recorded, unheard") << QStringList {"2"} << false << 0 << 0 << "F U";
        QTest::newRow("recorded, heard, protected")
            << QStringList {"2hp"} << false << 0 << 0 << "F K";
        QTest::newRow("cloud finished") << QStringList {"6h"} << false << 0 << 0 << "F";
        QTest::newRow("cloud without stream") << QStringList {"9h"} << false << 0 << 277 << "F E";
        QTest::newRow("cloud overlap") << QStringList {"14"} << false << 0 << 278 << "";
        // The planned episode decides the icon although the other one is finished; a finished item
        // alone has icon 0.
        QTest::newRow("group: planned and unheard")
            << QStringList {"1", "2"} << true << 0 << 275 << "P F U";
        // The first item is unheard but stands before the first finished one, so no U appears. The
        // third, a running one, outranks the planned one and gives icon 273.
        QTest::newRow("group: unheard only before the first finished")
            << QStringList {"1", "2h", "3h"} << true << 0 << 273 << "R P F";
        // Status 14 alone gives no flag, yet within a group it counts as finished. The unheard
        // guide entry comes after it, which is enough for U, the opposite of the row above.
        QTest::newRow("group: overlap counts as finished")
            << QStringList {"14h", "0"} << true << 0 << 0 << "F U";
        // The same id 777 gives P for a single guide entry but nothing for a group, so the cloud
        // copy does not count there.
        QTest::newRow("group: guide entries") << QStringList {"0"} << true << 777 << 278 << "";
        // One protected episode is enough to mark the whole group.
        QTest::newRow("group: one protected")
            << QStringList {"2h", "2hp"} << true << 0 << 0 << "F K";
    }
    void statusMarks()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, grouped);
        QFETCH(int, sendungId);
        QFETCH(int, icon);
        QFETCH(QString, flags);
        // The episode list holds plain pointers, so this vector keeps the items alive until the
        // flags have been worked out.
        std::vector<std::unique_ptr<cSendung>> owned;
        QList<cSendung *> episodes;
        for (const QString &spec : items) {
            owned.push_back(item(spec, sendungId));
            episodes << owned.back().get();
        }
        // The row is an object of its own, made from the first spec. An ungrouped case passes an
        // empty episode list, so its flags can come only from this row.
        auto row = item(items.first(), sendungId);
        const BroadcastDelegate::StatusFlags result = BroadcastDelegate::statusFlags(
            row.get(), grouped ? episodes : QList<cSendung *>(), grouped);
        QCOMPARE(flagText(result), flags);
        // The icon is derived from the flags alone, so this also checks which flag wins when
        // several are set.
        QCOMPARE(BroadcastDelegate::statusIcon(result), icon);
    }

    // The icon sits with its bottom on y 69 at x 66; the "new" badge follows at x 71, but not
    // in the cloud lists.
    void marksOnTheRow_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("badge");
        QTest::newRow("my recordings") << int(FilterManager::MyRecordingGroup) << true;
        QTest::newRow("cloud recordings") << int(FilterManager::CloudRecordingGroup) << false;
        QTest::newRow("planned cloud recordings")
            << int(FilterManager::CloudPlannedRecordingGroup) << false;
    }
    void marksOnTheRow()
    {
        QFETCH(int, group);
        QFETCH(bool, badge);
        ListModel model;
        const int kind = group == FilterManager::MyRecordingGroup ? ResultListFactory::Recordings
                                                                  : ResultListFactory::Cloud;
        QAbstractItemView *list =
            makeList(kind, &model, FilterManager::Group(group), QStringLiteral("select 2"));
        const QImage image = grabWidget(list);
        // The badge is recognised by the colour of font 25, searched for in x 71 to 130 and y 40
        // to 61, so the test does not depend on the exact letter shapes.
        const QColor badgeColour = cResourceManager::instance()->GetFont(25)->GetColor();
        QCOMPARE(areaHas(image, QRect(71, 40, 60, 22), badgeColour), badge);
        delete list;
    }

    void statusIconOnTheRow()
    {
        // A planned item (a running one without its engine loads as recorded).
        QVERIFY(store->exec(QStringLiteral("update pdb_sendungen set status = 1 where id = 12")));
        ListModel model;
        QAbstractItemView *list = makeList(ResultListFactory::Recordings, &model,
            FilterManager::MyRecordingGroup, QStringLiteral("select 12"));
        const QImage image = grabWidget(list);
        // Resource 275 is 50 x 10: from x 66, rows 59 to 68.
        QCOMPARE(skinPixel(image, 67, 60), QStringLiteral("275/0"));
        // The picture's last column is 66 + 50 - 1 = 115 and its last row is 68. Here only the
        // resource is compared, not the frame; the next check looks below the picture.
        QVERIFY(skinPixel(image, 115, 68).startsWith(QLatin1String("275/")));
        QVERIFY(skinPixel(image, 67, 70) != QStringLiteral("275/0"));
        delete list;
        // The store lives on after this test, so episode 12 becomes recorded again for the tests
        // that group it.
        QVERIFY(store->exec(QStringLiteral("update pdb_sendungen set status = 2 where id = 12")));
    }

    void chartPlaces_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("mark"); // at (81, 52) or, unchanged, (91, 52)
        QTest::addColumn<bool>("newBadge");
        // A smaller number is a better place, so going from 3 to 1 is a rise.
        QTest::newRow("3 to 1: up") << 3 << 1 << "94/0" << false;
        QTest::newRow("1 to 3: down") << 1 << 3 << "95/0" << false;
        QTest::newRow("equal") << 2 << 2 << "96/0" << false;
        // A previous place of 0 means there was none. One beyond 100 is treated the same way, so
        // both give the badge instead of an arrow.
        QTest::newRow("new: no previous place") << 0 << 4 << "" << true;
        QTest::newRow("new: previous beyond 100") << 150 << 4 << "" << true;
        // A current place of 0 yields neither mark nor badge, even though a previous place is
        // stored.
        QTest::newRow("not in the chart") << 5 << 0 << "" << false;
    }
    void chartPlaces()
    {
        QFETCH(int, last);
        QFETCH(int, current);
        QFETCH(QString, mark);
        QFETCH(bool, newBadge);
        setPlaces(last, current);
        ListModel model;
        QAbstractItemView *list = makeList(ResultListFactory::Stations, &model,
            FilterManager::TopChannelGroup, QStringLiteral("select 101"));
        // Must match the group written by setPlaces, or the painter would look for places that are
        // not there.
        static_cast<AbstractListView *>(list)->rowPainter()->setCurrentGenreGroup(1);
        const QImage image = grabWidget(list);
        const QString up = skinPixel(image, 81, 52);
        const QString same = skinPixel(image, 91, 52);
        // The unchanged mark is sampled 10 pixels further right than the arrows. With no mark
        // expected, none of the three pictures may appear at either point.
        if (mark == QLatin1String("96/0"))
            QCOMPARE(same, mark);
        else if (!mark.isEmpty())
            QCOMPARE(up, mark);
        else
            QVERIFY(!QStringList({"94/0", "95/0", "96/0"}).contains(up) &&
                !QStringList({"94/0", "95/0", "96/0"}).contains(same));
        QCOMPARE(areaHas(image, QRect(69, 44, 53, 24), Qt::white), newBadge);
        // Stars move right by the chart column.
        QCOMPARE(skinPixel(image, 129, 52), QStringLiteral("139/0"));
        delete list;
    }

    void ownStationShowsNoStars_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("stars");
        QTest::newRow("catalogue station") << 101 << true;
        QTest::newRow("own station") << 1000001 << false;
    }
    void ownStationShowsNoStars()
    {
        QFETCH(int, id);
        QFETCH(bool, stars);
        ListModel model;
        QAbstractItemView *list = makeList(ResultListFactory::Stations, &model,
            FilterManager::FavoriteChannelGroup, QStringLiteral("select %1").arg(id));
        const QImage image = grabWidget(list);
        // Both sides are truth values, so the own station passes only if the star picture is
        // absent at the very point where the catalogue station shows it.
        QCOMPARE(skinPixel(image, 72, 52) == QLatin1String("139/0"), stars);
        delete list;
    }

    // A click on the footer unfolds the row: it grows by the episode lines, which end where
    // episodeLinesBottom says.
    void unfoldGrowsTheRow()
    {
        ListModel model;
        auto *list = static_cast<BroadcastView *>(
            makeList(ResultListFactory::Broadcasts, &model, FilterManager::MyBroadcastGroup,
                QStringLiteral("select 1;select ep_id from eps where row_id = ? order by pos")));
        AbstractViewDelegate *painter = list->rowPainter();
        const int line = cResourceManager::instance()->GetResourceHeight(283);
        // A folded row already has room for one episode line, which is why opening it later adds
        // two lines and not three.
        const int folded = 73 + painter->footerButtonHeight() + line + 6;
        QCOMPARE(list->visualRect(model.index(0, 0)).height(), folded);
        QCOMPARE(painter->GetOpenBtnRect(model.index(0, 0)).bottom(), folded - 4);
        // The button ends at folded - 4, so this click lands four pixels above its lower edge.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, folded - 8));
        QVERIFY(list->isOpen(model.index(0, 0)));
        QCOMPARE(list->visualRect(model.index(0, 0)).height(), folded + 2 * line);
        const QImage image = grabWidget(list);
        QCOMPARE(painter->episodeLinesBottom, 69 + 3 * line);
        // The column near the right end of an episode line where picture 283 stands; a viewport
        // 420 wide gives x 402.
        const int button = list->viewport()->width() - 15 - 4 + 1;
        // One pixel into the third line, which exists only while the row is open. The check after
        // it makes sure no fourth line follows.
        QVERIFY(skinPixel(image, button, 69 + 2 * line + 1).startsWith(QLatin1String("283/")));
        QVERIFY(!skinPixel(image, button, painter->episodeLinesBottom + 1)
                     .startsWith(QLatin1String("283/")));
        // Unfolding is handled inside the list, so the host must not have been asked to do
        // anything.
        QVERIFY(listHost->calls.isEmpty());
        // And closes again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, folded + 2 * line - 8));
        QVERIFY(!list->isOpen(model.index(0, 0)));
        QCOMPARE(list->visualRect(model.index(0, 0)).height(), folded);
        delete list;
    }

    // Groups 11 and 12 show no episode lines, so none are reserved or offered.
    void noEpisodesInWishListAndTips_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("openParts");
        QTest::newRow("my broadcasts") << int(FilterManager::MyBroadcastGroup) << 1;
        QTest::newRow("wish list") << int(FilterManager::WishListBroadcastGroup) << 0;
        QTest::newRow("tips") << int(FilterManager::ProgramTipBroadcastGroup) << 0;
    }
    void noEpisodesInWishListAndTips()
    {
        QFETCH(int, group);
        QFETCH(int, openParts);
        ListModel model;
        // The query and its three episodes are the same for each group, so a difference in the
        // results can come only from the group.
        auto *list = static_cast<BroadcastView *>(
            makeList(ResultListFactory::Broadcasts, &model, FilterManager::Group(group),
                QStringLiteral("select 1;select ep_id from eps where row_id = ? order by pos")));
        auto *painter = static_cast<BroadcastDelegate *>(list->rowPainter());
        const QModelIndex index = model.index(0, 0);
        // The row stays folded, so a group that shows episodes has one open part although three
        // exist. The other helpers must agree with this number, or the mouse would find lines that
        // are not painted.
        QCOMPARE(painter->numOpenParts(index), openParts);
        QCOMPARE(painter->hasParts(index), openParts > 0);
        QCOMPARE(int(painter->smallHoverWidgetRects(index).size()), openParts);
        QRect area;
        QCOMPARE(painter->smallHoverWidgetRect(index, area), openParts > 0);
        // Nothing is compared here; the row is painted once to run the painter in this state too.
        grabWidget(list);
        delete list;
    }

    // An open podcast row paints a line per episode with its download state; a closed one
    // the newest; the lines end where episodeLinesBottom says.
    void podcastEpisodeLines_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("lines");
        QTest::newRow("closed") << false << 1;
        QTest::newRow("open") << true << 3;
    }
    void podcastEpisodeLines()
    {
        QFETCH(bool, open);
        QFETCH(int, lines);
        ListModel model;
        QAbstractItemView *list = makeList(ResultListFactory::Podcasts, &model,
            FilterManager::MyPodcastsGroup, QStringLiteral("select 600"));
        cPodcast *podcast = store->db()->GetPodcast(600);
        QVERIFY(podcast);
        podcast->LoadFolgenCached();
        QCOMPARE(int(podcast->GetFolgen().size()), 3);
        // The flag is set on the podcast itself and not by a click, so the view does not learn of
        // it. The new background and layout further down make the row take its new height.
        podcast->listOpen = open;
        // The second and third episodes get the special states, since their lines are painted only
        // in the open row.
        podcast->GetFolgen().at(1)->downloadState = cPodcastFolge::DownloadFailed;
        podcast->GetFolgen().at(2)->downloadState = cPodcastFolge::DownloadRunning;
        auto *painter = static_cast<AbstractListView *>(list)->rowPainter();
        painter->createBackgroundImage();
        list->doItemsLayout();
        const QImage image = grabWidget(list);
        const int line = cResourceManager::instance()->GetResourceHeight(283);
        QCOMPARE(painter->episodeLinesBottom, 69 + lines * line);
        const int button = list->viewport()->width() - 15 - 4 + 1;
        // All three possible lines are probed in both cases, so a closed row that paints too many
        // fails as well.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(skinPixel(image, button, 69 + i * line + 1).startsWith(QLatin1String("283/")),
                i < lines);
        // The download marks: failed in frame 3, running in frame 4, centred on their line.
        const int markTop = (line - 10) / 2 + 1;
        QCOMPARE(skinPixel(image, 11, 69 + line + markTop) == QLatin1String("284/3"), open);
        if (open)
            QCOMPARE(skinPixel(image, 11, 69 + 2 * line + markTop), QStringLiteral("284/4"));
        // A catalogue podcast shows its stars: 3 votes summing 9 fill three.
        QCOMPARE(skinPixel(image, 72, 52), QStringLiteral("138/0"));
        // A change of an episode's download state repaints the list.
        int paints = 0;
        PaintCounter counter(&paints);
        list->viewport()->installEventFilter(&counter);
        // Paint events still under way are let through and then dropped from the count, so what
        // follows is caused by the signal alone.
        QTest::qWait(50);
        paints = 0;
        Q_EMIT podcast->GetFolgen().first()->displayChanged();
        QTRY_VERIFY(paints > 0);
        list->viewport()->removeEventFilter(&counter);
        // The store outlives this data row, so the state set on the podcast and its episodes is
        // taken back.
        podcast->listOpen = false;
        for (cPodcastFolge *episode : podcast->GetFolgen())
            episode->downloadState = cPodcastFolge::DownloadIdle;
        delete list;
    }

    void ownPodcastShowsNoStars()
    {
        ListModel model;
        QAbstractItemView *list = makeList(ResultListFactory::Podcasts, &model,
            FilterManager::MyPodcastsGroup, QStringLiteral("select 1000001"));
        const QImage image = grabWidget(list);
        // The prefix covers both star pictures, 138 and 139, in any frame.
        QVERIFY(!skinPixel(image, 72, 52).startsWith(QLatin1String("13")));
        delete list;
    }

    void compactLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("expected"); // "~" ends an elided title
        // A current part of 0 is shown as part 1, while 2 stays 2.
        QTest::newRow("4 parts, current 0") << "Titel" << 4 << 0 << "Titel | Teil 1 von 4";
        QTest::newRow("4 parts, current 2") << "Titel" << 4 << 2 << "Titel | Teil 2 von 4";
        // A single part needs no count, so the line is the bare title.
        QTest::newRow("one part") << "Titel" << 1 << 0 << "Titel";
        // Two hundred wide letters cannot fit into 400 pixels, which forces the title to be
        // shortened while the part count must survive.
        QTest::newRow("long title")
            << QString(200, QLatin1Char('W')) << 4 << 3 << "~ | Teil 3 von 4";
    }
    void compactLine()
    {
        QFETCH(QString, title);
        QFETCH(int, parts);
        QFETCH(int, current);
        QFETCH(QString, expected);
        // Supplies the one text the line needs, so the expected wording does not hang on the
        // language of the machine.
        KeyTranslator catalogue(
            {{QStringLiteral("TEXT_DETAILS_CONTENT_FOLGE"), QStringLiteral("Teil %1 von %2")}});
        QCoreApplication::installTranslator(&catalogue);
        RecordingViewSmall list;
        BroadcastDelegateSmall painter(&list);
        cSendung s;
        s.sendung_name = title;
        s.vorschau_anzahlteile = parts;
        s.vorschau_aktuellerteil = current;
        s.datum = kStart;
        const QFontMetrics metrics(*cResourceManager::instance()->GetFont(20));
        const QString line = painter.lineText(&s, 400, metrics);
        // Taken out before the checks, because a failing check leaves the function at once and the
        // later tests would otherwise still have this translator installed.
        QCoreApplication::removeTranslator(&catalogue);
        if (expected.startsWith(QLatin1Char('~'))) {
            QVERIFY2(line.endsWith(expected.mid(1)), qPrintable(line));
            QVERIFY(line.contains(QChar(0x2026)));
            // The limit is 360 of the 400 pixels, with one widest character as allowance; the
            // exact cut depends on the font and is not checked.
            QVERIFY(metrics.horizontalAdvance(line) <= 360 + metrics.maxWidth());
        } else {
            // The title is an outside text, isolated from the part count after it.
            const qsizetype bar = expected.indexOf(QStringLiteral(" | "));
            const QString title = bar < 0 ? expected : expected.left(bar);
            // For "Titel | Teil 1 von 4" the bar is found at 5, so "Titel" is isolated and the
            // rest is appended as it stands. Without a bar the whole text is the title and nothing
            // follows.
            QCOMPARE(line, OutsideText::isolated(title) + expected.mid(title.size()));
        }
    }

    // A click selects a compact row (selection mark frame 2), a second one deselects it.
    void compactClickTogglesTheMark()
    {
        ListModel model;
        model.setGroup(FilterManager::MyRecordingGroup);
        // Two rows are needed, so that the test can see the second stay unmarked while the first
        // is clicked.
        model.setQuery(
            QStringLiteral("select id from pdb_sendungen where id in (1, 2) order by id"),
            FilterManager::MyRecordingGroup);
        auto *list = new RecordingViewSmall;
        list->setItemDelegate(new BroadcastDelegateSmall(list));
        list->setModel(&model);
        showList(*host, list, QSize(400, 200));
        // The mark is 13 high in a row of 40: (40 - 13) / 2 is 13 in whole numbers, and one more
        // pixel gives 14. The same spot in the second row is at 54.
        const int markY = (40 - 13) / 2 + 1;
        QCOMPARE(skinPixel(grabWidget(list, "before"), 11, markY), QStringLiteral("260/0"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(skinPixel(grabWidget(list, "selected"), 11, markY), QStringLiteral("260/2"));
        QCOMPARE(skinPixel(grabWidget(list, "selected"), 11, 40 + markY), QStringLiteral("260/0"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(skinPixel(grabWidget(list, "deselected"), 11, markY), QStringLiteral("260/0"));
        // Selecting a row is a matter for the list alone: it neither calls the host nor opens a
        // panel.
        QVERIFY(listHost->calls.isEmpty());
        QVERIFY(listHost->panels.isEmpty());
        delete list;
    }
};

// Pictures are compared pixel by pixel: no scaling whatever the machine says.
VELMORA_TEST_MAIN_BEFORE_APP(RowPaintersTest, qputenv("QT_SCALE_FACTOR", "1"))
#include "tst_rowpainters.moc"
