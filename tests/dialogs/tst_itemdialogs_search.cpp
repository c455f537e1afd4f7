/*
 * Tests the web_search dialog and the webSearchOptions panel that shows the last search and can
 * keep it as a wish list. A search asks the test service for guide pages; on success its
 * broadcasts replace the stored results and its keyword and genre become the settings the panel
 * reads, while on failure both must stay as they were. To make that visible, init plants a result
 * row 99 and the search alt, 2, Film before each test. A fake filter model and the number
 * narrowedGenre stand in for the user's filter. They are hooked up once in initTestCase, where the
 * maker must be registered before the filter group is set.
 */
#include "../browse/models/FakeFilterModel.h"
#include "DialogTestKit.h"
#include "TestMain.h"

#include "browse/models/FilterManager.h"
#include "browse/models/FilterModelFactory.h"
#include "dialogs/GenreComboPair.h"
#include "dialogs/webSearchOptions.h"
#include "dialogs/web_search.h"
#include "service/ServiceClock.h"
#include "widgets/ComboBox.h"
#include "widgets/PlayerPopupBig.h"

#include <QTreeView>

using namespace velmora::test;

namespace
{

// The second argument is 1 on the first two pages and 0 on the last, and the test expects exactly
// three requests, so it tells the search whether to ask for another page. Each page brings one
// broadcast of its own, which shows whether all of them are gathered.
QList<ServiceAnswer> threePages()
{
    return {ServiceAnswer::xml(guidePage(0, 1, {11})), ServiceAnswer::xml(guidePage(1, 1, {12})),
        ServiceAnswer::xml(guidePage(2, 0, {13}))};
}

const QString kRoot = QStringLiteral("UpdateSendungen");

QString setting(const char *key)
{
    return Database::instance()->GetDBSettings(QString::fromLatin1(key), false);
}

// The three settings describe one search and belong together. The id ends up in a kept wish list
// while the name is what the panel shows, so a caller has to pass a matching pair such as 2 and
// Film.
void setSearch(const QString &keyword, const QString &genreId, const QString &genre)
{
    Database *db = Database::instance();
    db->SetDBSettings(QStringLiteral("WebSearch_stichwort"), keyword, false);
    db->SetDBSettings(QStringLiteral("WebSearch_genreId"), genreId, false);
    db->SetDBSettings(QStringLiteral("WebSearch_genre"), genre, false);
}

} // namespace

class SearchDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;
    // FilterManager gets only the bare pointer, so the view is kept in a member for the whole run.
    std::unique_ptr<QTreeView> filterView;
    // Set by the maker in initTestCase when the group is chosen. The test class keeps a plain
    // pointer and does not delete the model.
    FakeFilterModel *filterModel = nullptr;
    // The genre the fake filter is narrowed to, read by the callback at the time of the call, so a
    // test can change it without registering anything again. -1 stands for no narrowing.
    int narrowedGenre = -1;

    // Sorted, so pages arriving in any order compare alike. A plain "99" means that the row
    // planted by init is untouched.
    QStringList results() const
    {
        return ServiceTestEnvironment::rows(
            QStringLiteral("select sendung_id from pdb_websearch_sendungen order by sendung_id"));
    }
    // Entry type 3 selects the wish lists among the recordings. A row reads keyword, bar, genre
    // id, for example "Krimi|0" when no genre was chosen.
    QStringList wishLists() const
    {
        return ServiceTestEnvironment::rows(
            QStringLiteral("select stichwort, genre_id from pdb_periodical_recording where "
                           "eintrag_typ = 3 order by id"));
    }
    QStringList searchSettings() const
    {
        return {setting("WebSearch_stichwort"), setting("WebSearch_genreId"),
            setting("WebSearch_genre")};
    }

    // Opens the search, types the keyword, picks the genre entry and starts it.
    QPointer<web_search> search(const QString &keyword, const QString &genre = QString())
    {
        // There is one search dialog at a time, obtained through instance() and not built with
        // new. A test that leaves it open relies on cleanup to delete it.
        QPointer<web_search> dialog = web_search::instance();
        DialogTestKit::type(dialog->form()->keywordField, keyword);
        if (!genre.isEmpty())
            dialog->form()->genreBox->setCurrentIndex(dialog->form()->genreBox->findText(genre));
        DialogTestKit::clickFooter(dialog);
        return dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into define_sendung_genre (id, name, sequence) values (1, 'Sport', 1), "
            "(2, 'Film', 2), (3, 'Fußball', 3)"));
        // Makes Fußball a sub-genre of Sport, so it is chosen in the second box after Sport, while
        // Film has no sub-genres.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into relation_sendung_genre_genre (id, main_id) values (3, 1)"));
        // Must come before setGroup below, because the fake is created when the group's model is
        // asked for. init uses filterModel without a null check and relies on this.
        FilterModelFactory::setMaker(FilterManager::WebsearchBroadcastGroup, [this] {
            filterModel = new FakeFilterModel(FilterManager::WebsearchBroadcastGroup);
            return filterModel;
        });
        filterView = std::make_unique<QTreeView>();
        FilterManager::instance()->setView(filterView.get());
        FilterManager::instance()->setGroup(FilterManager::WebsearchBroadcastGroup);
        // Answers for the fake model only; any other model counts as not narrowed.
        webSearchOptions::setFilterGenre([this](AbstractFilterModel *model) {
            return model == filterModel ? narrowedGenre : -1;
        });
    }
    void cleanupTestCase()
    {
        // The callback captures this test object, so it is taken back before the run ends.
        webSearchOptions::setFilterGenre({});
        kit.reset();
    }

    void init()
    {
        kit->clearRecords();
        // stalledSearchEndsAtItsBound shortens the limit, which is static and would otherwise stay
        // short for the tests after it.
        web_search::setWaitLimit(web_search::DefaultWaitLimitMs);
        ServiceTestEnvironment::exec(QStringLiteral("delete from pdb_websearch_sendungen"));
        ServiceTestEnvironment::exec(QStringLiteral("delete from pdb_periodical_recording"));
        // A marker result: a finished search has to remove it, even one that finds nothing, and a
        // failed search has to leave it.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_websearch_sendungen (sendung_id) values (99)"));
        setSearch(QStringLiteral("alt"), QStringLiteral("2"), QStringLiteral("Film"));
        // By default a search gets a single page without broadcasts. Tests that need results or
        // errors register other answers.
        kit->env->service.onRequest(kRoot, ServiceAnswer::xml(guidePage(0, 0, {})));
        narrowedGenre = -1;
        filterModel->setCurrentSearchString(QString());
    }
    void cleanup()
    {
        if (web_search *open = web_search::existing()) {
            // The guarded pointer becomes null through the delete, which confirms that the single
            // dialog is really gone and the next test starts with a new one.
            QPointer<web_search> dialog = open;
            delete open;
            QVERIFY(dialog.isNull());
        }
        DialogTestKit::closeAllPopups();
        // Takes back the time that the three-page test has fixed.
        ServiceClock::setNow(QDateTime());
    }

    void searchOverThreePagesStoresResultsAndSettings()
    {
        kit->env->service.onRequest(kRoot, threePages());
        const QDateTime now(QDate(2030, 5, 1), QTime(23, 55, 0));
        ServiceClock::setNow(now);
        QPointer<web_search> dialog = search(QStringLiteral("Krimi"), QStringLiteral("Sport"));
        QVERIFY(dialog->isSearching());
        // While a search runs, the wait line takes the place of the action label.
        QVERIFY(dialog->waitLine() && dialog->waitLine()->isVisible());
        QVERIFY(!dialog->actionLabel()->isVisible());
        // Nothing closes a running search.
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(dialog);
        // The running dialog is still the one that instance() hands out, so Escape has neither
        // closed nor replaced it.
        QCOMPARE(web_search::instance(), dialog.data());

        QVERIFY(DialogTestKit::waitGone(dialog, 10000));
        QCOMPARE(kit->env->service.requests(kRoot).size(), 3);
        // The marker 99 is gone: the new results replace the old ones and are not added to them.
        QCOMPARE(results(), QStringList({"11", "12", "13"}));
        QCOMPARE(searchSettings(), QStringList({"Krimi", "1", "Sport"}));
        // The recorded time comes from the service clock, so it can be compared exactly with the
        // time fixed above.
        QCOMPARE(Database::instance()->lastWebsearchTime, now.time());
        QVERIFY(DialogTestKit::popups().isEmpty());
    }

    void searchForms_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QStringList>("settings");
        // Two blanks count as a keyword: the search runs and they are stored untrimmed, with genre
        // id 0 and no name. A truly empty form behaves differently, see nothingEnteredCloses.
        QTest::newRow("blanks") << QStringLiteral("  ") << QString() << QString()
                                << QStringList({"  ", "0", ""});
        QTest::newRow("genre only")
            << QString() << QStringLiteral("Film") << QString() << QStringList({"", "2", "Film"});
        // The entry "alle" keeps the main genre, so Sport is stored with its id 1. The next row
        // picks Fußball, and then the sub-genre's id 3 and name are stored instead.
        QTest::newRow("main genre, all")
            << QString() << QStringLiteral("Sport") << QStringLiteral("alle")
            << QStringList({"", "1", "Sport"});
        QTest::newRow("sub-genre")
            << QStringLiteral("Finale") << QStringLiteral("Sport") << QStringLiteral("Fußball")
            << QStringList({"Finale", "3", "Fußball"});
    }
    void searchForms()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, genre);
        QFETCH(QString, sub);
        QFETCH(QStringList, settings);
        QPointer<web_search> dialog = web_search::instance();
        GenreComboPair *form = dialog->form();
        DialogTestKit::type(form->keywordField, keyword);
        // The main genre is picked before the sub-genre, because the entry looked up next belongs
        // to that main genre.
        if (!genre.isEmpty())
            form->genreBox->setCurrentIndex(form->genreBox->findText(genre));
        if (!sub.isEmpty())
            form->subGenreBox->setCurrentIndex(form->subGenreBox->findText(sub));
        // Return starts the search like the footer.
        QTest::keyClick(form->keywordField, Qt::Key_Return);
        QVERIFY(DialogTestKit::waitGone(dialog, 10000));
        QCOMPARE(searchSettings(), settings);
        // The default answer holds no broadcasts, so the list ends up empty: a successful search
        // clears old results even when it finds nothing.
        QCOMPARE(results(), QStringList());
    }

    void nothingEnteredCloses()
    {
        // With no keyword and no genre the footer only closes the dialog. The previous search
        // stays in the settings and nothing is requested.
        QPointer<web_search> dialog = search(QString());
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(kit->env->service.requestCount(), 0);
        QCOMPARE(searchSettings(), QStringList({"alt", "2", "Film"}));
    }

    void failedSearchKeepsResultsAndSettings_data()
    {
        QTest::addColumn<QList<ServiceAnswer>>("answers");
        QTest::newRow("server error") << QList<ServiceAnswer> {ServiceAnswer::serverError()};
        QTest::newRow("garbage") << QList<ServiceAnswer> {ServiceAnswer::garbage()};
        QTest::newRow("cut answer")
            << QList<ServiceAnswer> {ServiceAnswer::cutXml(guidePage(0, 0, {11}), 40)};
        // The first page arrives intact with broadcast 11, but nothing of it may remain when the
        // second page fails. Results count only once the whole search has succeeded.
        QTest::newRow("second page fails") << QList<ServiceAnswer> {
            ServiceAnswer::xml(guidePage(0, 1, {11})), ServiceAnswer::serverError()};
    }
    void failedSearchKeepsResultsAndSettings()
    {
        QFETCH(QList<ServiceAnswer>, answers);
        kit->env->service.onRequest(kRoot, answers);
        // Built before the search, so the panel lives through the failure and could wrongly take
        // over the new keyword.
        webSearchOptions panel(kit->popupParent);
        QPointer<web_search> dialog = search(QStringLiteral("Krimi"));
        QVERIFY(DialogTestKit::waitGone(dialog, 10000));
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL")));
        QCOMPARE(results(), QStringList({"99"}));
        QCOMPARE(searchSettings(), QStringList({"alt", "2", "Film"}));
        // The panel keeps showing the search its results belong to.
        panel.OnStatusChanged();
        QCOMPARE(panel.keywordLabel()->accessibleName(), QStringLiteral("alt"));
        QCOMPARE(panel.genreLabel()->accessibleName(), QStringLiteral("Film"));
    }

    void stalledSearchEndsAtItsBound()
    {
        kit->env->service.onRequest(kRoot, ServiceAnswer::noAnswer());
        // Set before the search starts. The service never answers, so only this limit can end the
        // search, and the 5000 allowed below leaves ample room above 400.
        web_search::setWaitLimit(400);
        QPointer<web_search> dialog = search(QStringLiteral("Krimi"));
        // Makes sure the request really went out, so that the closing that follows is due to the
        // limit and not to a search that never began.
        QVERIFY(kit->env->service.waitForRequests(1));
        QVERIFY(dialog);
        QVERIFY(DialogTestKit::waitGone(dialog, 5000));
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL")));
        QCOMPARE(results(), QStringList({"99"}));
        QCOMPARE(searchSettings(), QStringList({"alt", "2", "Film"}));
    }

    void panelShowsTheLastSearch()
    {
        // Empty settings must show as placeholders with their captions. Once there is a value, the
        // label's accessible name is the bare value.
        setSearch(QString(), QString(), QString());
        webSearchOptions panel(kit->popupParent);
        QCOMPARE(panel.keywordLabel()->accessibleName(), QStringLiteral("Stichwort: ---"));
        QCOMPARE(panel.genreLabel()->accessibleName(), QStringLiteral("Genre: ---"));
        kit->env->service.onRequest(kRoot, ServiceAnswer::xml(guidePage(0, 0, {11})));
        QPointer<web_search> dialog = search(QStringLiteral("Tatort"), QStringLiteral("Film"));
        QVERIFY(DialogTestKit::waitGone(dialog, 10000));
        // The panel is not told to refresh here, unlike in the failure test: a finished search has
        // to update it without help.
        QCOMPARE(panel.keywordLabel()->accessibleName(), QStringLiteral("Tatort"));
        QCOMPARE(panel.genreLabel()->accessibleName(), QStringLiteral("Film"));
        grabWidget(&panel);
    }

    void searchAgainOpensTheOneDialog()
    {
        webSearchOptions panel(kit->popupParent);
        // existing() only looks and gives null when no dialog is open, so it can prove that the
        // click is what opens one.
        QVERIFY(!web_search::existing());
        QTest::mouseClick(panel.searchAgainLink(), Qt::LeftButton);
        QPointer<web_search> dialog = web_search::existing();
        QVERIFY(dialog);
        DialogTestKit::type(dialog->form()->keywordField, QStringLiteral("x"));
        QTest::mouseClick(panel.searchAgainLink(), Qt::LeftButton);
        // The second click must bring back the same dialog with its typed text, not a fresh form.
        // The dialog stays open at the end and is deleted by cleanup.
        QCOMPARE(web_search::existing(), dialog.data());
        QCOMPARE(dialog->form()->keyword(), QStringLiteral("x"));
    }

    void keepingTheSearch_data()
    {
        QTest::addColumn<QStringList>("search"); // keyword, genre id, genre name
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<int>("filterGenre");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("failure"); // empty: stored

        QTest::newRow("keyword") << QStringList({"Krimi", "0", ""}) << QString() << -1
                                 << QStringList({"Krimi|0"}) << QString();
        // The filter text is appended to the keyword with one blank, so Krimi and Tatort become
        // "Krimi Tatort".
        QTest::newRow("filter text added")
            << QStringList({"Krimi", "0", ""}) << QStringLiteral("Tatort") << -1
            << QStringList({"Krimi Tatort|0"}) << QString();
        QTest::newRow("search genre") << QStringList({"", "2", "Film"}) << QString() << -1
                                      << QStringList({"|2"}) << QString();
        // The search ran with genre 2 and the filter is narrowed to 3, so the wish list takes 3,
        // the narrower choice of what is on screen.
        QTest::newRow("filter genre wins")
            << QStringList({"", "2", "Film"}) << QString() << 3 << QStringList({"|3"}) << QString();
        // A quote would end an SQL literal and %1 would be filled by a later arg call, so both
        // have to reach the row unchanged.
        QTest::newRow("quote is data") << QStringList({"O'Brien %1", "0", ""}) << QString() << -1
                                       << QStringList({"O'Brien %1|0"}) << QString();
        QTest::newRow("nothing to search refused")
            << QStringList({"", "0", ""}) << QString() << -1 << QStringList()
            << QStringLiteral("Wunschliste konnte nicht gespeichert werden.");
    }
    void keepingTheSearch()
    {
        QFETCH(QStringList, search);
        QFETCH(QString, filterText);
        QFETCH(int, filterGenre);
        QFETCH(QStringList, rows);
        QFETCH(QString, failure);
        setSearch(search[0], search[1], search[2]);
        filterModel->setCurrentSearchString(filterText);
        narrowedGenre = filterGenre;
        webSearchOptions panel(kit->popupParent);
        QTest::mouseClick(panel.keepLink(), Qt::LeftButton);
        // Success and refusal share this title. The popup's type and text tell them apart further
        // down.
        PlayerPopup *popup = DialogTestKit::waitForPopup(QStringLiteral("Neue Suche Erstellt"));
        QVERIFY(popup);
        QCOMPARE(wishLists(), rows);
        if (failure.isEmpty()) {
            QVERIFY(qobject_cast<PlayerPopupBig *>(popup));
            QCOMPARE(popup->type(), int(PopupNotice));
            // A stored wish list is followed by a request to the service, and the
            // DB_Sendungen_Time setting is empty afterwards. A refused one must do neither, hence
            // the short pause before the count in the other branch.
            QVERIFY(kit->env->service.waitForRequests(1));
            QCOMPARE(
                ServiceTestEnvironment::setting(QStringLiteral("DB_Sendungen_Time")), QString());
        } else {
            QCOMPARE(popup->type(), int(PopupFailure));
            QCOMPARE(DialogTestKit::popupText(popup), failure);
            QTest::qWait(100);
            QCOMPARE(kit->env->service.requestCount(), 0);
        }
    }

    void keepingTwiceTellsItExists()
    {
        setSearch(QStringLiteral("Krimi"), QStringLiteral("0"), QString());
        webSearchOptions panel(kit->popupParent);
        QTest::mouseClick(panel.keepLink(), Qt::LeftButton);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("Neue Suche Erstellt")));
        // The first notice has the same title as the second, so it is closed to keep the next wait
        // from finding it again.
        DialogTestKit::closeAllPopups();
        QTest::mouseClick(panel.keepLink(), Qt::LeftButton);
        PlayerPopup *popup = DialogTestKit::waitForPopup(QStringLiteral("Neue Suche Erstellt"));
        QCOMPARE(DialogTestKit::popupText(popup),
            QStringLiteral("Diese Wunschliste existiert bereits."));
        // The second attempt must leave the single row alone and not add a duplicate.
        QCOMPARE(wishLists(), QStringList({"Krimi|0"}));
    }

    void failedInsertTellsTheFailure()
    {
        // The trigger aborts every insert into the table, which makes the database itself fail.
        // The popup is then the general failure notice, not the one titled "Neue Suche Erstellt"
        // that a refused search gets.
        ServiceTestEnvironment::exec(
            QStringLiteral("create trigger refuse before insert on pdb_periodical_recording begin "
                           "select raise(abort, 'refused'); end"));
        setSearch(QStringLiteral("Krimi"), QStringLiteral("0"), QString());
        webSearchOptions panel(kit->popupParent);
        QTest::mouseClick(panel.keepLink(), Qt::LeftButton);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL")));
        // Removed inside the test, since init empties the table but would not drop a trigger, and
        // later inserts would go on failing.
        ServiceTestEnvironment::exec(QStringLiteral("drop trigger refuse"));
        QVERIFY(wishLists().isEmpty());
    }
};

VELMORA_TEST_MAIN(SearchDialogTest)
#include "tst_itemdialogs_search.moc"
