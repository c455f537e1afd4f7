/*
 * Drives the NewPodcasts dialog against a test service and checks the popups, focus and database
 * rows that follow. A test usually opens the dialog with openDialog, fills it with enter, clicks
 * the footer and then waits for a popup or for the dialog to go away. The kit made in initTestCase
 * holds the service and the popup parent for the whole run, while init lays down the served feeds
 * again and empties the podcast tables. Because of that emptying, tests can expect fixed ids, such
 * as 1000001 for the first podcast added.
 */
#include "DialogTestKit.h"
#include "TestMain.h"

#include "dialogs/NewPodcasts.h"
#include "recording/cPodcast.h"
#include "widgets/ComboBox.h"

#include <QFileInfo>

using namespace velmora::test;

namespace
{

// Joins title and enclosure into the XML as they are, without escaping, so callers must pass text
// that is already valid there: a bare & or < would break the feed. The channel holds exactly one
// item, which is why feedAddsTheOwnPodcast counts one row in pdb_podcast_folgen.
QByteArray feed(const QByteArray &title, const QByteArray &enclosure)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>" +
        title +
        "</title><link>http://home.example/</link><description>Beschreibung</description>"
        "<item><title>Folge</title><pubDate>Sun, 05 May 2013 08:00:00 GMT</pubDate>"
        "<enclosure url=\"" +
        enclosure + "\" length=\"1234\" type=\"audio/mpeg\"/></item></channel></rss>";
}

// Serves the feed with the RSS content type, in contrast to /page.html in init, which goes out as
// text/html and has no channel at all.
ServiceAnswer rss(const QByteArray &title, const QByteArray &enclosure)
{
    return ServiceAnswer::plain(feed(title, enclosure), "application/rss+xml");
}

} // namespace

class PodcastDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;

    // The full address serves twice in a test: it is typed into the dialog and later compared with
    // the url column, so both sides must come from here.
    QString address(const char *path) const
    {
        return kit->env->service.url(QString::fromLatin1(path));
    }
    // Gives one string per row with the columns joined by a bar, for example "1000005|1|Alt|" and
    // the address. Sorting by id keeps the list comparison stable.
    static QStringList podcasts()
    {
        return ServiceTestEnvironment::rows(
            QStringLiteral("select id, podcast_status, titel, url from pdb_podcasts order by id"));
    }
    // The inner join turns genre ids into names, so a link to an undefined genre would not show up
    // here. One link reads as "1000001|Wissen".
    static QStringList genreLinks()
    {
        return ServiceTestEnvironment::rows(QStringLiteral(
            "select r.podcast_id, g.name from relation_podcast_genre r join define_podcast_genre g "
            "on g.id = r.genre_id order by 1, 2"));
    }
    // An id of 0 asks for a new podcast, any other for changing a stored one. The QPointer becomes
    // null when the dialog is deleted, so a test can still look at it after the dialog may have
    // closed itself.
    QPointer<NewPodcasts> openDialog(int id = 0)
    {
        auto *dialog = DialogTestKit::open(new NewPodcasts(id, kit->popupParent));
        if (id == 0)
            dialog->initFocus();
        return dialog;
    }
    static void enter(NewPodcasts *dialog, const QString &url, const QString &genre)
    {
        // The field may hold an earlier address, as it does after a failed fetch or when a stored
        // podcast is changed, so it is emptied before typing.
        dialog->urlField()->clear();
        DialogTestKit::type(dialog->urlField(), url);
        // Without a genre the box goes to entry 0, the TEXT_POPUP_CHOOSE prompt, which the tests
        // expect to leave no genre row. A genre name must be one the box offers, so Kultur cannot
        // be used.
        dialog->genreBox()->setCurrentIndex(
            genre.isEmpty() ? 0 : dialog->genreBox()->findText(genre));
    }

private Q_SLOTS:
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        // No automatic downloads: the tests look at the feed and the rows.
        ServiceTestEnvironment::setSetting(QStringLiteral("PODCAST_SETTING"), QStringLiteral("2"));
        // The doubled quotes in the SQL store the name Kinder'n'Co. A genre with quotes in it
        // shows whether the dialog's lookups and inserts treat such a name as plain data.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into define_podcast_genre (id, name) values (1, 'Wissen'), "
                           "(2, 'Kinder''n''Co'), (3, 'Kultur'), (4, 'Theater')"));
        // Kultur has a sub-genre, so it is not offered.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into relation_podcast_genre_genre (id, main_id) values (4, 3)"));
    }
    // Releases the kit at the end of the run instead of leaving it to the destruction of the test
    // object.
    void cleanupTestCase() { kit.reset(); }
    void init()
    {
        kit->clearRecords();
        // The two feeds differ in title and enclosure, so a change from one podcast to another is
        // visible in the row. With downloads switched off in initTestCase, the enclosure addresses
        // need nobody to answer them.
        kit->env->service.onPath("/feed.xml", rss("Mein Pod", "http://127.0.0.1:9/f1.mp3"));
        kit->env->service.onPath("/other.xml", rss("Anderer Pod", "http://127.0.0.1:9/f2.mp3"));
        kit->env->service.onPath(
            "/page.html", ServiceAnswer::plain("<html><body>kein Feed</body></html>", "text/html"));
        // Only the tables that tests fill are emptied. The genre definitions from initTestCase
        // stay, since the tests pick from them.
        for (const char *table : {"pdb_podcasts", "pdb_podcast_folgen", "relation_podcast_genre"})
            ServiceTestEnvironment::exec(QStringLiteral("delete from ") + table);
    }
    // A popup left open could satisfy the next test's waitForPopup, which searches by title.
    void cleanup() { DialogTestKit::closeAllPopups(); }

    void genreBoxOffersGenresWithoutSubGenres()
    {
        QPointer<NewPodcasts> dialog = openDialog();
        QStringList entries;
        for (int i = 0; i < dialog->genreBox()->count(); ++i)
            entries << dialog->genreBox()->itemText(i);
        // The prompt comes first and the names follow alphabetically, not by id: Wissen has id 1
        // but stands last.
        QCOMPARE(entries, QStringList({"TEXT_POPUP_CHOOSE", "Kinder'n'Co", "Theater", "Wissen"}));
        QVERIFY(dialog->urlField()->hasFocus());
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    void feedAddsTheOwnPodcast_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("with genre")
            << QStringLiteral("Kinder'n'Co") << QStringList({"1000001|Kinder'n'Co"});
        // An empty genre makes enter choose the prompt, and the podcast is then expected to be
        // stored without a genre link.
        QTest::newRow("prompt") << QString() << QStringList();
    }
    void feedAddsTheOwnPodcast()
    {
        QFETCH(QString, genre);
        QFETCH(QStringList, links);
        QPointer<NewPodcasts> dialog = openDialog();
        enter(dialog, address("/feed.xml"), genre);
        DialogTestKit::clickFooter(dialog);
        // The wait popup must be there as soon as the click returns. The notice and the closing of
        // the dialog come later, once the feed has been read, and are waited for.
        QVERIFY(dialog->waitPopup());
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODOWN_OK_TITEL"), 10000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        // Own podcasts are numbered from 1000001, just above the last catalogue id of 1000000 used
        // in cataloguePodcastIsRefused.
        QCOMPARE(podcasts(), QStringList({"1000001|1|Mein Pod|" + address("/feed.xml")}));
        QCOMPARE(genreLinks(), links);
        QCOMPARE(
            ServiceTestEnvironment::rows(QStringLiteral("select count(*) from pdb_podcast_folgen")),
            QStringList({"1"}));
    }

    void downloadStartedByTheFeedRunsOn()
    {
        // The newest episode is fetched at once; the dialog closes while it still arrives.
        ServiceTestEnvironment::setSetting(QStringLiteral("PODCAST_SETTING"), QStringLiteral("0"));
        // The episode arrives slowly, so the download outlasts the dialog that caused it. Its
        // 20000 bytes are the size checked on disk at the end.
        kit->env->service.onPath("/ep.mp3", ServiceAnswer::sized(20000).trickled(1000, 100));
        kit->env->service.onPath("/dl.xml", rss("Download", address("/ep.mp3").toUtf8()));
        QPointer<NewPodcasts> dialog = openDialog();
        enter(dialog, address("/dl.xml"), QString());
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODOWN_OK_TITEL"), 10000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        // The wait keeps the event loop running, which the download needs. Since value(0) yields
        // an empty string for an empty list, a missing row and a row without a path both count as
        // not stored yet.
        const bool stored = QTest::qWaitFor(
            [] {
                return !ServiceTestEnvironment::rows(
                    QStringLiteral("select datei_pfad from pdb_podcast_folgen"))
                            .value(0)
                            .isEmpty();
            },
            10000);
        // Restored before the check, because a failing QVERIFY leaves the function at once and the
        // following tests would then run with downloads switched on.
        ServiceTestEnvironment::setSetting(QStringLiteral("PODCAST_SETTING"), QStringLiteral("2"));
        QVERIFY(stored);
        const QString path = ServiceTestEnvironment::rows(
            QStringLiteral("select datei_pfad from pdb_podcast_folgen"))
                                 .value(0);
        QCOMPARE(QFileInfo(path).size(), qint64(20000));
    }

    void htmlFailsThenACorrectedAddressSucceeds()
    {
        QPointer<NewPodcasts> dialog = openDialog();
        enter(dialog, address("/page.html"), QStringLiteral("Wissen"));
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *failure =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODOWN_FAIL_TITEL"), 10000);
        QVERIFY(failure);
        // The wait popup has to be gone by the time the failure shows, and neither a podcast nor a
        // genre row may have been written.
        QVERIFY(!dialog->waitPopup());
        QVERIFY(podcasts().isEmpty());
        QVERIFY(genreLinks().isEmpty());
        QCOMPARE(failure->answers().size(), 1);
        QCOMPARE(failure->answers().first()->text().toUpper(), QStringLiteral("TEXT_POPUP_CHANGE"));
        QTest::mouseClick(failure->answers().first(), Qt::LeftButton);
        // Leaves time for a dialog that would close after the answer. It must stay open and keep
        // the refused address so that the user can correct it.
        QTest::qWait(700);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->urlField()->text(), address("/page.html"));

        // The dialog still holds its working copy after a failed fetch. It is taken here because
        // the dialog is gone after the second attempt.
        cPodcast *copy = dialog->workingCopy();
        enter(dialog, address("/feed.xml"), QStringLiteral("Wissen"));
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODOWN_OK_TITEL"), 10000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        // The same podcast, its signals taken once: one notice, one genre row.
        QVERIFY(copy);
        QCOMPARE(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_PODOWN_OK_TITEL")).size(), 1);
        QCOMPARE(podcasts(), QStringList({"1000001|1|Mein Pod|" + address("/feed.xml")}));
        QCOMPARE(genreLinks(), QStringList({"1000001|Wissen"}));
    }

    void wrongAddressIsMarked_data()
    {
        QTest::addColumn<QString>("url");
        // Covers a missing address, schemes other than http and an http address without a host.
        // Each is expected to be refused in the form itself, before a request goes out.
        QTest::newRow("empty") << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://x/feed");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("script") << QStringLiteral("javascript:x");
        QTest::newRow("no host") << QStringLiteral("http://");
    }
    void wrongAddressIsMarked()
    {
        QFETCH(QString, url);
        QPointer<NewPodcasts> dialog = openDialog();
        enter(dialog, url, QString());
        DialogTestKit::clickFooter(dialog);
        QTest::qWait(100);
        QVERIFY(DialogTestKit::labelMarked(dialog->urlLabel()));
        QVERIFY(DialogTestKit::fieldMarked(dialog->urlField()));
        QVERIFY(dialog->urlField()->hasFocus());
        // The whole text is selected, so typing replaces it. For the empty row both sides are
        // empty.
        QCOMPARE(dialog->urlField()->selectedText(), url);
        QVERIFY(!dialog->waitPopup());
        // Neither a wait popup nor a working copy exists, which shows that the address is checked
        // before a podcast is set up for the fetch.
        QVERIFY(!dialog->workingCopy());
        grabWidget(dialog);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(kit->env->service.requestCount(), 0);
    }

    void changingAnOwnPodcast()
    {
        ServiceTestEnvironment::exec(
            QStringLiteral(
                "insert into pdb_podcasts (id, podcast_status, titel, url) values (1000005, 1, "
                "'Alt', '") +
            address("/old.xml") + QStringLiteral("')"));
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into relation_podcast_genre values (1000005, 1)"));
        // Taken after the row is inserted and before the dialog opens, so the later checks can
        // tell whether this very object was changed or left alone.
        cPodcast *cached = Database::instance()->GetPodcast(1000005);
        QVERIFY(cached);

        QPointer<NewPodcasts> dialog = openDialog(1000005);
        QCOMPARE(dialog->urlField()->text(), address("/old.xml"));
        QCOMPARE(dialog->genreBox()->currentText(), QStringLiteral("Wissen"));

        // A failed fetch leaves the cached podcast and its row as they were.
        cached->podcast_status = 1;
        enter(dialog, address("/page.html"), QString());
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *failure =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODOWN_FAIL_TITEL"), 10000);
        QVERIFY(failure);
        QCOMPARE(cached->url, address("/old.xml"));
        QCOMPARE(cached->podcast_status, 1);
        QCOMPARE(podcasts(), QStringList({"1000005|1|Alt|" + address("/old.xml")}));
        QCOMPARE(genreLinks(), QStringList({"1000005|Wissen"}));

        // A working feed: the row, the cache and the genre rows follow.
        QTest::mouseClick(failure->answers().first(), Qt::LeftButton);
        enter(dialog, address("/other.xml"), QString());
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODOWN_OK_TITEL"), 10000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(podcasts(), QStringList({"1000005|1|Anderer Pod|" + address("/other.xml")}));
        // The same pointer must come back: the cached podcast is updated in place and not
        // replaced, so code that already holds it sees the new address and title.
        QCOMPARE(Database::instance()->GetPodcast(1000005), cached);
        QCOMPARE(cached->url, address("/other.xml"));
        QCOMPARE(cached->titel, QStringLiteral("Anderer Pod"));
        // The second entry named no genre, so the box stood at the prompt and the old link to
        // Wissen has to disappear.
        QVERIFY(genreLinks().isEmpty());
    }

    void escapeStoresNothing()
    {
        QPointer<NewPodcasts> dialog = openDialog();
        enter(dialog, address("/feed.xml"), QStringLiteral("Wissen"));
        // The form is completely and correctly filled by now, so only Escape can be the reason
        // that nothing is requested or stored.
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(kit->env->service.requestCount(), 0);
        QVERIFY(podcasts().isEmpty());
    }

    void cataloguePodcastIsRefused_data()
    {
        QTest::addColumn<int>("id");
        // The three ids span the catalogue range up to its upper edge: 1000000 is still refused,
        // while 1000001 would be the first own podcast.
        QTest::newRow("first") << 1;
        QTest::newRow("below the own range") << 10001;
        QTest::newRow("last catalogue id") << 1000000;
    }
    void cataloguePodcastIsRefused()
    {
        QFETCH(int, id);
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into pdb_podcasts (id, podcast_status, titel, url) values (%1, 0, 'K', "
            "'http://k/')")
                                         .arg(id));
        QPointer<NewPodcasts> dialog = openDialog(id);
        // Nothing is clicked here. The dialog has to close by itself, and the stored row must keep
        // its status 0, title and address.
        QVERIFY(DialogTestKit::waitGone(dialog, 2000));
        QCOMPARE(kit->env->service.requestCount(), 0);
        QCOMPARE(podcasts(), QStringList({QString::number(id) + QStringLiteral("|0|K|http://k/")}));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
VELMORA_TEST_MAIN(PodcastDialogTest)
#include "tst_itemdialogs_podcast.moc"
