// The web-search panel keeps the genre that the user chose in the search results' own filter
// tree: the real web-search filter model behind the filter manager, clicked through its tree.

#include "../browse/models/ModelsTestKit.h"
#include "DialogTestKit.h"
#include "TestMain.h"

#include "browse/models/BroadcastWebsearchFilterModel.h"
#include "browse/models/FilterManager.h"
#include "dialogs/webSearchOptions.h"
#include "store/GuideItem.h"
#include "widgets/PlayerPopupBig.h"

#include <QTreeView>

using namespace velmora::test;

class WebSearchFilterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;
    // The window of the kit is the tree's parent and deletes it; the guarded pointer then reads
    // null instead of dangling.
    QPointer<QTreeView> tree;

    // The cast gives null while another kind of model is current, so callers depend on
    // initTestCase() having selected the web-search group.
    BroadcastWebsearchFilterModel *results() const
    {
        return qobject_cast<BroadcastWebsearchFilterModel *>(
            FilterManager::instance()->currentModel());
    }

    static QStringList wishLists()
    {
        // A row comes back as one text with its columns joined by a bar, so the word Abend with
        // genre 22 reads "Abend|22".
        return ServiceTestEnvironment::rows(
            QStringLiteral("select stichwort, genre_id from pdb_periodical_recording where "
                           "eintrag_typ = 3 order by id"));
    }

    // Clicks the filter tree's cell at `path` ("0", "0/1": a top-level row, a child row) the way
    // the user does.
    void clickCell(const QString &path)
    {
        // "0/1" means row 1 below top-level row 0. Parts after the second are ignored, so deeper
        // rows cannot be reached this way.
        const QStringList parts = path.split(QLatin1Char('/'));
        QAbstractItemModel *model = tree->model();
        QModelIndex index = model->index(parts.at(0).toInt(), 0);
        if (parts.size() > 1)
            index = model->index(parts.at(1).toInt(), 0, index);
        QVERIFY2(index.isValid(), qPrintable(path));
        // Scrolling also expands a collapsed parent. Without it the row may have no visible
        // rectangle, and the check below would fail.
        tree->scrollTo(index);
        const QRect cell = tree->visualRect(index);
        QVERIFY2(cell.isValid(), qPrintable(path));
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        // Lets work queued by the click finish, because the next path is resolved against the rows
        // as they are then.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        Database *db = Database::instance();
        // 20 Musik is the main genre of 21 Jazz und Blues; 22 Sport stands alone.
        OwnedList<cDefine> genres;
        genres << defineEntry(20, QStringLiteral("Musik"), 1, QStringLiteral("21"))
               << defineEntry(21, QStringLiteral("Jazz und Blues"), 2)
               << defineEntry(22, QStringLiteral("Sport"), 3);
        QVERIFY(db->UpdateSendungGenreList(&genres));
        QList<GuideItem> found;
        // The first hit is tomorrow with genre 22, the second a day later with genre 21. Neither
        // carries 20, so the main genre Musik can be offered only by way of its sub-genre.
        for (int i = 0; i < 2; ++i) {
            GuideItem s;
            s.sendung_id = 9000 + i;
            s.channel_id = 3;
            s.genre = i == 0 ? 22 : 21;
            s.datum = QDate::currentDate().addDays(i + 1).toString(Qt::ISODate) +
                QStringLiteral("T12:00:00");
            s.sendung_name = QStringLiteral("Treffer %1").arg(i);
            found << s;
        }
        QVERIFY(db->UpdateSendungWebsearch(&found));

        tree = new QTreeView(kit->window.get());
        tree->setGeometry(0, 0, 200, 300);
        tree->show();
        FilterManager::instance()->setView(tree);
        // results() is dereferenced without a check in init() and in the test, so the selected
        // group has to yield the web-search model here.
        FilterManager::instance()->setGroup(FilterManager::WebsearchBroadcastGroup);
        QVERIFY(results());
    }

    void cleanupTestCase() { kit.reset(); }

    // Runs before each data row. The saved search always starts as Abend in genre 22 and the tree
    // starts unfiltered and collapsed, so a result of 22 means that the clicks changed nothing.
    void init()
    {
        kit->clearRecords();
        ServiceTestEnvironment::exec(QStringLiteral("delete from pdb_periodical_recording"));
        results()->resetFilter();
        tree->collapseAll();
        Database *db = Database::instance();
        db->SetDBSettings(QStringLiteral("WebSearch_stichwort"), QStringLiteral("Abend"), false);
        db->SetDBSettings(QStringLiteral("WebSearch_genreId"), QStringLiteral("22"), false);
        db->SetDBSettings(QStringLiteral("WebSearch_genre"), QStringLiteral("Sport"), false);
    }

    void keptSearchTakesTheChosenGenre_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("narrowed"); // what the filter model reports
        QTest::addColumn<QString>("stored");

        QTest::newRow("genre category left alone: the search's genre")
            << QStringList() << -1 << QStringLiteral("Abend|22");
        QTest::newRow("category only opened: still the search's genre")
            << QStringList({"0"}) << -1 << QStringLiteral("Abend|22");
        QTest::newRow("main genre chosen")
            << QStringList({"0", "0/0"}) << 20 << QStringLiteral("Abend|20");
        // The same path is clicked twice and hits different rows: the first click chooses Musik
        // (20), after which the first row under the category is expected to be Jazz und Blues
        // (21).
        QTest::newRow("sub-genre chosen")
            << QStringList({"0", "0/0", "0/0"}) << 21 << QStringLiteral("Abend|21");
    }
    void keptSearchTakesTheChosenGenre()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, narrowed);
        QFETCH(QString, stored);
        for (const QString &cell : std::as_const(clicks))
            clickCell(cell);
        // Checked before the panel exists, so that a wrong click is told apart from a panel that
        // stores the wrong genre. With -1 the panel must fall back to the saved 22.
        QCOMPARE(results()->getCurrentGenre(), narrowed);

        webSearchOptions panel(kit->popupParent);
        QTest::mouseClick(panel.keepLink(), Qt::LeftButton);
        PlayerPopup *popup = DialogTestKit::waitForPopup(QStringLiteral("Neue Suche Erstellt"));
        QVERIFY(qobject_cast<PlayerPopupBig *>(popup));
        // Comparing the whole list also proves that one click creates exactly one entry, as init()
        // emptied the table.
        QCOMPARE(wishLists(), QStringList({stored}));
        QVERIFY(kit->env->service.waitForRequests(1));
        // Popups left open could be taken for the new one when the next data row waits for the
        // same title.
        DialogTestKit::closeAllPopups();
    }
};

VELMORA_TEST_MAIN(WebSearchFilterTest)
#include "tst_websearchfilter.moc"
