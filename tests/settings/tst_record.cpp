/*
 * Changes one settings page much as a user would, then reads back the table row with id 0 and two
 * settings keys. Loading is not passive here: the first load fills in the row, the quota and the
 * default folder, so a test that counts writes loads first and calls forgetWrites before it acts.
 * Tests that click or type in the folder row switch the page to its second step beforehand. Host
 * and page live for one test, the kit for the whole run.
 */
#include "SettingsTestKit.h"
#include "TestMain.h"

#include "core/PlayerHelpers.h"
#include "settings/FolderRow.h"
#include "settings/SettingsRecord.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace velmora::test;

// The recording settings page: row 0 of the recording options, the quota and the recordings
// folder, as a load shows them and as a change stores them.
class TestSettingsRecord : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;
    std::unique_ptr<QWidget> m_host;

    SettingsRecord *makePage() { return showPage<SettingsRecord>(m_host); }

    // Row 0 as "start|end|split|format|quality|shutdown", or "" when there is none.
    QString row0() const
    {
        // The column order here is that of the expected texts, not that of the insert statements
        // further down. value(0) gives an empty string for an empty result instead of failing on a
        // missing index.
        const QStringList rows = sqlRows(m_kit->db()->connection(),
            QStringLiteral("select anfang_verlaengern, ende_verlaengern, schneiden, "
                           "aufnahme_format, format_setting, runterfahren from "
                           "pdb_recording_settings where sendungen_id=0"));
        return rows.value(0);
    }

private Q_SLOTS:
    void initTestCase() { m_kit = std::make_unique<SettingsTestKit>(); }
    void cleanupTestCase()
    {
        m_host.reset();
        m_kit.reset();
    }
    void init()
    {
        // The kit's reset is given settings keys only, so the table is emptied separately. Tests
        // that insert their own row 0 rely on none being left over.
        m_kit->store->exec(QStringLiteral("delete from pdb_recording_settings"));
        m_kit->reset({QStringLiteral("AUFNAHME_ORDNER")}, {QStringLiteral("MaxFileSystemSpace")});
    }
    void cleanup()
    {
        m_host.reset();
        SettingsPage::setFolderChooser({});
    }

    // A fresh store: the first show stores the quota index 0, row 0 of zeros and the default
    // recordings folder, which now exists.
    void freshStoreFirstShow()
    {
        auto *page = makePage();
        page->loadSettings();
        QCOMPARE(page->quotaCombo()->currentIndex(), 0);
        QCOMPARE(m_kit->enciphered(QStringLiteral("MaxFileSystemSpace")), QStringLiteral("0"));
        QCOMPARE(row0(), QStringLiteral("0|0|0|0|0|0"));
        const QString folder = m_kit->plain(QStringLiteral("AUFNAHME_ORDNER"));
        QCOMPARE(folder, PlayerHelpers::defaultFolder(2));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(page->folderRow()->edit()->text(), folder);
        grabWidget(page);
    }

    void comboStoresColumn_data()
    {
        // combo is an index into the combos list of comboStoresColumn, index the entry chosen
        // there. Combo 2 with entry 6 gives 0|0|6|0|0|1: the third column changes, and the closing
        // 1 is the seeded shut-down value. Combo 5 is the quota, which is a settings key and not
        // part of the row, so its 6 appears in the quota column.
        QTest::addColumn<int>("combo");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("quota");
        QTest::newRow("start -5") << 0 << 5 << "5|0|0|0|0|1"
                                  << "0";
        QTest::newRow("end +10") << 1 << 6 << "0|6|0|0|0|1"
                                 << "0";
        QTest::newRow("split 700 MB") << 2 << 6 << "0|0|6|0|0|1"
                                      << "0";
        QTest::newRow("WAV") << 3 << 1 << "0|0|0|1|0|1"
                             << "0";
        QTest::newRow("quality 2 VBR") << 4 << 3 << "0|0|0|0|3|1"
                                       << "0";
        QTest::newRow("quota 80 GB") << 5 << 6 << "0|0|0|0|0|1"
                                     << "6";
    }
    // Shown twice, then one combo changed: row 0 (its shut-down column untouched), the quota
    // and the folder are written once for that change.
    void comboStoresColumn()
    {
        QFETCH(int, combo);
        QFETCH(int, index);
        QFETCH(QString, row);
        QFETCH(QString, quota);
        // Shut-down starts at 1 although none of the combos below changes it; a save that rebuilt
        // the row from zeros would turn it into 0 and be noticed.
        m_kit->store->exec(QStringLiteral("insert into pdb_recording_settings (sendungen_id, "
                                          "runterfahren, anfang_verlaengern, ende_verlaengern, "
                                          "aufnahme_format, format_setting, schneiden) values "
                                          "(0, 1, 0, 0, 0, 0, 0)"));
        auto *page = makePage();
        page->loadSettings();
        page->loadSettings();
        m_kit->forgetWrites();
        const QList<ComboBox *> combos {page->startCombo(), page->endCombo(), page->splitCombo(),
            page->formatCombo(), page->qualityCombo(), page->quotaCombo()};
        combos.at(combo)->setCurrentIndex(index);
        QCOMPARE(row0(), row);
        QCOMPARE(m_kit->enciphered(QStringLiteral("MaxFileSystemSpace")), quota);
        QCOMPARE(m_kit->writes(QStringLiteral("MaxFileSystemSpace")), 1);
        QCOMPARE(m_kit->writes(QStringLiteral("AUFNAHME_ORDNER")), 1);
        // The total is made up of the quota and the folder; the change of row 0 goes into its own
        // table and isn't counted.
        QCOMPARE(m_kit->writes(), 2);
    }

    // A key press on a combo stores like a choice with the mouse.
    void keyOnCombo()
    {
        auto *page = makePage();
        page->loadSettings();
        // Down moves from entry 0 to entry 1. The end extension is the second column, so section 1
        // of 0|1|0|0|0|0 is compared.
        QTest::keyClick(page->endCombo(), Qt::Key_Down);
        QCOMPARE(row0().section(QLatin1Char('|'), 1, 1), QStringLiteral("1"));
        QCOMPARE(page->endCombo()->currentText(), QStringLiteral("+1 Min."));
    }

    void formatShowsQuality_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("qualityShown");
        QTest::addColumn<QString>("description");
        // With MP3, entries 0 and 3 have a text of their own, set after a blank, while entry 12
        // leaves only the blank. WAV hides the quality combo and drops the text, although the
        // stored quality 3 is one that has a text under MP3.
        QTest::newRow("MP3 q0") << 0 << 0 << true
                                << " TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_ANZEIGE";
        QTest::newRow("MP3 q3") << 0 << 3 << true
                                << " TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR_ANZEIGE";
        QTest::newRow("MP3 q12") << 0 << 12 << true << " ";
        QTest::newRow("WAV") << 1 << 3 << false << " ";
    }
    void formatShowsQuality()
    {
        QFETCH(int, format);
        QFETCH(int, quality);
        QFETCH(bool, qualityShown);
        QFETCH(QString, description);
        // The row has to be there before the load, which otherwise makes one of zeros. For WAV the
        // values become 0, 0, 0, 0, 1, 3, 0 in the order of the columns named here.
        m_kit->store->exec(QStringLiteral("insert into pdb_recording_settings (sendungen_id, "
                                          "runterfahren, anfang_verlaengern, ende_verlaengern, "
                                          "aufnahme_format, format_setting, schneiden) values "
                                          "(0, 0, 0, 0, %1, %2, 0)")
                               .arg(format)
                               .arg(quality));
        auto *page = makePage();
        page->loadSettings();
        QCOMPARE(page->qualityCombo()->isVisibleTo(page), qualityShown);
        QCOMPARE(page->qualityDescription()->text(), description);
    }

    // A row 0 written by someone else (the first-run wizard) shows on the next load.
    void rowChangedBehindThePage()
    {
        auto *page = makePage();
        page->loadSettings();
        page->formatCombo()->setCurrentIndex(1);
        // Goes past the page, whose combo still shows entry 1. The load must take the 0 from the
        // row, and the last check makes sure that it did not save the old 1 over it.
        m_kit->store->exec(QStringLiteral("update pdb_recording_settings set aufnahme_format=0 "
                                          "where sendungen_id=0"));
        page->loadSettings();
        QCOMPARE(page->formatCombo()->currentIndex(), 0);
        QCOMPARE(row0().section(QLatin1Char('|'), 3, 3), QStringLiteral("0"));
    }

    void quotaLoads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("written");
        // A load writes back what the combo ends up with. Text counts as 0; 9 has no entry, so
        // nothing is selected and the index -1 is stored.
        QTest::newRow("3") << "3" << 3 << "3";
        QTest::newRow("text") << "x" << 0 << "0";
        QTest::newRow("9") << "9" << -1 << "-1";
    }
    void quotaLoads()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, written);
        m_kit->db()->SetDBSettings(QStringLiteral("MaxFileSystemSpace"), stored, true);
        auto *page = makePage();
        page->loadSettings();
        QCOMPARE(page->quotaCombo()->currentIndex(), index);
        QCOMPARE(m_kit->enciphered(QStringLiteral("MaxFileSystemSpace")), written);
    }

    // The two steps: forward shows step 2 with its label, back step 1; both links always work.
    void steps()
    {
        // Supplies a text with both markers, so that the label can be checked for the current step
        // and the number of steps.
        ScopedTranslator translator(
            {{QStringLiteral("TEXT_SETTINGS_FIRST_STEP"), QStringLiteral("Schritt %1 von %2")}});
        auto *page = makePage();
        QCOMPARE(page->currentStep(), 1);
        QTest::mouseClick(page->forwardLink(), Qt::LeftButton);
        QCOMPARE(page->currentStep(), 2);
        QCOMPARE(page->stepLabel()->text(), QStringLiteral("Schritt 2 von 2"));
        QVERIFY(page->forwardLink()->isChecked());
        QVERIFY(!page->backLink()->isChecked());
        // A second forward click on the last step must stay at 2 and not run past the end.
        QTest::mouseClick(page->forwardLink(), Qt::LeftButton);
        QCOMPARE(page->currentStep(), 2);
        QTest::mouseClick(page->backLink(), Qt::LeftButton);
        QCOMPARE(page->currentStep(), 1);
        QCOMPARE(page->stepLabel()->text(), QStringLiteral("Schritt 1 von 2"));
        // The step stays across loads.
        page->slotNext();
        page->loadSettings();
        QCOMPARE(page->currentStep(), 2);
        grabWidget(page);
    }

    void folderChooser_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stored");
        QTest::newRow("writable") << "writable" << true;
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("below a regular file") << "belowfile" << false;
    }
    void folderChooser()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stored);
        QTemporaryDir dir;
        const QString answer = chooserAnswer(dir, kind);
        QString askedStart;
        SettingsPage::setFolderChooser(
            [&askedStart, answer](QWidget *, const QString &, const QString &start) {
                askedStart = start;
                return answer;
            });
        auto *page = makePage();
        page->loadSettings();
        const QString before = m_kit->plain(QStringLiteral("AUFNAHME_ORDNER"));
        // Still empty, as loading alone must not open the chooser.
        QCOMPARE(askedStart, QString());
        m_kit->forgetWrites();
        page->slotNext();
        QTest::mouseClick(page->folderRow()->browseButton(), Qt::LeftButton);
        QCOMPARE(askedStart, before);
        QCOMPARE(m_kit->plain(QStringLiteral("AUFNAHME_ORDNER")), stored ? answer : before);
        QCOMPARE(m_kit->writes() > 0, stored);
        QCOMPARE(
            page->folderRow()->errorLine()->isVisibleTo(page), kind == QLatin1String("belowfile"));
        // A refused folder leaves the old one for the next save.
        page->quotaCombo()->setCurrentIndex(2);
        // The quota change above saves the folder too, so a refused path that the page had kept
        // would reach the store here.
        QCOMPARE(m_kit->plain(QStringLiteral("AUFNAHME_ORDNER")), stored ? answer : before);
    }

    // Typed text: only an absolute folder is taken ("~" is the home folder, blanks around it
    // go), and the store, the field and the check all see the same folder.
    void typedFolderIsStoredAsChecked_data()
    {
        // @ stands for the temporary folder in both columns. Dots are resolved, so @/x/../b is
        // stored as @/b; a closing separator is kept while the blanks around the text are cut.
        // ~nobody is not taken as a folder below our own home but refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // "" when refused
        QTest::newRow("blanks around") << "  @/a  "
                                       << "@/a";
        QTest::newRow("home") << "~/Aufnahmen-Test"
                              << "~/Aufnahmen-Test";
        QTest::newRow("dots") << "@/x/../b"
                              << "@/b";
        QTest::newRow("closing separator") << " ~/Aufnahmen-Test/ "
                                           << "~/Aufnahmen-Test/";
        QTest::newRow("relative") << "Aufnahmen-Relativ"
                                  << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("another user's home") << "~nobody/x"
                                             << "";
    }
    void typedFolderIsStoredAsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const auto resolve = [&dir](QString text) {
            text.replace(QLatin1Char('@'), dir.path());
            // Works out the home folder for the expected value: mid(1) drops the tilde, so
            // ~/Aufnahmen-Test becomes the home path plus /Aufnahmen-Test.
            if (text.startsWith(QLatin1Char('~')) && !text.startsWith(QLatin1String("~nobody")))
                text = QDir::homePath() + text.mid(1);
            return text;
        };
        auto *page = makePage();
        page->loadSettings();
        page->slotNext();
        const QString before = m_kit->plain(QStringLiteral("AUFNAHME_ORDNER"));
        LineEdit *edit = page->folderRow()->edit();
        edit->setFocus();
        edit->selectAll();
        // Only @ is filled in; tilde, dots and blanks are typed as they stand, because resolving
        // them is the page's part. The copy is needed as replace changes a string in place.
        QTest::keyClicks(edit, QString(typed).replace(QLatin1Char('@'), dir.path()));
        QTest::keyClick(edit, Qt::Key_Return);
        const QString folder = resolve(expected);
        QCOMPARE(
            m_kit->plain(QStringLiteral("AUFNAHME_ORDNER")), expected.isEmpty() ? before : folder);
        QCOMPARE(page->folderRow()->errorLine()->isVisibleTo(page), expected.isEmpty());
        if (!expected.isEmpty()) {
            QCOMPARE(edit->text(), folder);
            QVERIFY(QFileInfo(folder).isDir());
        }
        // Nothing was made relative to wherever the program runs.
        QVERIFY(!QFileInfo::exists(QStringLiteral("Aufnahmen-Relativ")));
        // Taken literally, ~nobody is a relative name like the other, so a folder made from it
        // would turn up in the working directory.
        QVERIFY(!QFileInfo::exists(QStringLiteral("~nobody")));
    }

    // The browse button sits inside the edit's right end after a resize.
    void browseButtonInsideEdit()
    {
        auto *page = makePage();
        page->slotNext();
        LineEdit *edit = page->folderRow()->edit();
        // Qt sends the resize event at once only to a visible widget, so the step with the field
        // is opened before this.
        edit->resize(150, edit->height());
        // The position is relative to the edit: a button 20 wide has to sit at 150 - 20 - 2 = 128,
        // which leaves 2 free at the right. The check on y asks for the same gap at the top.
        QCOMPARE(page->folderRow()->browseButton()->x(),
            150 - page->folderRow()->browseButton()->width() - 2);
        QCOMPARE(page->folderRow()->browseButton()->y(), 2);
    }
};

VELMORA_TEST_MAIN(TestSettingsRecord)
#include "tst_record.moc"
