/*
 * Drives the real wizard with clicks and keys against a test store and a service double, then
 * reads the outcome from settings, table rows and the requests received. One kit serves the whole
 * run; init() brings its service, tables and settings back to a known state before every test
 * function, and cleanup() removes whatever window is left. In between, a test arranges old files,
 * rows or answers first and calls makeWizard() after that, because the wizard's pages depend on
 * what it finds when it is built. A finished wizard deletes itself, so tests hold it by a guarded
 * pointer and take null as the sign that it closed.
 */
#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/ConfigWizard.h"
#include "settings/FolderRow.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"

#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace velmora::test;

// A wizard whose imports are counted; the real import runs behind it.
class CountingWizard : public ConfigWizard
{
public:
    using ConfigWizard::ConfigWizard;
    int imports = 0;

protected:
    // The base class reaches this through its virtual call during the final save, so the count
    // covers imports the wizard starts itself.
    OldDataImport::Outcome doImport() override
    {
        // Counted before the real import runs, so a refused import counts as well.
        ++imports;
        return ConfigWizard::doImport();
    }
};

// The first-run wizard: its pages by edition, the address check, the final save (once, with the
// folder, the MP3 default, the import and the newsletter request), the close in every order of
// save and answer, and ErsterStart on every way out.
class TestConfigWizard : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;
    // Parent and owner of the wizard: resetting it also deletes a wizard that is still open.
    std::unique_ptr<QWidget> m_main;
    // A member, so the folder exists for every test function and a save that leaves the folder
    // field alone finds it writable.
    QTemporaryDir m_recordings;

    // Builds and shows a wizard over a new main window. The result turns null once the wizard is
    // deleted. A second call in the same test replaces the main window, which deletes the earlier
    // wizard with it.
    QPointer<CountingWizard> makeWizard(
        const QString &playerName = QStringLiteral("velmora-Player"))
    {
        // Set before the wizard is built: the player name decides whether it gets three pages or
        // two.
        m_kit->link->name = playerName;
        m_main = std::make_unique<QWidget>();
        m_main->resize(600, 500);
        m_main->show();
        if (!QTest::qWaitForWindowExposed(m_main.get()))
            qWarning("main window not exposed");
        auto *wizard = new CountingWizard(m_main.get());
        wizard->resize(380, 270);
        wizard->init();
        wizard->show();
        return wizard;
    }
    int newsletterRequests() const
    {
        return m_kit->service->service.requests(QStringLiteral("NewsletterAbo")).size();
    }
    // Format and format setting of the row with sendungen_id 0, joined by a bar, such as "1|4".
    // Without such a row the list is empty and value(0) gives an empty string.
    QString row0() const
    {
        return m_kit
            ->rows(QStringLiteral("select aufnahme_format, format_setting from "
                                  "pdb_recording_settings where sendungen_id=0"))
            .value(0);
    }
    // Lays down an old installation with one favourite and one user station. Call it before
    // makeWizard(), since the import part appears only if the old folder is there by then.
    static void writeOldFiles()
    {
        const QString folder = OldDataImport::getOldPath();
        QDir().mkpath(folder);
        QFile favourites(folder + QStringLiteral("radiofa.rdb"));
        QVERIFY(favourites.open(QIODevice::WriteOnly));
        // The length is given because the data holds zero bytes; as a plain C string it would end
        // after the first byte. The four bytes are 10 with the lowest byte first, the channel id
        // init() inserts.
        favourites.write(QByteArray("\x0a\x00\x00\x00", 4));
        favourites.close();
        QFile stations(folder + QStringLiteral("user_stations.rdb"));
        QVERIFY(stations.open(QIODevice::WriteOnly));
        stations.write("<N>Alt</N><UH></UH><K>1</K><US>http://alt.example/</US><F>1</F><UDSe>");
    }
    // Counts the visible popups in the whole application, not just below the wizard, because the
    // failure popup outlives the wizard.
    static int failurePopups()
    {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            n += qobject_cast<PlayerPopup *>(w) && w->isVisible() ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_kit = std::make_unique<SettingsTestKit>(true);
        m_kit->service->service.onRequest(QStringLiteral("NewsletterAbo"),
            ServiceAnswer::xml("<?xml version=\"1.0\"?><Response><Resp>1</Resp></Response>"));
    }
    void cleanupTestCase()
    {
        // The window goes before the kit, so no widget is left using the kit's store or service.
        m_main.reset();
        m_kit.reset();
    }
    void init()
    {
        m_kit->service->freshService();
        // Registered again after freshService(), so each test function starts with a prompt,
        // successful answer; rendezvous() sets a delayed one of its own.
        m_kit->service->service.onRequest(QStringLiteral("NewsletterAbo"),
            ServiceAnswer::xml("<?xml version=\"1.0\"?><Response><Resp>1</Resp></Response>"));
        // A folder left by an earlier test would give the next wizard an import part.
        QDir(OldDataImport::getOldPath()).removeRecursively();
        m_kit->exec(QStringLiteral("delete from pdb_recording_settings"));
        m_kit->exec(QStringLiteral("delete from rdb_favoriten"));
        m_kit->exec(QStringLiteral("delete from rdb_user_stations"));
        m_kit->exec(QStringLiteral("delete from rdb_channels"));
        m_kit->exec(QStringLiteral(
            "insert into rdb_channels (id, name, changetime) values (10, 'c', '20240101000000')"));
        m_kit->db()->SetDBSettings(QStringLiteral("AUFNAHME_ORDNER"), m_recordings.path(), false);
        m_kit->reset({}, {QStringLiteral("ErsterStart")});
    }
    void cleanup()
    {
        // Tests that never finish the wizard, or fail halfway, leave it open. Deleting it here
        // also takes it out of its parent's children, so the reset below does not delete it twice.
        if (ConfigWizard *open = ConfigWizard::instance())
            delete open;
        m_main.reset();
        SettingsPage::setFolderChooser({});
    }

    void pagesByEdition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("step");
        QTest::newRow("velmora-Player") << "velmora-Player" << 3 << "Schritt 1 von 3";
        QTest::newRow("other edition") << "Radio Orvik" << 2 << "Schritt 1 von 2";
    }
    void pagesByEdition()
    {
        QFETCH(QString, name);
        QFETCH(int, pages);
        QFETCH(QString, step);
        auto wizard = makeWizard(name);
        // max_page is static and set per wizard, so it is read only after makeWizard(); the two
        // rows expect 3 and then 2 from the same variable.
        QCOMPARE(ConfigWizard::max_page, pages);
        QCOMPARE(wizard->pages()->count(), pages);
        QCOMPARE(wizard->hasNewsletterPage(), pages == 3);
        QCOMPARE(wizard->stepLabel()->text(), step);
        // The step text follows the title directly, with no separator.
        QCOMPARE(wizard->titleLabel()->accessibleName(), wizard->titleLabel()->text() + step);
        QCOMPARE(ConfigWizard::instance(), wizard.data());
        QCOMPARE(wizard->parentWidget(), m_main.get());
        if (wizard->hasNewsletterPage()) {
            // The box's text starts beside the box, at the top of their row.
            CheckBox *box = wizard->newsletterBox();
            Label *text = nullptr;
            for (Label *label : box->parentWidget()->findChildren<Label *>()) {
                // The text is a label of its own, recognised by handing its focus to the box.
                if (label->focusProxy() == box)
                    text = label;
            }
            QVERIFY(text);
            QVERIFY(text->alignment() & Qt::AlignTop);
            QCOMPARE(text->y(), box->y());
        }
        grabWidget(wizard);
    }

    void addressCheck_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("mail");
        // The page expected after one click on forward: 0 when the address is refused, 1 when it
        // is accepted. The rows show that an @ is enough, with nothing required around it.
        QTest::addColumn<int>("page");
        QTest::newRow("empty") << true << "" << 0;
        QTest::newRow("no @") << true << "anna.example" << 0;
        QTest::newRow("just @") << true << "@" << 1;
        QTest::newRow("address") << true << "a@b" << 1;
        QTest::newRow("unticked empty") << false << "" << 1;
    }
    // The address is checked only while the box is ticked; a refused one keeps the page with the
    // error look.
    void addressCheck()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, mail);
        QFETCH(int, page);
        auto wizard = makeWizard();
        wizard->newsletterBox()->setChecked(ticked);
        QTest::keyClicks(wizard->mailEdit(), mail);
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), page);
        if (page == 0)
            QVERIFY(
                wizard->mailEdit()->accessibleName().endsWith(QStringLiteral(" Bitte eingeben")));
    }

    // Back on the first page changes only the labels; the last page's forward control reads
    // SAVE, and back turns it into FORWARD again.
    void backAndForwardTexts()
    {
        auto wizard = makeWizard(QStringLiteral("Radio Orvik"));
        QTest::mouseClick(wizard->backLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), 0);
        QVERIFY(wizard->backLabel()->isChecked());
        QCOMPARE(wizard->forwardLabel()->text(), QStringLiteral("TEXT_SETTINGS_FIRST_FORWARD"));
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), 1);
        QCOMPARE(wizard->forwardLabel()->text(), QStringLiteral("TEXT_SETTINGS_FIRST_SAVE"));
        QCOMPARE(wizard->stepLabel()->text(), QStringLiteral("Schritt 2 von 2"));
        QTest::mouseClick(wizard->backLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), 0);
        QCOMPARE(wizard->forwardLabel()->text(), QStringLiteral("TEXT_SETTINGS_FIRST_FORWARD"));
    }

    // Return on the forward link leaves the focus on the new page, never on the close button:
    // a second Return goes on with the page instead of ending the first run unsaved.
    void returnKeepsToThePages()
    {
        auto wizard = makeWizard();
        // Without an active window QApplication::focusWidget() is null and the focus checks below
        // could not work.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Round 1 goes from page 0 to 1 and presses Return a second time there, which must change
        // nothing. Round 2 reaches page 2 and stops before a second Return, which would start the
        // save. The newsletter box starts unticked, so the empty address does not hold page 0.
        for (int page = 1; page <= 2; ++page) {
            wizard->forwardLabel()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(wizard->forwardLabel(), Qt::Key_Return);
            QCOMPARE(wizard->currentPage(), page);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY(focus != wizard->closeButton());
            // The last page holds text only: the focus stays on the link that saves.
            if (page == 2) {
                QCOMPARE(focus, wizard->forwardLabel());
                break;
            }
            QVERIFY(wizard->pages()->currentWidget()->isAncestorOf(focus));
            QTest::keyClick(focus, Qt::Key_Return);
            QVERIFY(!wizard.isNull());
            QCOMPARE(wizard->currentPage(), page);
        }
        // The second Return on page 1 must not have toggled the MP3 box either, and the empty
        // ErsterStart below shows that the first run has not ended.
        QVERIFY(wizard->mp3Box()->isChecked());
        QCOMPARE(m_kit->enciphered(QStringLiteral("ErsterStart")), QString());
    }

    // The close button on the first page stores ErsterStart (enciphered) and nothing else.
    void closeOnFirstPage()
    {
        auto wizard = makeWizard();
        // Drops what was written while the wizard was built, so the count of 1 below belongs to
        // the close alone.
        m_kit->forgetWrites();
        QTest::mouseClick(wizard->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(wizard.isNull());
        QCOMPARE(m_kit->enciphered(QStringLiteral("ErsterStart")), QStringLiteral("nein"));
        QCOMPARE(m_kit->writes(), 1);
        QCOMPARE(row0(), QString());
        QCOMPARE(newsletterRequests(), 0);
        QVERIFY(!ConfigWizard::instance());
    }

    void oldFolderShowsImport_data()
    {
        QTest::addColumn<bool>("oldFolder");
        // Vertical position of the recording title within its parent: the import part above it
        // pushes it down by 42 pixels, from 11 to 53.
        QTest::addColumn<int>("titleY");
        QTest::newRow("old folder") << true << 53;
        QTest::newRow("no old folder") << false << 11;
    }
    void oldFolderShowsImport()
    {
        QFETCH(bool, oldFolder);
        QFETCH(int, titleY);
        if (oldFolder)
            writeOldFiles();
        // This edition offers no import even when the old folder exists, so the check holds for
        // both rows.
        auto wizard = makeWizard(QStringLiteral("Radio Orvik"));
        QVERIFY(!wizard->hasImportPart());
        wizard->close();
        auto edition = makeWizard();
        QCOMPARE(edition->hasImportPart(), oldFolder);
        QCOMPARE(edition->recordingTitle()->y(), titleY);
        // isHidden() instead of isVisible(): the box is on the second page, which is not showing
        // yet, so isVisible() would be false in both cases.
        QCOMPARE(!edition->importBox()->isHidden(), oldFolder);
    }

    // Unticked newsletter and MP3: nothing is sent, row 0 stays as it was, the folder is stored,
    // the window closes at once.
    void saveWithoutNewsletterOrMp3()
    {
        // The values 1 and 4 differ from the "0|0" that the MP3 default stores, so an overwritten
        // row would show.
        m_kit->exec(
            QStringLiteral("insert into pdb_recording_settings (sendungen_id, runterfahren, "
                           "anfang_verlaengern, ende_verlaengern, aufnahme_format, "
                           "format_setting, schneiden) values (0, 0, 0, 0, 1, 4, 0)"));
        auto wizard = makeWizard();
        wizard->newsletterBox()->setChecked(false);
        wizard->mp3Box()->setChecked(false);
        // Three clicks: page 0 to 1, page 1 to 2, then the save on the last page.
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QTRY_VERIFY(wizard.isNull());
        QCOMPARE(row0(), QStringLiteral("1|4"));
        // In the form the folder helper gives it.
        QCOMPARE(m_kit->plain(QStringLiteral("AUFNAHME_ORDNER")),
            m_recordings.path() + QLatin1Char('/'));
        QCOMPARE(m_kit->enciphered(QStringLiteral("ErsterStart")), QStringLiteral("nein"));
        // An absent request cannot be polled for, so a stray one gets time to arrive before the
        // count.
        QTest::qWait(200);
        QCOMPARE(newsletterRequests(), 0);
    }

    void rendezvous_data()
    {
        // With 0 the answer is sent at once; with 600 the local part of the save is long finished
        // and the window has only the answer left to wait for.
        QTest::addColumn<int>("delayMs");
        QTest::newRow("quick answer") << 0;
        QTest::newRow("late answer") << 600;
    }
    // A double click on SAVE: one import, one request, one close; the window waits for the
    // answer, and closes once it came.
    void rendezvous()
    {
        QFETCH(int, delayMs);
        m_kit->service->service.onRequest(QStringLiteral("NewsletterAbo"),
            ServiceAnswer::xml("<?xml version=\"1.0\"?><Response><Resp>1</Resp></Response>")
                .delayed(delayMs));
        writeOldFiles();
        auto wizard = makeWizard();
        // The user asks for the newsletter: the box starts empty.
        wizard->newsletterBox()->setChecked(true);
        QTest::keyClicks(wizard->mailEdit(), QStringLiteral("anna@example.org"));
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QVERIFY(wizard->hasImportPart());
        wizard->importBox()->setChecked(true);
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), 2);
        // From here on only the save writes, so ErsterStart must be counted exactly once.
        m_kit->forgetWrites();
        // Called directly and twice, with no events processed in between: the answer cannot arrive
        // between the calls, so the wizard must still be there, and the second call must find the
        // save already started.
        wizard->slotNext();
        QVERIFY(wizard);
        wizard->slotNext();
        QVERIFY(wizard->finalSaveStarted());
        QCOMPARE(wizard->imports, 1);
        QVERIFY(wizard);
        // Kept in a pointer of its own because the wizard, which hands it out, is gone by the time
        // the request is checked.
        QPointer<QObject> request = wizard->newsletterRequest();
        QVERIFY(request);
        QTRY_VERIFY_WITH_TIMEOUT(wizard.isNull(), 10000);
        // The request is freed once it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(request.isNull(), 5000);
        QCOMPARE(newsletterRequests(), 1);
        QVERIFY(m_kit->service->service.requests(QStringLiteral("NewsletterAbo"))
                    .first()
                    .document.contains("anna@example.org"));
        QCOMPARE(m_kit->writes(QStringLiteral("ErsterStart")), 1);
        // "Alt" and 10 are the station and the favourite from writeOldFiles(), so both old files
        // were taken over.
        QCOMPARE(m_kit->rows(QStringLiteral("select name from rdb_user_stations")),
            QStringList({"Alt"}));
        QCOMPARE(m_kit->rows(QStringLiteral("select id from rdb_favoriten")), QStringList({"10"}));
        QCOMPARE(row0(), QStringLiteral("0|0"));
    }

    // A refused import shows the failure over the main window; the rest of the save still runs.
    void refusedImportShowsFailure()
    {
        writeOldFiles();
        QFile broken(OldDataImport::getOldPath() + QStringLiteral("radiofa.rdb"));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Seven bytes do not divide into the four-byte entries that writeOldFiles() uses: one
        // entry and three bytes over.
        broken.write("1234567");
        broken.close();
        auto wizard = makeWizard();
        // Without a newsletter request the close does not wait for an answer.
        wizard->newsletterBox()->setChecked(false);
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        wizard->importBox()->setChecked(true);
        // Compared as a difference, so a popup already on screen does not upset the check.
        const int before = failurePopups();
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QTRY_VERIFY(wizard.isNull());
        QCOMPARE(failurePopups(), before + 1);
        // The stations file was intact, yet nothing of it may be stored: a refused favourites file
        // stops the whole import.
        QCOMPARE(m_kit->rows(QStringLiteral("select count(*) from rdb_user_stations")),
            QStringList({"0"}));
        QCOMPARE(row0(), QStringLiteral("0|0"));
        QCOMPARE(m_kit->enciphered(QStringLiteral("ErsterStart")), QStringLiteral("nein"));
    }

    // An unwritable recordings folder keeps the wizard on the step-2 page with the error look.
    void unwritableFolderStays()
    {
        QTemporaryDir dir;
        // A plain file in the middle of the path makes the folder impossible to create for any
        // user, even root, which missing write permission would not.
        QFile file(dir.path() + QStringLiteral("/plain"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The two-page edition starts on the folder page, so the first click on forward already
        // checks the folder.
        auto wizard = makeWizard(QStringLiteral("Radio Orvik"));
        LineEdit *edit = wizard->folderRow()->edit();
        edit->setText(dir.path() + QStringLiteral("/plain/sub"));
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), 0);
        QVERIFY(wizard->folderRow()->errorLine()->isVisibleTo(wizard));
        // The same wizard must accept a good folder afterwards: a refusal does not block later
        // attempts.
        edit->setText(dir.path());
        QTest::mouseClick(wizard->forwardLabel(), Qt::LeftButton);
        QCOMPARE(wizard->currentPage(), 1);
    }
};

// The test class is declared in a source file, so the moc file generated for it has to be included
// after it, or its meta-object is missing at link time.
VELMORA_TEST_MAIN(TestConfigWizard)
#include "tst_wizard.moc"
