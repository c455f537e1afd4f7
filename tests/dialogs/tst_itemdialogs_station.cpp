/*
 * Drives the NewStation dialog through a real form: the tests type into its fields, click its
 * footer and check the popups, the rdb_user_stations rows and the cached station objects. The
 * addresses typed point mostly at an in-process stream server whose routes play well, stall, run
 * on without end or return a web page, so the dialog's own stream test gives a known verdict. A
 * save passes through input check, stream test, database write and then the cache, and the tests
 * stop that path at each of these points. The kit and the server are shared by the whole run,
 * while the station table is emptied before each test.
 */
#include "../playback/ChannelPlayerKit.h"
#include "AudioFixtures.h"
#include "DialogTestKit.h"
#include "StreamServer.h"
#include "TestMain.h"

#include "dialogs/NewStation.h"
#include "dialogs/StreamTest.h"
#include "playback/TesterChannelPlayer.h"
#include "playback/cStream.h"
#include "playback/cUserDefinedStation.h"
#include "shell/CatalogueTranslator.h"
#include "widgets/ComboBox.h"

#include <QSignalSpy>

using namespace velmora::test;

// Qt Test runs the private slots in the order they are declared, and a slot with a matching _data
// function once per row. The helpers above the slots stay outside that section, so they are not
// taken for tests.
class StationDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestKit> kit;
    std::unique_ptr<StreamServer> streams;

    // Gives the full address of a server route as text, in the same form that the tests type into
    // the dialog and later expect in the stream_url column.
    QString address(const char *path) const { return streams->url(QByteArray(path)).toString(); }
    static QStringList stations()
    {
        return ServiceTestEnvironment::rows(QStringLiteral(
            "select id, name, homepage, genre_id, format_id, stream_url from rdb_user_stations "
            "order by id"));
    }
    // Opens the form for a new station when id is 0, otherwise for the row with that id. The
    // QPointer turns null once the dialog is deleted, which lets a test ask whether the form is
    // still there after an action that may close it.
    QPointer<NewStation> openDialog(int id = 0)
    {
        auto *dialog = DialogTestKit::open(new NewStation(id, kit->popupParent));
        if (id == 0)
            dialog->initFocus();
        return dialog;
    }
    // Types the values as a user would. An empty genre leaves the genre box as it is, which for a
    // new station means the prompt.
    static void fill(NewStation *dialog, const QString &name, const QString &home,
        const QString &stream, const QString &genre = QString())
    {
        // The fields are emptied first because a form opened for editing is already filled, and a
        // form that came back after a failure still holds the earlier text. Typing alone would mix
        // old and new values.
        dialog->nameField()->clear();
        dialog->homeField()->clear();
        dialog->streamField()->clear();
        DialogTestKit::type(dialog->nameField(), name);
        DialogTestKit::type(dialog->homeField(), home);
        DialogTestKit::type(dialog->streamField(), stream);
        // findText gives -1 for a text that is not in the box, and that would clear the selection,
        // so callers must name a genre that is offered.
        if (!genre.isEmpty())
            dialog->genreBox()->setCurrentIndex(dialog->genreBox()->findText(genre));
    }

private Q_SLOTS:
    // Prepares what stays the same for the whole run: the server routes and the format and genre
    // tables. A failed check in here makes Qt Test skip the test slots, so they never run against
    // half-made audio.
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        streams = std::make_unique<StreamServer>(600000);
        const EncodedAudio mp3 = AudioFixtures::encodeMp3(2.0);
        const EncodedAudio aac = AudioFixtures::encodeAdts(2.0);
        QVERIFY(mp3.ok && aac.ok);
        streams->setRoute("/live.mp3", StreamServer::Response::audio(mp3.bytes));
        streams->setRoute("/live.aac", StreamServer::Response::audio(aac.bytes, "audio/aac"));
        streams->setRoute("/page.html",
            StreamServer::Response::page(200, "<html><body>Willkommen</body></html>"));
        // This route begins like a good stream but is told to stall from the start. Its 6000 is
        // longer than the limit of 2500 that deadStreamStoresNothing sets, so there the dialog's
        // limit ends the test and not the server.
        StreamServer::Response stall = StreamServer::Response::audio(mp3.bytes);
        stall.stallAfter = 0;
        stall.maxMs = 6000;
        streams->setRoute("/stall.mp3", stall);
        StreamServer::Response live = StreamServer::Response::audio(mp3.bytes);
        live.endless = true;
        live.bytesPerSecond = 32000; // twice the pace of its 128 kbit/s
        live.maxMs = 30000;
        streams->setRoute("/endless.mp3", live);
        // These ids come back in the expected rows: a stream tested as MP3 must be stored with
        // format_id 3, one tested as AAC with 7. The user never enters a format.
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into define_streamformat (id, name) values (3, 'MP3'), (7, 'AAC')"));
        // The doubled quotes are SQL escapes, so the first name is Rock'n'Roll. The ids
        // deliberately differ from alphabetical order, which shows in genreBoxOffersMainGenres
        // whether the box sorts by name.
        ServiceTestEnvironment::exec(QStringLiteral(
            "insert into define_genre (id, name) values (1, 'Rock''n''Roll'), (2, 'Jazz'), "
            "(3, 'Pop'), (4, 'Synthpop')"));
        // Pop has a sub-genre, so it is not offered.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into relation_genre_genre (id, main_id) values (4, 3)"));
    }
    // Releases in the reverse order of creation, so the server goes while the kit still stands.
    void cleanupTestCase()
    {
        streams.reset();
        kit.reset();
    }
    // Runs before each test and each data row. It undoes what single tests change: the shorter
    // limit, the trigger of failedSaveBringsTheFormBack and the stored stations.
    void init()
    {
        // Stays below the 15000 that the tests give waitForPopup, so a stream test that runs out
        // of time still reports before the waiting test gives up.
        StreamTest::setLimit(8000);
        ServiceTestEnvironment::exec(QStringLiteral("drop trigger if exists refuse"));
        ServiceTestEnvironment::exec(QStringLiteral("delete from rdb_user_stations"));
    }
    // Also runs after a test that failed and returned early, so a popup left open there cannot be
    // found by the next test's search.
    void cleanup() { DialogTestKit::closeAllPopups(); }

    void genreBoxOffersMainGenres()
    {
        QPointer<NewStation> dialog = openDialog();
        QStringList entries;
        for (int i = 0; i < dialog->genreBox()->count(); ++i)
            entries << dialog->genreBox()->itemText(i);
        // The prompt comes first, then the genres by name: ids 2, 1 and 4. The text of the box is
        // compared whole, so an extra or missing entry fails too.
        QCOMPARE(entries, QStringList({"TEXT_POPUP_CHOOSE", "Jazz", "Rock'n'Roll", "Synthpop"}));
        QCOMPARE(dialog->getHeaderText(), QStringLiteral("TEXT_POPUP_ADDOWN_TITEL"));
        QCOMPARE(dialog->getFootText(), QStringLiteral("TEXT_POPUP_ADD"));
        QVERIFY(dialog->nameField()->hasFocus());
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // With the German texts, "Name des Senders" and "Stream-Adresse" are longer than their
    // column and wrap: every label gets the height its lines need, none is cut off.
    void germanLabelsShowWhole()
    {
        // A local object, so it ends with this slot. Later tests look for popups by their
        // untranslated TEXT_ titles and would not find them if the German catalogue outlived this
        // test.
        QObject owner;
        QVERIFY(CatalogueTranslator::installCatalogue(
            QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"), &owner));
        QPointer<NewStation> dialog = openDialog();
        // Lets the event loop lay out the labels; the widths and heights read below mean nothing
        // before that.
        QTest::qWait(50);
        bool anyWrapped = false;
        for (Label *label : {dialog->nameLabel(), dialog->homeLabel(), dialog->streamLabel()}) {
            // A text that still begins with TEXT_ was not translated, and measuring it would say
            // nothing about the German one.
            QVERIFY(!label->text().startsWith(QLatin1String("TEXT_")));
            // heightForWidth gives the height the text needs when wrapped at the label's present
            // width. A label whose font is 20 px high and whose text takes two lines needs about
            // 40 px, so a height of 20 would fail here.
            const int needed = label->heightForWidth(label->width());
            anyWrapped = anyWrapped || needed > QFontMetrics(label->font()).height();
            QVERIFY2(label->height() >= needed,
                qPrintable(QStringLiteral("%1: %2 px of %3")
                               .arg(label->text())
                               .arg(label->height())
                               .arg(needed)));
        }
        // Without a wrapped label the loop would pass even if wrapping were broken, so at least
        // one must need more than a single line.
        QVERIFY(anyWrapped);
        grabWidget(dialog);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // Each row gives the input and the stored result. The names and addresses are chosen to show
    // what is kept as typed and what is completed.
    void provenStreamIsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("upperScheme");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("storedHome");
        QTest::addColumn<int>("genreId");
        QTest::addColumn<int>("formatId");
        QTest::newRow("mp3") << QStringLiteral("Mein \"%1\" Radio") << QStringLiteral("www.x.de")
                             << QStringLiteral("/live.mp3") << false
                             << QStringLiteral("Rock'n'Roll") << QStringLiteral("http://www.x.de")
                             << 1 << 3;
        // No genre is picked, so the box stays at its prompt and genre 0 is stored. A homepage
        // that already has a scheme is kept as it is.
        QTest::newRow("aac, https home, prompt genre")
            << QStringLiteral("AAC") << QStringLiteral("https://radio.example/") << "/live.aac"
            << false << QString() << QStringLiteral("https://radio.example/") << 0 << 7;
        // The address is accepted with its scheme in capitals and stored just as it was typed,
        // because the expected row is built from the same string.
        QTest::newRow("scheme in capitals, no home")
            << QStringLiteral("Laut") << QString() << "/live.mp3" << true << QStringLiteral("Jazz")
            << QString() << 2 << 3;
    }
    // Follows a successful save to its end: the wait popup right after the click, then the success
    // popup, the form gone, one signal and one row.
    void provenStreamIsStored()
    {
        QFETCH(QString, name);
        QFETCH(QString, home);
        QFETCH(QString, path);
        QFETCH(bool, upperScheme);
        QFETCH(QString, genre);
        QFETCH(QString, storedHome);
        QFETCH(int, genreId);
        QFETCH(int, formatId);
        QString stream = address(path.toLatin1().constData());
        if (upperScheme)
            stream.replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
        QPointer<NewStation> dialog = openDialog();
        // The spy must be connected before the click, since signals sent earlier are not recorded.
        QSignalSpy changed(dialog.data(), &NewStation::stationChanged);
        fill(dialog, name, home, stream, genre);
        DialogTestKit::clickFooter(dialog);
        QVERIFY(dialog->waitPopup());
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_ADDOWN_OK_TITEL"), 15000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(changed.size(), 1);
        const QStringList rows = stations();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().section(QLatin1Char('|'), 1),
            QStringList(
                {name, storedHome, QString::number(genreId), QString::number(formatId), stream})
                .join(QLatin1Char('|')));
    }

    // Three ways to fail: the server has no such route, the answer is a page instead of audio, or
    // the audio does not arrive in time.
    void deadStreamStoresNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << QStringLiteral("/missing.mp3");
        QTest::newRow("html page") << QStringLiteral("/page.html");
        QTest::newRow("stall") << QStringLiteral("/stall.mp3");
    }
    void deadStreamStoresNothing()
    {
        QFETCH(QString, path);
        // Keeps the stalled row short. init() sets the longer limit again for the next row.
        StreamTest::setLimit(2500);
        QPointer<NewStation> dialog = openDialog();
        fill(dialog, QStringLiteral("Tot"), QString(), address(path.toLatin1().constData()));
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *failure = DialogTestKit::waitForPopup(
            QStringLiteral("TEXT_POPUP_ADDOWN_STREAM_FAIL_TITEL"), 15000);
        QVERIFY(failure);
        // By the time the failure is shown, the test must be over and its wait popup gone, or the
        // user would face two popups at once.
        QVERIFY(!dialog->isTesting());
        QVERIFY(!dialog->waitPopup());
        QVERIFY(stations().isEmpty());
        QCOMPARE(failure->answers().size(), 1);
        QTest::mouseClick(failure->answers().first(), Qt::LeftButton);
        // Gives the form time to close if it were going to. Only after that does its being visible
        // prove that it came back with the text still in it.
        QTest::qWait(700);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Tot"));
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
    }

    // The homepage may be empty, but name and stream may not. Focus goes to the first wrong row
    // from the top: with "nh" marked it is the name.
    void wrongInputIsMarked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("marked"); // rows marked: n(ame), h(ome), s(tream)
        QTest::addColumn<QString>("focus");
        QTest::newRow("all empty")
            << QString() << QString() << QString() << QStringLiteral("ns") << QStringLiteral("n");
        QTest::newRow("stream empty") << QStringLiteral("A") << QString() << QString()
                                      << QStringLiteral("s") << QStringLiteral("s");
        QTest::newRow("ftp stream") << QStringLiteral("A") << QString() << QStringLiteral("ftp://x")
                                    << QStringLiteral("s") << QStringLiteral("s");
        QTest::newRow("file stream")
            << QStringLiteral("A") << QString() << QStringLiteral("file:///etc/passwd")
            << QStringLiteral("s") << QStringLiteral("s");
        QTest::newRow("script stream")
            << QStringLiteral("A") << QString() << QStringLiteral("javascript:x")
            << QStringLiteral("s") << QStringLiteral("s");
        QTest::newRow("script home")
            << QStringLiteral("A") << QStringLiteral("javascript:x") << QStringLiteral("http://x/")
            << QStringLiteral("h") << QStringLiteral("h");
        QTest::newRow("ftp home, no name")
            << QString() << QStringLiteral("ftp://x") << QStringLiteral("http://x/")
            << QStringLiteral("nh") << QStringLiteral("n");
    }
    void wrongInputIsMarked()
    {
        QFETCH(QString, name);
        QFETCH(QString, home);
        QFETCH(QString, stream);
        QFETCH(QString, marked);
        QFETCH(QString, focus);
        QPointer<NewStation> dialog = openDialog();
        fill(dialog, name, home, stream);
        DialogTestKit::clickFooter(dialog);
        QTest::qWait(100);
        // Ties each letter of the data rows to the label and field it stands for, so one loop can
        // check the three rows of the form.
        const QList<QPair<QChar, QPair<Label *, LineEdit *>>> rows {
            {QLatin1Char('n'), {dialog->nameLabel(), dialog->nameField()}},
            {QLatin1Char('h'), {dialog->homeLabel(), dialog->homeField()}},
            {QLatin1Char('s'), {dialog->streamLabel(), dialog->streamField()}}};
        for (const auto &row : rows) {
            // Unmarked rows are checked as well as marked ones. For "nh" the name and home rows
            // must be marked and the stream row must not.
            const bool expected = marked.contains(row.first);
            QCOMPARE(DialogTestKit::labelMarked(row.second.first), expected);
            QCOMPARE(DialogTestKit::fieldMarked(row.second.second), expected);
            if (focus == QString(row.first)) {
                QVERIFY(row.second.second->hasFocus());
                // The wrong text is selected whole, so typing replaces it. For an empty field both
                // sides are empty and the check holds as well.
                QCOMPARE(row.second.second->selectedText(), row.second.second->text());
            }
        }
        // Wrong input is turned away before the stream test: no wait popup and no running test.
        QVERIFY(!dialog->waitPopup());
        QVERIFY(!dialog->isTesting());
        grabWidget(dialog);
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
        QVERIFY(stations().isEmpty());
    }

    // Edits one station twice, first with an address that fails and then with one that works, and
    // compares the table row with the cached object after each attempt.
    void editingChangesTheCacheOnlyAfterSaving()
    {
        // The row has genre 3, Pop, which genreBoxOffersMainGenres shows to be absent from the
        // box.
        ServiceTestEnvironment::exec(QStringLiteral("insert into rdb_user_stations (id, name, "
                                                    "homepage, genre_id, format_id, stream_url) "
                                                    "values (3, 'Alt', 'http://alt.de', 3, 3, '") +
            address("/live.mp3") + QStringLiteral("')"));
        // The channel number is 1000000 plus the row id, so row 3 is channel 1000003. The pointer
        // is kept to see later whether the same object was changed.
        auto *cached =
            dynamic_cast<cUserDefinedStation *>(Database::instance()->GetChannel(1000003));
        QVERIFY(cached);
        const QStringList before = stations();

        // A dead address while editing: neither the cache nor the row changes.
        StreamTest::setLimit(2500);
        QPointer<NewStation> dialog = openDialog(3);
        QCOMPARE(dialog->getHeaderText(), QStringLiteral("TEXT_POPUP_ADDOWN_TITEL_EDIT"));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Alt"));
        QCOMPARE(dialog->homeField()->text(), QStringLiteral("http://alt.de"));
        // Its genre has a main genre of its own, so none is chosen.
        QCOMPARE(dialog->genreBox()->currentIndex(), -1);
        fill(dialog, QStringLiteral("Neu"), QStringLiteral("neu.de"), address("/missing.mp3"));
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *failure = DialogTestKit::waitForPopup(
            QStringLiteral("TEXT_POPUP_ADDOWN_STREAM_FAIL_TITEL"), 15000);
        QVERIFY(failure);
        QCOMPARE(stations(), before);
        QCOMPARE(cached->GetSenderName(), QStringLiteral("Alt"));
        QCOMPARE(cached->stream_url, address("/live.mp3"));
        QCOMPARE(cached->GetStreams().first()->url, address("/live.mp3"));

        // A working one: row and cache take the new values.
        QTest::mouseClick(failure->answers().first(), Qt::LeftButton);
        // Created after the failed attempt, so the count of 1 below belongs to the successful save
        // alone.
        QSignalSpy changed(dialog.data(), &NewStation::stationChanged);
        fill(dialog, QStringLiteral("Neu"), QStringLiteral("neu.de"), address("/live.aac"));
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_ADDOWN_OK_TITEL"), 15000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(changed.size(), 1);
        // Genre 3 becomes 0 because nothing was chosen in the box, and format 3 becomes 7 because
        // the new stream was tested as AAC.
        QCOMPARE(stations(),
            QStringList(QStringLiteral("3|Neu|http://neu.de|0|7|") + address("/live.aac")));
        // The store must still hand out the same object, updated in place, so that pointers held
        // elsewhere see the new values.
        QCOMPARE(Database::instance()->GetChannel(1000003), cached);
        QCOMPARE(cached->GetSenderName(), QStringLiteral("Neu"));
        QCOMPARE(cached->GetHomepage(), QStringLiteral("http://neu.de"));
        QCOMPARE(cached->format_id, 7);
        QCOMPARE(cached->GetStreams().first()->url, address("/live.aac"));
    }

    // Changes the address of a station while an engine plays it. The engine must keep the stream
    // it began with, and the next engine must get the new one.
    void editWhilePlayingLeavesTheEngineItsStream()
    {
        // Row 5: the store keeps the stations it handed out, so no other test's station 3.
        const QString before = address("/endless.mp3");
        const QString after = address("/live.aac");
        ServiceTestEnvironment::exec(QStringLiteral("insert into rdb_user_stations (id, name, "
                                                    "homepage, genre_id, format_id, stream_url) "
                                                    "values (5, 'Dauer', '', 0, 3, '") +
            before + QStringLiteral("')"));
        // init() does not empty this table, and the check below expects the one period played
        // here.
        ServiceTestEnvironment::exec(QStringLiteral("delete from listen_time"));
        auto *cached =
            dynamic_cast<cUserDefinedStation *>(Database::instance()->GetChannel(1000005));
        QVERIFY(cached);

        // An engine plays the station (its sound goes nowhere) while the address is edited.
        auto *engine = new TesterChannelPlayer();
        // Attached before the engine starts, so that early reports are not missed.
        EngineReports reports(engine);
        QVERIFY(startEngine(engine));
        engine->PlayChannel(cached);
        QVERIFY(reports.waitFor(10, 15000));
        QPointer<NewStation> dialog = openDialog(5);
        fill(dialog, QStringLiteral("Dauer"), QString(), after);
        DialogTestKit::clickFooter(dialog);
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_ADDOWN_OK_TITEL"), 15000));
        QVERIFY(DialogTestKit::waitGone(dialog));
        // Counted after the save, because the dialog's own test has already asked for this route.
        // Requests beyond this number come from later playing.
        const int tested = streams->requestCount("/live.aac");

        // The station's next play takes the new address at once; the engine plays on.
        const QList<cStream *> renewed = cached->GetStreams();
        QCOMPARE(renewed.size(), 1);
        QCOMPARE(renewed.first()->url, after);
        // The engine's stream still names the old address although the station already lists the
        // new one, so the two must not share one changed object.
        QCOMPARE(engine->m_stream->url, before);
        // Time for a stop or a reconnect to show up before the checks that neither happened.
        QTest::qWait(1200);
        QVERIFY(engine->isRunning());
        QVERIFY(!reports.statuses.contains(3) && !reports.statuses.contains(4));
        // One request in total means the engine held its connection through the edit. The same
        // count after the second engine shows that it never asked for the old address.
        QCOMPARE(streams->requestCount("/endless.mp3"), 1);

        // The period it played, written at its end, names the old address.
        QVERIFY(releaseAndWaitForEnd(engine));
        QCOMPARE(ServiceTestEnvironment::rows(QStringLiteral("select url from listen_time")),
            QStringList {before});

        // The next engine plays the new one.
        auto *next = new TesterChannelPlayer();
        EngineReports nextReports(next);
        QVERIFY(startEngine(next));
        next->PlayChannel(cached);
        QVERIFY(nextReports.waitFor(10, 15000));
        // (The short stream may have ended and been asked for again by then.)
        QVERIFY(streams->requestCount("/live.aac") > tested);
        QCOMPARE(streams->requestCount("/endless.mp3"), 1);
        QCOMPARE(next->m_stream->url, after);
        QVERIFY(releaseAndWaitForEnd(next));
    }

    // The address is good, so the stream test passes and the failure comes from the insert, which
    // the trigger aborts. The form must return with its text, and no success may be shown.
    void failedSaveBringsTheFormBack()
    {
        ServiceTestEnvironment::exec(
            QStringLiteral("create trigger refuse before insert on rdb_user_stations begin "
                           "select raise(abort, 'refused'); end"));
        QPointer<NewStation> dialog = openDialog();
        fill(dialog, QStringLiteral("A"), QString(), address("/live.mp3"));
        DialogTestKit::clickFooter(dialog);
        PlayerPopup *failure =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_GENERAL_FAIL_TITEL"), 15000);
        QVERIFY(failure);
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_ADDOWN_OK_TITEL")).isEmpty());
        QTest::mouseClick(failure->answers().first(), Qt::LeftButton);
        QTest::qWait(700);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("A"));
        dialog->onClose();
        QVERIFY(DialogTestKit::waitGone(dialog));
        QVERIFY(stations().isEmpty());
    }

    void escapeBeforeSavingStoresNothing()
    {
        // The server's counter runs on across tests, so the number before is remembered and
        // compared instead of expecting 0.
        const int tested = streams->requestCount("/live.mp3");
        QPointer<NewStation> dialog = openDialog();
        fill(dialog, QStringLiteral("A"), QString(), address("/live.mp3"));
        // The key goes to the title label and not to an input field, so the dialog must react to
        // Escape without a field's help.
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        QVERIFY(DialogTestKit::waitGone(dialog));
        QCOMPARE(streams->requestCount("/live.mp3"), tested);
        QVERIFY(stations().isEmpty());
    }

    // The stalled route keeps the stream test open long enough to cancel it midway.
    void escapeWhileTestingStoresNothing()
    {
        QPointer<NewStation> dialog = openDialog();
        fill(dialog, QStringLiteral("A"), QString(), address("/stall.mp3"));
        DialogTestKit::clickFooter(dialog);
        // Waits until the test is really running; an earlier Escape would repeat the case of
        // escapeBeforeSavingStoresNothing.
        QVERIFY(QTest::qWaitFor([&] { return dialog && dialog->isTesting(); }, 3000));
        QTest::keyClick(dialog->titleLabel(), Qt::Key_Escape);
        // Checked without a wait: Escape must end the test at once, even though the dialog itself
        // may take longer to go.
        QVERIFY(!dialog->isTesting());
        QVERIFY(DialogTestKit::waitGone(dialog));
        // Leaves time for a late result of the cancelled test, which must neither store a row nor
        // open a popup.
        QTest::qWait(300);
        QVERIFY(stations().isEmpty());
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_ADDOWN_OK_TITEL")).isEmpty());
        QVERIFY(DialogTestKit::popups(QStringLiteral("TEXT_POPUP_ADDOWN_WAIT_TITEL")).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file with its meta-object code
// has to be included below it, or the build fails at linking.
VELMORA_TEST_MAIN(StationDialogTest)
#include "tst_itemdialogs_station.moc"
