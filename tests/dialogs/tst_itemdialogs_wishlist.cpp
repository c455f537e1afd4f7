/*
 * Checks how wish lists are made and deleted through NewWishList, from the keyword and genre boxes
 * down to the rows in the database. Storing one also sends an UpdateSendungen request, which a
 * test service answers and records, so the tests can compare its contents and see that failed or
 * cancelled saves send none. The kit with its database and service lives for the whole run;
 * records, tables and the service's answer are reset before each test. Triggers and a renamed
 * table bring about the database failures.
 */
#include "DialogTestKit.h"
#include "TestMain.h"

#include "dialogs/GenreComboPair.h"
#include "dialogs/NewWishList.h"
#include "widgets/ComboBox.h"

#include <QScopeGuard>
#include <QSqlQuery>

using namespace velmora::test;

// The genre tables are filled once and not reset, so a test that touches them must put them back
// itself.
class WishListDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;

    // Rows of type 3 in pdb_periodical_recording are the wish lists. Each comes back as
    // "keyword|genre", for example "Finale|3", in the order of insertion, which the expected lists
    // depend on.
    QStringList wishLists() const
    {
        return ServiceTestEnvironment::rows(
            QStringLiteral("select stichwort, genre_id from pdb_periodical_recording where "
                           "eintrag_typ = 3 order by id"));
    }

    // The plain pointer is put into a QPointer by the callers, because the dialog may delete
    // itself while they still look at it.
    NewWishList *openDialog()
    {
        auto *dialog = DialogTestKit::open(new NewWishList(kit->popupParent));
        dialog->initFocus();
        return dialog;
    }

    // Picks the genre box entry `genre` (text) and the sub-genre entry `sub` (text, may be empty).
    static void choose(GenreComboPair *form, const QString &genre, const QString &sub)
    {
        // The genre must be set first: choosing it fills the sub-genre box, and a search for the
        // sub-genre before that would find nothing.
        if (!genre.isEmpty())
            form->genreBox->setCurrentIndex(form->genreBox->findText(genre));
        if (!sub.isEmpty())
            form->subGenreBox->setCurrentIndex(form->subGenreBox->findText(sub));
    }

private Q_SLOTS:
    // Sets up two main genres, Sport (1) with the sub-genres Fußball (3) and Tennis (4), and Film
    // (2) with none, so both kinds of main genre can be tried.
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into define_sendung_genre (id, name, sequence) values (1, 'Sport', 1), "
            "(2, 'Film', 2), (3, 'Fußball', 3), (4, 'Tennis', 4)"));
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into relation_sendung_genre_genre (id, main_id) values (3, 1), (4, 1)"));
    }
    void cleanupTestCase() { kit.reset(); }

    void init()
    {
        // Earlier requests are forgotten, since several tests compare the request count with 0 or
        // wait for the first one.
        kit->clearRecords();
        // By default the service answers with no matches; newWishListAsksForItsMatches replaces
        // this with its own answer.
        kit->env->service.onRequest(
            QStringLiteral("UpdateSendungen"), ServiceAnswer::xml(guidePage(0, 0, {})));
        // Must come before the deletes below. The trigger that deleteWishList leaves behind
        // refuses deletes on relation_sendung_wishlist and would make the clean-up fail.
        ServiceTestEnvironment::exec(QStringLiteral("drop trigger if exists refuse"));
        for (const char *table :
            {"pdb_periodical_recording", "relation_sendung_wishlist", "pdb_sendungen"})
            ServiceTestEnvironment::exec(QStringLiteral("delete from ") + table);
        // Starts with a value, so that newWishListAsksForItsMatches can see it being emptied.
        ServiceTestEnvironment::setSetting(QStringLiteral("DB_Sendungen_Time"), "20300101000000");
    }
    void cleanup() { DialogTestKit::closeAllPopups(); }

    // Walks the two boxes through their states and follows chosenGenre(), the id that a save would
    // store.
    void genreBoxes()
    {
        QPointer<NewWishList> dialog = openDialog();
        GenreComboPair *form = dialog->form();
        // The prompt plus Sport and Film. The sub-genres Fußball and Tennis are left out of this
        // box.
        QCOMPARE(form->genreBox->count(), 3);
        QCOMPARE(form->genreBox->itemText(0), QStringLiteral("TEXT_POPUP_CHOOSE"));
        QCOMPARE(form->genreBox->itemText(1), QStringLiteral("Sport"));
        QVERIFY(!form->subGenreBox->isEnabled());
        choose(form, QStringLiteral("Sport"), QStringLiteral("Tennis"));
        QVERIFY(form->subGenreBox->isEnabled());
        // The "all" entry, Fußball and Tennis. With Tennis picked the choice is 4, the sub-genre's
        // id, and not Sport's 1.
        QCOMPARE(form->subGenreBox->count(), 3);
        QCOMPARE(form->chosenGenre(), 4);
        // Back to the prompt: the sub-genre box is disabled but keeps its choice.
        form->genreBox->setCurrentIndex(0);
        QVERIFY(!form->subGenreBox->isEnabled());
        QCOMPARE(form->subGenreBox->currentText(), QStringLiteral("Tennis"));
        QCOMPARE(form->chosenGenre(), 4);
        // A main genre without sub-genres offers "all" alone and is itself the choice.
        choose(form, QStringLiteral("Film"), QString());
        QCOMPARE(form->subGenreBox->count(), 1);
        QCOMPARE(form->chosenGenre(), 2);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // The sub-genres cannot be read: the box stays disabled with its "all" alone, and the main
    // genre is the choice.
    void subGenreBoxIsEnabledOnlyOnceFilled()
    {
        QPointer<NewWishList> dialog = openDialog();
        GenreComboPair *form = dialog->form();
        QVERIFY(!form->subGenreBox->isEnabled());
        // With the table renamed the query for the sub-genres fails, which is different from a
        // genre that simply has none.
        ServiceTestEnvironment::exec(
            QStringLiteral("alter table relation_sendung_genre_genre rename to hidden_relation"));
        // A failing QVERIFY or QCOMPARE returns from the slot at once. The guard then still gives
        // the table its name back, which the other tests need.
        auto restore = qScopeGuard([] {
            ServiceTestEnvironment::exec(QStringLiteral(
                "alter table hidden_relation rename to relation_sendung_genre_genre"));
        });
        choose(form, QStringLiteral("Sport"), QString());
        QVERIFY(!form->subGenreBox->isEnabled());
        QCOMPARE(form->subGenreBox->count(), 1);
        QCOMPARE(form->chosenGenre(), 1);
        // From here the table is restored by hand, because the dialog has to read it again within
        // this test. A guard still armed would try to rename a table that is no longer there.
        restore.dismiss();
        ServiceTestEnvironment::exec(
            QStringLiteral("alter table hidden_relation rename to relation_sendung_genre_genre"));
        // Read again once the genre is chosen anew.
        choose(form, QStringLiteral("Film"), QString());
        // Sport was already current, and setting the same index again sends no change signal. The
        // detour over Film makes this a real change, so the sub-genres are read again.
        choose(form, QStringLiteral("Sport"), QString());
        QVERIFY(form->subGenreBox->isEnabled());
        QCOMPARE(form->subGenreBox->count(), 3);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // "before" lists keywords stored beforehand, "after" the whole expected table as
    // "keyword|genre". The rows fix what counts as input and what counts as a duplicate.
    void footerStoresRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("popupTitle");
        QTest::addColumn<QString>("popupText");

        const QString ok = QStringLiteral("TEXT_POPUP_WISHLIST_OK_TITEL");
        const QString okText = QStringLiteral("TEXT_POPUP_WISHLIST_OK_TEXT");
        // Two blanks count as a keyword and are stored untrimmed, unlike the empty field in
        // nothingEnteredMarksTheKeyword.
        QTest::newRow("blanks") << QStringList() << QStringLiteral("  ") << QString() << QString()
                                << QStringList {QStringLiteral("  |0")} << ok << okText;
        // Keywords differing only in case are two separate wish lists.
        QTest::newRow("case") << QStringList {QStringLiteral("Tor")} << QStringLiteral("tor")
                              << QString() << QString()
                              << QStringList {QStringLiteral("Tor|0"), QStringLiteral("tor|0")}
                              << ok << okText;
        // A genre alone is enough: the keyword is stored empty and the row reads "|2".
        QTest::newRow("genre only")
            << QStringList() << QString() << QStringLiteral("Film") << QString()
            << QStringList {QStringLiteral("|2")} << ok << okText;
        // The sub-genre's id 3 is stored, and the main genre Sport does not appear in the row.
        QTest::newRow("sub-genre") << QStringList() << QStringLiteral("Finale")
                                   << QStringLiteral("Sport") << QStringLiteral("Fußball")
                                   << QStringList {QStringLiteral("Finale|3")} << ok << okText;
        // A duplicate needs the same keyword and the same genre. "Tor" with genre 0 does not stand
        // in the way of "Tor" with genre 1.
        QTest::newRow("same keyword, other genre")
            << QStringList {QStringLiteral("Tor")} << QStringLiteral("Tor")
            << QStringLiteral("Sport") << QString()
            << QStringList {QStringLiteral("Tor|0"), QStringLiteral("Tor|1")} << ok << okText;
        QTest::newRow("quotes and placeholder are data")
            << QStringList() << QStringLiteral("O'Brien \"%1\"") << QString() << QString()
            << QStringList {QStringLiteral("O'Brien \"%1\"|0")} << ok << okText;
        // Keyword and genre both match the stored row, so the table stays at one row and a
        // different popup explains why.
        QTest::newRow("duplicate")
            << QStringList {QStringLiteral("Tor")} << QStringLiteral("Tor") << QString()
            << QString() << QStringList {QStringLiteral("Tor|0")}
            << QStringLiteral("TEXT_POPUP_WISHLIST_TITEL")
            << QStringLiteral("Diese Wunschliste existiert bereits.");
    }
    void footerStoresRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, keyword);
        QFETCH(QString, genre);
        QFETCH(QString, sub);
        QFETCH(QStringList, after);
        QFETCH(QString, popupTitle);
        QFETCH(QString, popupText);
        // The earlier wish lists are inserted directly with genre 0, so opening the form is not
        // needed for them and no request is sent. The keyword is bound as a value and needs no
        // escaping.
        for (const QString &k : before) {
            QSqlQuery q(Database::instance()->connection());
            q.prepare(QStringLiteral("insert into pdb_periodical_recording (sendungen_id, "
                                     "eintrag_typ, sendung_id, anzahl_teil, stichwort, genre_id) "
                                     "values (0, 3, 0, 0, ?, 0)"));
            q.addBindValue(k);
            QVERIFY(q.exec());
        }
        QPointer<NewWishList> dialog = openDialog();
        DialogTestKit::type(dialog->form()->keywordField, keyword);
        choose(dialog->form(), genre, sub);
        DialogTestKit::clickFooter(dialog);

        PlayerPopup *popup = DialogTestKit::waitForPopup(popupTitle);
        QVERIFY(popup);
        QCOMPARE(DialogTestKit::popupText(popup), popupText);
        QCOMPARE(wishLists(), after);
        // Tells the two outcomes apart by the row count: "case" goes from 1 to 2 and is stored,
        // "duplicate" stays at 1 and is not.
        const bool stored = after.size() > before.size();
        if (stored) {
            QVERIFY(DialogTestKit::waitGone(dialog));
        } else {
            // A duplicate keeps the form for a correction.
            QTest::qWait(700);
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->form()->keyword(), keyword);
            dialog->onClose();
            QVERIFY(DialogTestKit::waitGone(dialog));
        }
        if (stored) {
            // A stored wish list asks the service for its matches, and this may happen after the
            // popup, so the test waits for it.
            QVERIFY(kit->env->service.waitForRequests(1));
        } else {
            // That no request comes can be checked only after giving one the time to arrive.
            QTest::qWait(200);
            QCOMPARE(kit->env->service.requestCount(), 0);
        }
    }

    // Follows a new wish list beyond its row: the request it sends, then the links made from the
    // answer.
    void newWishListAsksForItsMatches()
    {
        // The answer names two broadcasts, 41 and 42, hence the two links expected at the end.
        kit->env->service.onRequest(
            QStringLiteral("UpdateSendungen"), ServiceAnswer::xml(guidePage(0, 0, {41, 42})));
        QPointer<NewWishList> dialog = openDialog();
        DialogTestKit::type(dialog->form()->keywordField, QStringLiteral("a&b"));
        choose(dialog->form(), QStringLiteral("Sport"), QString());
        DialogTestKit::clickFooter(dialog);
        QVERIFY(kit->env->service.waitForRequests(1));
        // value(0) gives an empty request if none was recorded under this name, so the comparisons
        // below fail cleanly instead of reading past the list.
        const ServiceRequest request =
            kit->env->service.requests(QStringLiteral("UpdateSendungen")).value(0);
        // The text is compared as sent, still in XML form: the "&" of the keyword must be escaped
        // exactly once.
        QCOMPARE(element(request.document, "stichwort"), QStringLiteral("a&amp;b"));
        QCOMPARE(element(request.document, "genre_id"), QStringLiteral("1"));
        QCOMPARE(element(request.document, "anzahl_tage"), QStringLiteral("7"));
        QCOMPARE(element(request.document, "tipps"), QStringLiteral("0"));
        // init() set a time here; the save must have emptied it by the time the request is sent.
        QCOMPARE(ServiceTestEnvironment::setting(QStringLiteral("DB_Sendungen_Time")), QString());
        // The matches are linked to the new wish list.
        const QString id =
            ServiceTestEnvironment::rows(QStringLiteral("select id from pdb_periodical_recording"))
                .value(0);
        // The links are written after the service has answered, later than the request seen above,
        // so the count is polled for up to five seconds.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return ServiceTestEnvironment::rows(
                           QStringLiteral("select count(*) from relation_sendung_wishlist where "
                                          "pdb_periodical_recording_id = ") +
                           id) == QStringList(QStringLiteral("2"));
            },
            5000));
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // With neither keyword nor genre the footer must not save. The keyword is marked and focused,
    // and no popup opens.
    void nothingEnteredMarksTheKeyword()
    {
        QPointer<NewWishList> dialog = openDialog();
        DialogTestKit::clickFooter(dialog);
        QTest::qWait(100);
        GenreComboPair *form = dialog->form();
        QVERIFY(DialogTestKit::labelMarked(form->keywordLabel));
        QVERIFY(DialogTestKit::fieldMarked(form->keywordField));
        QVERIFY(form->keywordField->hasFocus());
        QVERIFY(dialog->isVisible());
        QVERIFY(DialogTestKit::popups().isEmpty());
        QVERIFY(wishLists().isEmpty());
        grabWidget(dialog);
        // Return in the keyword field does not save.
        QTest::keyClick(form->keywordField, Qt::Key_Return);
        QTest::qWait(100);
        // The dialog is tested first, since a Return that closed the form would leave a null
        // pointer here.
        QVERIFY(dialog && DialogTestKit::popups().isEmpty());
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // Leaves the form with a keyword typed in, so there was something to lose: no row, no popup
    // and no request may follow.
    void escapeStoresNothing()
    {
        QPointer<NewWishList> dialog = openDialog();
        DialogTestKit::type(dialog->form()->keywordField, QStringLiteral("Krimi"));
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QVERIFY(DialogTestKit::waitGone(dialog));
        QVERIFY(wishLists().isEmpty());
        QVERIFY(DialogTestKit::popups().isEmpty());
        QCOMPARE(kit->env->service.requestCount(), 0);
    }

    // The trigger aborts the insert. The general failure is shown, the form stays open, and the
    // service is not asked for matches of a wish list that does not exist.
    void failedInsertTellsTheFailure()
    {
        ServiceTestEnvironment::exec(
            QStringLiteral("create trigger refuse before insert on pdb_periodical_recording begin "
                           "select raise(abort, 'refused'); end"));
        QPointer<NewWishList> dialog = openDialog();
        DialogTestKit::type(dialog->form()->keywordField, QStringLiteral("Krimi"));
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL")));
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_WISHLIST_OK_TITEL")).isEmpty());
        QVERIFY(wishLists().isEmpty());
        QVERIFY(dialog);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(kit->env->service.requestCount(), 0);
    }

    // The second row lets the delete of the links fail, to show that the delete of the wish list
    // is then taken back.
    void deleteWishList_data()
    {
        QTest::addColumn<bool>("refuseLinkDelete");
        QTest::newRow("removed") << false;
        QTest::newRow("second delete refused") << true;
    }
    void deleteWishList()
    {
        QFETCH(bool, refuseLinkDelete);
        // Wish list 7 is deleted and 8 is the bystander: its row and its link to 102 must survive
        // in both cases.
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into pdb_periodical_recording (id, eintrag_typ, stichwort, genre_id) values "
            "(7, 3, 'Tor', 0), (8, 3, 'Krimi', 0)"));
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into relation_sendung_wishlist values (7, 100), (7, 101), (8, 102)"));
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_sendungen (id, sendung_id) values (100, 1), (101, 2)"));
        // Created after the links are inserted and aimed at deletes on the link table alone, so
        // the wish list's own row could still be removed.
        if (refuseLinkDelete)
            ServiceTestEnvironment::exec(QStringLiteral(
                "create trigger refuse before delete on relation_sendung_wishlist begin "
                "select raise(abort, 'refused'); end"));

        // The return value tells whether the delete succeeded. The second argument is false here,
        // so a popup reports the outcome; quietDeleteShowsNothing passes true.
        QCOMPARE(NewWishList::deleteWishList(7, false), !refuseLinkDelete);
        if (refuseLinkDelete) {
            PlayerPopup *popup =
                DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL"));
            QCOMPARE(DialogTestKit::popupText(popup),
                QStringLiteral("TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT"));
            // Both deletes are one: the wish list is still there with its links.
            QCOMPARE(
                wishLists(), QStringList({QStringLiteral("Tor|0"), QStringLiteral("Krimi|0")}));
            // Three links are two of wish list 7 and one of 8, so none was lost.
            QCOMPARE(ServiceTestEnvironment::rows(
                         QStringLiteral("select count(*) from relation_sendung_wishlist")),
                QStringList(QStringLiteral("3")));
        } else {
            QVERIFY(
                DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_WISHLIST_OK_TITEL")));
            QCOMPARE(wishLists(), QStringList(QStringLiteral("Krimi|0")));
            // Links 100 and 101 went with wish list 7, and 102 of wish list 8 remains.
            QCOMPARE(ServiceTestEnvironment::rows(
                         QStringLiteral("select sendungen_id from relation_sendung_wishlist")),
                QStringList(QStringLiteral("102")));
        }
        // The matched broadcasts stay either way.
        QCOMPARE(ServiceTestEnvironment::rows(QStringLiteral("select count(*) from pdb_sendungen")),
            QStringList(QStringLiteral("2")));
    }

    // With true as the second argument the wish list is deleted just the same, but the user sees
    // no popup.
    void quietDeleteShowsNothing()
    {
        ServiceTestEnvironment::exec(QStringLiteral("insert into pdb_periodical_recording (id, "
                                                    "eintrag_typ, stichwort) values (9, 3, 'x')"));
        QVERIFY(NewWishList::deleteWishList(9, true));
        // Lets the event loop run, so that a popup opened with a short delay would be noticed.
        QTest::qWait(50);
        QVERIFY(DialogTestKit::popups().isEmpty());
        QVERIFY(wishLists().isEmpty());
    }
};

VELMORA_TEST_MAIN(WishListDialogTest)
#include "tst_itemdialogs_wishlist.moc"
