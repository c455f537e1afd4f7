/*
 * Checks the dialog that assigns a user category to a station, broadcast or podcast, by working
 * its controls and then reading the category and link tables. An integer kind chooses the table,
 * the column and the notice text through three small helpers that have to stay in step: 0 is a
 * station, 3 a podcast, and other values a broadcast. init() empties the tables, so each test row
 * adds the categories and links it needs before it opens the dialog. The later tests cover
 * rejected input, cancelling, and database errors that must leave the data as it was.
 */
#include "DialogTestKit.h"
#include "TestMain.h"

#include "dialogs/NewCategory.h"
#include "widgets/ComboBox.h"
#include "widgets/RadioButton.h"

#include <QSqlQuery>

using namespace velmora::test;

namespace
{

// The tests also use the second part of the name as a short label: "relation_sendung_user_genre"
// split at the underscores gives "sendung".
const char *linkTable(int kind)
{
    switch (kind) {
    case 0:
        return "relation_channel_user_genre";
    case 3:
        return "relation_podcast_user_genre";
    default:
        return "relation_sendung_user_genre";
    }
}

const char *itemColumn(int kind)
{
    switch (kind) {
    case 0:
        return "channel_id";
    case 3:
        return "podcast_id";
    default:
        return "sendung_id";
    }
}

// The expected notice is the untranslated key, a line break and the quoted name; the caller fills
// in %1.
QString noticeKey(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("TEXT_POPUP_KATEG_OK_TEXT\n\"%1\".");
    case 3:
        return QStringLiteral("TEXT_POPUP_KATEG_OK_TEXT_PODCAST\n\"%1\".");
    default:
        return QStringLiteral("TEXT_POPUP_KATEG_OK_TEXT_REC\n\"%1\".");
    }
}

} // namespace

class CategoryDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;

    // Ordered by id, so a newly created category is expected at the end of the list.
    static QStringList categories()
    {
        return ServiceTestEnvironment::rows(
            QStringLiteral("select name from define_user_genre order by id"));
    }
    // The links of every kind as "table:item:category".
    static QStringList links()
    {
        // Kind 2 is left out because it shares its table with kind 1 and would list those links
        // twice. The item and the category are joined by a bar, as in "channel:7|jazz". A link
        // whose category is gone shows the bare id through coalesce instead of dropping out.
        QStringList all;
        for (int kind : {0, 1, 3}) {
            for (const QString &row : ServiceTestEnvironment::rows(
                     QStringLiteral("select l.%1, coalesce(g.name, l.genre_id) from %2 l left join "
                                    "define_user_genre g on g.id = l.genre_id order by 1, 2")
                         .arg(QLatin1String(itemColumn(kind)), QLatin1String(linkTable(kind)))))
                all << QString::fromLatin1(linkTable(kind)).section(QLatin1Char('_'), 1, 1) +
                        QLatin1Char(':') + row;
        }
        return all;
    }
    // Values are bound, so a name may hold any character. If the insert fails, QVERIFY marks the
    // test as failed but returns only from this helper.
    static void addCategory(int id, const QString &name)
    {
        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("insert into define_user_genre (id, name) values (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(name);
        QVERIFY(q.exec());
    }
    // The first arg() fills in the table and column names, the next two the item and the category
    // id. Nothing is replaced: calling it twice for an item adds a second row.
    static void addLink(int kind, int item, int category)
    {
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into %1 (%2, genre_id) values (%3, %4)")
                .arg(QLatin1String(linkTable(kind)), QLatin1String(itemColumn(kind)))
                .arg(item)
                .arg(category));
    }

    // The kind is cast without a check, so the tests can pass 2 as well. The QPointer turns null
    // once the dialog has been destroyed.
    static QPointer<NewCategory> openDialog(int item, int kind, QWidget *parent)
    {
        return DialogTestKit::open(new NewCategory(item, NewCategory::CategoryTyp(kind), parent));
    }

private Q_SLOTS:
    void initTestCase() { kit = std::make_unique<DialogTestKit>(); }
    // The kit is shared by all tests and released here, while the test run is still active,
    // instead of in the destructor of the test object.
    void cleanupTestCase() { kit.reset(); }
    void init()
    {
        // Has to come before the deletes: a trigger left behind by a failedLinkRollsBack run that
        // ended early could refuse them.
        ServiceTestEnvironment::exec(QStringLiteral("drop trigger if exists refuse"));
        for (const char *table : {"define_user_genre", "relation_channel_user_genre",
                 "relation_sendung_user_genre", "relation_podcast_user_genre"})
            ServiceTestEnvironment::exec(QStringLiteral("delete from ") + table);
    }
    // Also clears away the notices that tests leave open, so that the next test does not find
    // them.
    void cleanup() { DialogTestKit::closeAllPopups(); }

    // Without categories there is nothing to choose, so the dialog starts on the new name with the
    // choice disabled. In the linked row "Talk" is the second category, so showing it proves that
    // the link was read and not just the first entry taken.
    void opensWithTheItemsCategory_data()
    {
        QTest::addColumn<bool>("withCategories");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("chooseMode");
        QTest::addColumn<QString>("current");
        QTest::newRow("no categories")
            << false << false << false << QStringLiteral("TEXT_POPUP_KATEG_CHOOSE_NO");
        QTest::newRow("categories, none chosen")
            << true << false << true << QStringLiteral("TEXT_POPUP_KATEG_CHOOSE_NO");
        QTest::newRow("linked") << true << true << true << QStringLiteral("Talk");
    }
    void opensWithTheItemsCategory()
    {
        QFETCH(bool, withCategories);
        QFETCH(bool, linked);
        QFETCH(bool, chooseMode);
        QFETCH(QString, current);
        if (withCategories) {
            addCategory(1, QStringLiteral("Jazz"));
            addCategory(2, QStringLiteral("Talk"));
        }
        if (linked)
            addLink(3, 40, 2);
        QPointer<NewCategory> dialog = openDialog(40, 3, kit->popupParent);
        QCOMPARE(dialog->chooseRadio()->isChecked(), chooseMode);
        QCOMPARE(dialog->chooseRadio()->isEnabled(), chooseMode);
        QCOMPARE(dialog->categoryBox()->isEnabled(), chooseMode);
        QCOMPARE(dialog->newRadio()->isChecked(), !chooseMode);
        QCOMPARE(dialog->nameField()->isEnabled(), !chooseMode);
        QCOMPARE(dialog->categoryBox()->currentText(), current);
        grabWidget(dialog);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // A null choose means that a name is typed, so rows that type pass QString(). shownName is the
    // name expected in the notice, which can differ from the stored one.
    void footerStores_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("linkedTo"); // 0: no link before
        QTest::addColumn<QString>("choose"); // box entry to choose; null: type a new name
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("categoriesAfter");
        QTest::addColumn<QStringList>("linksAfter");
        QTest::addColumn<QString>("shownName");

        const QStringList base {"Jazz", "Talk"};
        QTest::newRow("own station, new name")
            << 0 << 1000005 << 0 << QString() << QStringLiteral("Rock")
            << QStringList({"Jazz", "Talk", "Rock"}) << QStringList({"channel:1000005|Rock"})
            << QStringLiteral("Rock");
        QTest::newRow("broadcast, apostrophe")
            << 1 << 50 << 0 << QString() << QStringLiteral("Rock'n'Roll")
            << QStringList({"Jazz", "Talk", "Rock'n'Roll"})
            << QStringList({"sendung:50|Rock'n'Roll"}) << QStringLiteral("Rock'n'Roll");
        QTest::newRow("kind 2 is a broadcast")
            << 2 << 51 << 0 << QString() << QStringLiteral("Hörspiel")
            << QStringList({"Jazz", "Talk", "Hörspiel"}) << QStringList({"sendung:51|Hörspiel"})
            << QStringLiteral("Hörspiel");
        // The blanks are cut for storing, so "  Talk " finds the existing "Talk" and adds no
        // category, and the old link to "Jazz" is replaced. The notice still shows the name as it
        // was typed.
        QTest::newRow("podcast, trimmed and reused")
            << 3 << 60 << 1 << QString() << QStringLiteral("  Talk ") << base
            << QStringList({"podcast:60|Talk"}) << QStringLiteral("  Talk ");
        // A name that looks like a format marker must pass through storing and the notice
        // unchanged.
        QTest::newRow("placeholder is data")
            << 3 << 61 << 0 << QString() << QStringLiteral("%1 und %2")
            << QStringList({"Jazz", "Talk", "%1 und %2"}) << QStringList({"podcast:61|%1 und %2"})
            << QStringLiteral("%1 und %2");
        // Names are compared with regard to case, so "jazz" becomes a category of its own beside
        // "Jazz".
        QTest::newRow("case makes another category")
            << 0 << 7 << 0 << QString() << QStringLiteral("jazz")
            << QStringList({"Jazz", "Talk", "jazz"}) << QStringList({"channel:7|jazz"})
            << QStringLiteral("jazz");
        QTest::newRow("choose another")
            << 1 << 50 << 1 << QStringLiteral("Talk") << QString() << base
            << QStringList({"sendung:50|Talk"}) << QStringLiteral("Talk");
        // Storing the choice that is already set must leave exactly one link, neither a duplicate
        // nor none.
        QTest::newRow("choose the same")
            << 1 << 50 << 1 << QStringLiteral("Jazz") << QString() << base
            << QStringList({"sendung:50|Jazz"}) << QStringLiteral("Jazz");
        // Choosing the "none" entry deletes the link of the item but leaves "Talk" in the category
        // table. The notice then quotes the text of that entry as the name.
        QTest::newRow("removal keeps the category")
            << 3 << 60 << 2 << QStringLiteral("TEXT_POPUP_KATEG_CHOOSE_NO") << QString() << base
            << QStringList() << QStringLiteral("TEXT_POPUP_KATEG_CHOOSE_NO");
    }
    void footerStores()
    {
        QFETCH(int, kind);
        QFETCH(int, item);
        QFETCH(int, linkedTo);
        QFETCH(QString, choose);
        QFETCH(QString, typed);
        QFETCH(QStringList, categoriesAfter);
        QFETCH(QStringList, linksAfter);
        QFETCH(QString, shownName);
        addCategory(1, QStringLiteral("Jazz"));
        addCategory(2, QStringLiteral("Talk"));
        if (linkedTo)
            addLink(kind, item, linkedTo);
        // Another item's link is never touched.
        addLink(kind, 999, 1);

        QPointer<NewCategory> dialog = openDialog(item, kind, kit->popupParent);
        if (choose.isNull()) {
            // Categories exist here, so the dialog opens on the choice and the name field is
            // disabled until this button is clicked. The click also has to move the focus there.
            QTest::mouseClick(dialog->newRadio(), Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(dialog->nameField()->isEnabled());
            QVERIFY(dialog->nameField()->hasFocus());
            DialogTestKit::type(dialog->nameField(), typed);
        } else {
            dialog->categoryBox()->setCurrentIndex(dialog->categoryBox()->findText(choose));
        }
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *notice =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_KATEG_OK_TITEL"));
        QVERIFY(notice);
        // replace() does not look again at the text it has put in, so a "%1" inside the name
        // survives. For the podcast named "%1 und %2" the second line has to read "%1 und %2" in
        // quotes, followed by a full stop.
        QCOMPARE(DialogTestKit::popupText(notice),
            noticeKey(kind).replace(
                QStringLiteral("%1"), shownName.isEmpty() ? QStringLiteral("%1") : shownName));
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(categories(), categoriesAfter);
        const QString other = QString::fromLatin1(linkTable(kind)).section(QLatin1Char('_'), 1, 1) +
            QStringLiteral(":999|Jazz");
        // The untouched link of item 999 is added to the expected rows, and both lists are sorted
        // as text so that the order of the query does not matter.
        QStringList expected = linksAfter;
        expected << other;
        expected.sort();
        QStringList actual = links();
        actual.sort();
        QCOMPARE(actual, expected);
    }

    // Categories are shared between the kinds: the first dialog creates "Mix" and the other two
    // must reuse it, which leaves one category and three links.
    void oneCategoryForAllKinds()
    {
        const QList<QPair<int, int>> items {{0, 1000002}, {1, 70}, {3, 1000001}};
        for (const auto &entry : items) {
            QPointer<NewCategory> dialog = openDialog(entry.second, entry.first, kit->popupParent);
            // The first dialog finds no categories and already starts on the new name; from the
            // second on "Mix" exists, so the button has to be clicked.
            if (!dialog->newRadio()->isChecked())
                QTest::mouseClick(dialog->newRadio(), Qt::LeftButton, {}, QPoint(5, 5));
            DialogTestKit::type(dialog->nameField(), QStringLiteral("Mix"));
            DialogTestKit::clickFooter(dialog);
            QVERIFY(DialogTestKit::waitGone(dialog));
        }
        QCOMPARE(categories(), QStringList({"Mix"}));
        QStringList actual = links();
        actual.sort();
        QCOMPARE(
            actual, QStringList({"channel:1000002|Mix", "podcast:1000001|Mix", "sendung:70|Mix"}));
    }

    void emptyNameIsMarked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
    }
    void emptyNameIsMarked()
    {
        QFETCH(QString, typed);
        // The tables are empty, so the dialog opens with the name field ready and no button has to
        // be clicked first.
        QPointer<NewCategory> dialog = openDialog(5, 0, kit->popupParent);
        DialogTestKit::type(dialog->nameField(), typed);
        DialogTestKit::clickFooter(dialog);
        QTest::qWait(100);
        // The pointer is tested first because a dialog that closed by mistake may already be
        // deleted.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(DialogTestKit::fieldMarked(dialog->nameField()));
        // The mark belongs to the name field alone; the button beside it has to keep its normal
        // colour.
        QCOMPARE(dialog->newRadio()->palette().color(QPalette::Active, QPalette::WindowText),
            SyntheticSkin::font(35).colorNormal);
        QVERIFY(dialog->nameField()->hasFocus());
        QVERIFY(DialogTestKit::popups().isEmpty());
        QVERIFY(categories().isEmpty());
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    void escapeChangesNothing()
    {
        addCategory(1, QStringLiteral("Jazz"));
        addLink(1, 50, 1);
        QPointer<NewCategory> dialog = openDialog(50, 1, kit->popupParent);
        QTest::mouseClick(dialog->newRadio(), Qt::LeftButton, {}, QPoint(5, 5));
        DialogTestKit::type(dialog->nameField(), QStringLiteral("Neu"));
        // The key goes to the title label and not to the name field, so the dialog has to react to
        // Escape wherever the focus is. The typed "Neu" must be dropped.
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(categories(), QStringList({"Jazz"}));
        QCOMPARE(links(), QStringList({"sendung:50|Jazz"}));
        QVERIFY(DialogTestKit::popups().isEmpty());
    }

    // Each row makes one step of storing fail: adding the category, deleting the old link or
    // inserting the new one. With a new name, a category added before the failure has to disappear
    // again.
    void failedLinkRollsBack_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("newName");
        QTest::newRow("link insert, new name")
            << QStringLiteral("before insert on relation_sendung_user_genre") << true;
        QTest::newRow("link insert, chosen category")
            << QStringLiteral("before insert on relation_sendung_user_genre") << false;
        QTest::newRow("link delete, new name")
            << QStringLiteral("before delete on relation_sendung_user_genre") << true;
        QTest::newRow("category insert")
            << QStringLiteral("before insert on define_user_genre") << true;
    }
    void failedLinkRollsBack()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, newName);
        addCategory(1, QStringLiteral("Jazz"));
        addCategory(2, QStringLiteral("Talk"));
        // Added before the trigger, which would refuse it in the insert rows. The delete row needs
        // it too, because an SQLite trigger fires once per affected row and would stay silent
        // without a link to delete.
        addLink(1, 50, 1);
        // In SQLite raise(abort) undoes only the statement that fails and keeps the transaction
        // open, so earlier steps vanish only if the dialog rolls them back itself.
        ServiceTestEnvironment::exec(QStringLiteral("create trigger refuse ") + trigger +
            QStringLiteral(" begin select raise(abort, 'refused'); end"));
        QPointer<NewCategory> dialog = openDialog(50, 1, kit->popupParent);
        if (newName) {
            QTest::mouseClick(dialog->newRadio(), Qt::LeftButton, {}, QPoint(5, 5));
            DialogTestKit::type(dialog->nameField(), QStringLiteral("Neu"));
        } else {
            dialog->categoryBox()->setCurrentIndex(dialog->categoryBox()->findText("Talk"));
        }
        DialogTestKit::clickFooter(dialog);
        // The failure has to be reported and the dialog still closes; the success notice must not
        // appear beside it.
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL")));
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_KATEG_OK_TITEL")).isEmpty());
        QVERIFY(DialogTestKit::waitGone(dialog));
        ServiceTestEnvironment::exec(QStringLiteral("drop trigger refuse"));
        QCOMPARE(categories(), QStringList({"Jazz", "Talk"}));
        QCOMPARE(links(), QStringList({"sendung:50|Jazz"}));
    }
};

VELMORA_TEST_MAIN(CategoryDialogTest)
#include "tst_itemdialogs_category.moc"
