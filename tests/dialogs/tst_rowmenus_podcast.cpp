/*
 * Checks the podcast row menu, the small episode menu and the fold-out episode list against
 * database rows that the tests insert themselves. A case writes its podcast and episodes with SQL
 * first, then builds the widget on that id or on the cPodcast the database hands out, and compares
 * labels, recorded host calls, download states or files with what it expects. Download states are
 * set by hand on the loaded episode objects, so the order of inserting, loading and opening a menu
 * matters. Functions ending in _data supply the rows for the test of the same name.
 */
#include "RowMenuTestKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include <QSignalSpy>

#include "core/PlayerHelpers.h"
#include "dialogs/PodcastHoverWidget.h"
#include "dialogs/PodcastSeqWidget.h"
#include "dialogs/PodcastSmallHoverWidget.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "store/Database.h"
#include "widgets/SeqZeile.h"

#include <QDir>
#include <QFile>

using namespace velmora::test;

namespace
{

// Flattens each label into text|tooltip|x,y|symbol|enabled, so that one list comparison covers
// wording, place, icon, state and the order of the entries. An enabled details entry reads
// "TEXT_OPTIONS_DET|TEXT_OPTIONS_TOOL_DET|29,5|147|1".
QStringList entries(const HoverWidget *menu)
{
    QStringList out;
    for (const Label *label : menu->labels())
        out << QStringLiteral("%1|%2|%3,%4|%5|%6")
                   .arg(label->text(), label->toolTip())
                   .arg(label->x())
                   .arg(label->y())
                   .arg(label->animation()->resourceId())
                   .arg(label->isEnabled() ? 1 : 0);
    return out;
}

// Two dated episodes make three rows in the unfolded list, counting its head row. The enclosures
// point at a port of the local machine, so even a started download would not leave it.
QByteArray feed()
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Neu</title>"
           "<item><title>Folge A</title><pubDate>Mon, 02 Jan 2023 10:00:00 +0000</pubDate>"
           "<enclosure url=\"http://127.0.0.1:1/a.mp3\" type=\"audio/mpeg\"/></item>"
           "<item><title>Folge B</title><pubDate>Tue, 03 Jan 2023 10:00:00 +0000</pubDate>"
           "<enclosure url=\"http://127.0.0.1:1/b.mp3\" type=\"audio/mpeg\"/></item>"
           "</channel></rss>";
}

} // namespace

// nextId counts up across the cases run on one object, so a data row never meets the podcast of an
// earlier one, whatever is left in the tables.
class PodcastMenuTest : public RowMenuTestCase
{
    Q_OBJECT

    int nextId = 40;

    // Inserts one podcast and returns its id. The title is stored with a blank on either side,
    // which episodeList() expects to be gone on display. The values are pasted into the SQL text,
    // so url and homepage must hold neither a single quote nor a percent sign followed by a digit.
    int podcast(
        int status, const QString &homepage, const QString &url = QStringLiteral("http://p"))
    {
        const int id = nextId++;
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_podcasts (id, titel, url, homepage, podcast_status) "
                           "values (%1, ' Pod %1 ', '%2', '%3', %4)")
                .arg(id)
                .arg(url)
                .arg(homepage)
                .arg(status));
        return id;
    }
    // The datum doubles as title and file name: "20230102" gives the title F20230102. pathOf()
    // finds the episode by podcast and datum, so a datum may occur only once within a podcast.
    // Without a path the column gets an empty text, not NULL.
    static void episode(int podcastId, const QString &datum, const QString &path = QString())
    {
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into pdb_podcast_folgen (podcast_id, titel, enclosure_url, datum, "
            "schon_gehoert, datei_pfad) values (%1, 'F%2', 'http://e/%2.mp3', '%2', "
            "0, '%3')")
                                         .arg(podcastId)
                                         .arg(datum)
                                         .arg(path));
    }
    // Reads the path back from the table instead of from the episode object, so a change counts
    // only once it has been stored. A missing row also yields an empty string and can't be told
    // from a cleared path.
    static QString pathOf(int podcastId, const QString &datum)
    {
        return ServiceTestEnvironment::rows(
            QStringLiteral("select datei_pfad from pdb_podcast_folgen where podcast_id = %1 and "
                           "datum = '%2'")
                .arg(podcastId)
                .arg(datum))
            .value(0);
    }

    // Opens the episode menu for the episode at position `at`, counted from zero in the podcast's
    // list. The QPointer turns null when the menu is deleted, which deleteFileAsks() does while
    // its question is still open.
    QPointer<PodcastSmallHoverWidget> small(int podcastId, int at)
    {
        host->listRow(podcastId, {});
        QModelIndex index = host->currentListIndexOf(podcastId);
        auto *m = new PodcastSmallHoverWidget(8, kit->popupParent);
        m->init(QPoint(0, 10), 283, -1, index, at);
        m->show();
        return m;
    }

private Q_SLOTS:
    // Being subscribed swaps the subscribe entry for its opposite and adds the category and
    // download-all entries, so four entries become six. A podcast without a home page keeps that
    // entry in its place, but disabled and with symbol 332 instead of 155.
    void rowEntries_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QStringList>("expected");
        const QString det = QStringLiteral("TEXT_OPTIONS_DET|TEXT_OPTIONS_TOOL_DET|29,5|147|1");
        const QString abo =
            QStringLiteral("TEXT_OPTIONS_PODABO|TEXT_OPTIONS_TOOL_PODABO|29,24|156|1");
        const QString aboNo =
            QStringLiteral("TEXT_OPTIONS_PODABO_NO|TEXT_OPTIONS_TOOL_PODABO_NO|29,24|156|1");
        const QString category =
            QStringLiteral("TEXT_OPTIONS_KATEGORIE|TEXT_OPTIONS_TOOL_KATEGORIE|29,43|153|1");
        const QString home =
            QStringLiteral("TEXT_OPTIONS_HOME|TEXT_OPTIONS_TOOL_HOME_PODCAST|118,5|155|1");
        const QString noHome =
            QStringLiteral("TEXT_OPTIONS_HOME|TEXT_OPTIONS_TOOL_HOME_PODCAST|118,5|332|0");
        const QString recommend = QStringLiteral(
            "TEXT_OPTIONS_EMPFEHLEN|TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST|118,24|154|1");
        const QString all = QStringLiteral(
            "TEXT_OPTIONS_POD_DOWNLOAD_ALL|TEXT_OPTIONS_TOOL_POD_DOWNLOAD_ALL|118,43|299|1");
        const QString https = QStringLiteral("https://pod.example");
        QTest::newRow("not subscribed") << 0 << https << QStringList {det, abo, home, recommend};
        QTest::newRow("not subscribed, no home page")
            << 0 << QString() << QStringList {det, abo, noHome, recommend};
        QTest::newRow("subscribed")
            << 1 << https << QStringList {det, aboNo, category, home, recommend, all};
        QTest::newRow("subscribed, no home page")
            << 1 << QString() << QStringList {det, aboNo, category, noHome, recommend, all};
    }
    void rowEntries()
    {
        QFETCH(int, status);
        QFETCH(QString, homepage);
        QFETCH(QStringList, expected);
        auto *m = new PodcastHoverWidget(2, kit->popupParent);
        m->init(QPoint(0, 0), 36, 238, podcast(status, homepage));
        QCOMPARE(entries(m), expected);
        // nextId starts at 40 and gets nowhere near 99999, so this podcast does not exist. The
        // menu must then stay without labels.
        auto *missing = new PodcastHoverWidget(3, kit->popupParent);
        missing->init(QPoint(0, 0), 36, 238, 99999);
        QVERIFY(missing->labels().isEmpty());
    }

    // The https row shows that the slot opens anything at all; without it, a slot that did nothing
    // would pass the three rows that expect no opening.
    void homePagesOpenOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://pod.example") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("smb") << QStringLiteral("smb://x") << false;
    }
    void homePagesOpenOnlyWhenSafe()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        auto *m = new PodcastHoverWidget(2, kit->popupParent);
        m->init(QPoint(0, 0), 36, 238, podcast(0, address));
        // The slot is called directly, not through a click, so the address has to be refused in
        // the slot itself and not by a disabled entry. The count compared next is a total, so it
        // relies on urls starting empty for each data row.
        m->slotHome();
        QCOMPARE(urls->opened.size(), opened ? 1 : 0);
    }

    // A file action needs a subscription, even if a file is there. A running download offers
    // cancelling whatever the path holds, and only then does the path decide between deleting and
    // downloading.
    void episodeEntries_data()
    {
        QTest::addColumn<bool>("subscribed");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("path"); // 0 "", 1 "a", 2 a file
        QTest::addColumn<QString>("action"); // tooltip|symbol of the file action, empty for none
        const QString download = QStringLiteral("TEXT_OPTIONS_TOOL_DOWNLOAD_PODCAST_FOLGE|299");
        const QString cancel =
            QStringLiteral("TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE|300");
        const QString del = QStringLiteral("TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE|158");
        QTest::newRow("not subscribed") << false << 0 << 2 << QString();
        QTest::newRow("no file") << true << 0 << 0 << download;
        // A path of a single letter counts as no file, so downloading is offered, not deleting.
        QTest::newRow("one-letter path") << true << 0 << 1 << download;
        QTest::newRow("failed") << true << 2 << 0 << download;
        QTest::newRow("downloading") << true << 1 << 0 << cancel;
        QTest::newRow("downloading, one-letter path") << true << 1 << 1 << cancel;
        QTest::newRow("file") << true << 0 << 2 << del;
    }
    void episodeEntries()
    {
        QFETCH(bool, subscribed);
        QFETCH(int, state);
        QFETCH(int, path);
        QFETCH(QString, action);
        const int id = podcast(subscribed ? 1 : 0, QString());
        episode(id, QStringLiteral("20230102"),
            path == 0       ? QString()
                : path == 1 ? QStringLiteral("a")
                            : QStringLiteral("/x/f.mp3"));
        cPodcast *p = Database::instance()->GetPodcast(id);
        QVERIFY(p);
        p->LoadFolgenCached(); // as the list does to draw the line
        QCOMPARE(p->GetFolgen().size(), 1);
        // The state is set on the loaded object, not in the database, so it must be in place
        // before small() builds the menu. No transfer stands behind it.
        p->GetFolgen().first()->downloadState = cPodcastFolge::DownloadState(state);
        auto m = small(id, 0);
        // These labels carry no text of their own, so each string starts with the separator.
        // Details always come first, and the file action, if any, follows.
        QStringList expected {QStringLiteral("|TEXT_OPTIONS_TOOL_DET|147")};
        if (!action.isEmpty())
            expected << QLatin1Char('|') + action;
        QStringList shown;
        for (const Label *label : m->labels())
            shown << QStringLiteral("%1|%2|%3")
                         .arg(label->text(), label->toolTip())
                         .arg(label->animation()->resourceId());
        QCOMPARE(shown, expected);
        p->GetFolgen().first()->downloadState = cPodcastFolge::DownloadIdle;
        // Past the list: the details entry alone.
        QCOMPARE(small(id, 5)->labels().size(), 1);
    }

    // The open panel shows the episode line's play mark left of its entries: a click on it plays
    // that episode, one on an entry does the entry's action only.
    void playMarkPlaysTheEpisode()
    {
        // The first entry's column begins at x 29, so the click at x 10 further down lands on the
        // play mark and not on an entry.
        constexpr int kFirstEntry = 29;
        const int id = podcast(1, QString());
        episode(id, QStringLiteral("20230105"), QString());
        episode(id, QStringLiteral("20230102"), QString());
        cPodcast *p = Database::instance()->GetPodcast(id);
        QVERIFY(p);
        p->LoadFolgenCached();
        QCOMPARE(p->GetFolgen().size(), 2);
        // The second of two episodes is used so that a menu that plays the first one regardless
        // would be noticed: the host call has to end in "episode 1", not "episode 0".
        auto m = small(id, 1);
        QVERIFY(m);
        // Opened as the pointer resting on the line opens it.
        m->startMe();
        // isOpening() alone could also be false before the unfolding has begun, so the width is
        // checked too: the panel must have grown by more than 29 pixels before a click can reach
        // its entries.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m->isOpening() && m->currentRect().width() > m->closedRect().width() + kFirstEntry,
            5000);
        // Drops whatever opening the panel recorded, so that the comparison sees the calls of this
        // one click only.
        host->calls.clear();
        QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(10, m->height() / 2));
        QCOMPARE(host->calls, QStringList {QStringLiteral("play podcast %1 episode 1").arg(id)});
        host->calls.clear();
        QTest::mouseClick(m->labels().first(), Qt::LeftButton);
        // The entry may record calls of its own; only a play call is ruled out.
        QVERIFY(!host->calls.join(QLatin1Char(' ')).contains(QLatin1String("play")));
    }

    // Episodes 1 to 3 have a path and 4 to 12 have none, which leaves nine to fetch. One of those
    // is already marked as running, so the menu has eight to start and nine run in the end.
    void downloadAllSkipsFilesAndQueued()
    {
        const int id = podcast(1, QString());
        for (int i = 1; i <= 12; ++i)
            ServiceTestEnvironment::exec(
                QStringLiteral("insert into pdb_podcast_folgen (podcast_id, titel, enclosure_url, "
                               "datum, schon_gehoert, datei_pfad) values (%1, 'F', "
                               "'http://127.0.0.1:1/%2.mp3', '202301%2', 0, '%3')")
                    .arg(id)
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(i <= 3 ? QStringLiteral("/x/%1.mp3").arg(i) : QString()));
        cPodcast *p = Database::instance()->GetPodcast(id);
        p->LoadFolgenCached();
        QCOMPARE(p->GetFolgen().size(), 12);
        cPodcastFolge *queued = nullptr;
        for (cPodcastFolge *f : p->GetFolgen())
            if (f->datei_pfad.isEmpty() && !queued)
                queued = f;
        // Marked by hand, with no transfer behind it. That is why the cleanup below resets this
        // episode's state instead of cancelling it.
        queued->downloadState = cPodcastFolge::DownloadRunning;
        // Reads the states afresh on every call, so the same lambda serves before and after the
        // second request.
        const auto running = [p] {
            int n = 0;
            for (cPodcastFolge *f : p->GetFolgen())
                n += f->downloadState == cPodcastFolge::DownloadRunning ? 1 : 0;
            return n;
        };
        auto *m = new PodcastHoverWidget(2, kit->popupParent);
        m->init(QPoint(0, 0), 36, 238, id);
        // The count has to follow without a wait, since a download that had left the running state
        // by then would be missing from it.
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_POD_DOWNLOAD_ALL")));
        // Eight started at once beside the one already queued; the files on disk were left.
        QCOMPARE(running(), 9);
        for (cPodcastFolge *f : p->GetFolgen())
            if (!f->datei_pfad.isEmpty())
                QCOMPARE(int(f->downloadState), int(cPodcastFolge::DownloadIdle));
        // All nine episodes without a file are running by now, so a repeated request finds nothing
        // to start and the count stays at 9.
        m->slotDownloadAll();
        QCOMPARE(running(), 9);
        for (cPodcastFolge *f : p->GetFolgen())
            if (f != queued && f->downloadState == cPodcastFolge::DownloadRunning)
                f->CancelDownloadEpisode();
        queued->downloadState = cPodcastFolge::DownloadIdle;
        // Keeps the event loop running for a moment, so that the cancelled transfers can wind up
        // before the test ends.
        QTest::qWait(200);
    }

    // Covers the three outcomes: refused, deleted, and agreed to but failed. A refusal expects no
    // notice, which the empty string stands for.
    void deleteFileAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("folderInPlace");
        QTest::addColumn<QString>("notice");
        QTest::newRow("NEIN keeps the file") << false << false << QString();
        QTest::newRow("JA removes it")
            << true << false << QStringLiteral("TEXT_POPUP_DELETE_OK_TITEL");
        QTest::newRow("a folder in place")
            << true << true << QStringLiteral("TEXT_POPUP_DELETE_FAIL_TITEL");
    }
    void deleteFileAsks()
    {
        QFETCH(bool, yes);
        QFETCH(bool, folderInPlace);
        QFETCH(QString, notice);
        const int id = podcast(1, QString());
        const QString file = PlayerHelpers::getPath(PlayerHelpers::PodcastPath) +
            QStringLiteral("folge%1.mp3").arg(id);
        if (folderInPlace) {
            // A folder with another folder inside takes the place of the file. It exists under the
            // stored path but can't be removed as a file, which brings about the failure on
            // purpose.
            QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
        } else {
            // The block closes the file when `out` goes out of scope, so its content is written
            // and no handle is open when the menu deletes it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("ID3");
        }
        episode(id, QStringLiteral("20230102"), file);
        auto m = small(id, 0);
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE")));
        PlayerPopup *question =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_TITEL"));
        QVERIFY(question);
        QCOMPARE(DialogTestKit::popupText(question), QStringLiteral("TEXT_POPUP_DELETE_TEXT"));
        // The menu folds in at once; the answer still acts.
        delete m.data();
        // Answer 0 is JA and answer 1 is NEIN. The answer arrives after the menu has been deleted,
        // so the deletion must not depend on the menu object.
        Q_EMIT question->answers().at(yes ? 0 : 1)->clicked();
        if (!notice.isEmpty())
            QVERIFY(DialogTestKit::waitForPopup(notice));
        // Only an agreed and successful deletion clears the stored path. With a folder in place,
        // yes is true but gone is false, so both the folder and the path must still be there.
        const bool gone = yes && !folderInPlace;
        QCOMPARE(QFileInfo::exists(file), !gone);
        QCOMPARE(pathOf(id, QStringLiteral("20230102")), gone ? QString() : file);
        // Also runs after a successful deletion, where QFile::remove() finds nothing and merely
        // returns false.
        if (folderInPlace)
            QDir(file).removeRecursively();
        else
            QFile::remove(file);
    }

    // The episodes go in oldest first but are expected newest first, so insertion order can't pass
    // by chance. "kaputt" is no date: it has to come last with an empty date text, although a
    // plain descending text sort would put it first.
    void episodeList()
    {
        const int id = podcast(1, QString());
        episode(id, QStringLiteral("20230101"));
        episode(id, QStringLiteral("20230301"));
        episode(id, QStringLiteral("kaputt"));
        PodcastSeqWidget list;
        list.resize(300, 100);
        list.setSequence(Database::instance()->GetPodcast(id), 2);
        QStringList rows;
        for (SeqZeile *row : list.rows())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(row->leftLabel()->text(), row->rightLabel()->text())
                        .arg(row->id())
                        .arg(row->isRowEnabled());
        // Each row reads title|date|row id|enabled. The head row has id 0 and the podcast's title;
        // "20230301" is shown as 01.03.2023. The 2 given to setSequence() is the row that comes
        // out disabled.
        QCOMPARE(rows,
            QStringList(
                {QStringLiteral("Pod %1||0|1").arg(id), QStringLiteral("F20230301|01.03.2023|1|1"),
                    QStringLiteral("F20230101|01.01.2023|2|0"), QStringLiteral("Fkaputt||3|1")}));
    }

    void unfoldingFetchesOnce_data()
    {
        QTest::addColumn<bool>("feedWorks");
        QTest::newRow("feed read") << true;
        QTest::newRow("feed fails") << false;
    }
    // The first openMe() only starts the update, and the list unfolds once the popup for it is
    // gone, even if the feed answers 404. Folding and unfolding again must open the list without a
    // popup or another request.
    void unfoldingFetchesOnce()
    {
        QFETCH(bool, feedWorks);
        StreamServer server;
        server.setRoute("/feed.xml",
            feedWorks ? StreamServer::Response::page(200, feed(), "application/rss+xml")
                      : StreamServer::Response::page(404, "gone"));
        const int id = podcast(0, QString(), server.url("/feed.xml").toString());
        cPodcast *p = Database::instance()->GetPodcast(id);
        PodcastSeqWidget list(kit->popupParent);
        list.resize(300, 100);
        list.setSequence(p, 0);
        list.openMe();
        QVERIFY(!list.isOpen());
        QVERIFY(
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL")));
        QTRY_VERIFY_WITH_TIMEOUT(
            DialogTestKit::popups(QStringLiteral("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL"))
                .isEmpty(),
            20000);
        QTRY_VERIFY(list.isOpen());
        // The number of requests is remembered, not fixed at one; what matters is that the second
        // unfolding adds none.
        const int fetches = server.requestCount("/feed.xml");
        QVERIFY(fetches >= 1);
        if (feedWorks)
            QCOMPARE(list.rows().size(), 3);
        list.closeMe();
        QTRY_VERIFY(!list.isOpen());
        list.openMe();
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL"))
                    .isEmpty());
        QTRY_VERIFY(list.isOpen());
        // Leaves a stray request time to reach the server before the count is compared.
        QTest::qWait(100);
        QCOMPARE(server.requestCount("/feed.xml"), fetches);
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included here, after the class.
VELMORA_TEST_MAIN(PodcastMenuTest)
#include "tst_rowmenus_podcast.moc"
