/*
 * Drives three settings pages with simulated clicks and keystrokes and compares the widgets with
 * what reached the settings store or the disk. One kit with the store lives for the whole run,
 * while the host and its page are built inside a test and dropped after it. Where loading itself
 * stores something, a test loads first, calls forgetWrites and only then acts, so that just the
 * writes of that action are counted.
 */
#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/FolderRow.h"
#include "settings/SettingsChannel.h"
#include "settings/SettingsGeneral.h"
#include "settings/SettingsPodcasts.h"
#include "shell/Autostart.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/RadioButton.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora::test;

// The general, station and podcast pages: what a click stores, what a load shows, the login
// item in the test home's autostart folder, and the podcast folder that is only stored when it
// can be written to.
class TestSettingsPages : public QObject
{
    Q_OBJECT

private:
    // Reset before each test, not rebuilt. Declared ahead of m_host, so implicit destruction would
    // also take the widgets down before the store.
    std::unique_ptr<SettingsTestKit> m_kit;
    std::unique_ptr<QWidget> m_host;

    template<typename Page> Page *makePage() { return showPage<Page>(m_host); }

    // Handles both things that can stand at the path: autostartFailureShowsAtOnce leaves a regular
    // file there, which removeRecursively would not delete, other tests a directory or nothing. A
    // missing folder takes the else branch and nothing happens.
    static void clearAutostart()
    {
        const QString folder = Autostart::folder();
        QFileInfo info(folder);
        if (info.isFile())
            QFile::remove(folder);
        else
            QDir(folder).removeRecursively();
    }

private Q_SLOTS:
    void initTestCase() { m_kit = std::make_unique<SettingsTestKit>(); }
    void cleanupTestCase()
    {
        m_host.reset();
        m_kit.reset();
        clearAutostart();
    }
    void init()
    {
        clearAutostart();
        // The first list holds the keys read back with plain(), the second the one read with
        // enciphered(). A key used by a new test belongs in the matching list, or an earlier
        // test's value could remain.
        m_kit->reset(
            {QStringLiteral("CFG_General_Get_UpdateInfo"),
                QStringLiteral("CFG_Channel_Play_last_Channel"),
                QStringLiteral("CFG_Channel_Use_Big_Cache"),
                QStringLiteral("CFG_Channel_Use_HTTP_Stream"), QStringLiteral("PODCAST_ORDNER")},
            {QStringLiteral("PODCAST_SETTING")});
    }
    void cleanup()
    {
        m_host.reset();
        // The chooser is set on the class, not on a page, so it would survive into the next test
        // together with its reference to a local variable of the finished one.
        SettingsPage::setFolderChooser({});
    }

    // Ticking writes the login item into the test home's autostart folder, unticking removes
    // it; the update flag is stored plain with every change of either box.
    void autostartEntry()
    {
        auto *page = makePage<SettingsGeneral>();
        page->loadSettings();
        QVERIFY(!page->autostartBox()->isChecked());
        QTest::mouseClick(page->autostartBox(), Qt::LeftButton);
        QVERIFY(page->autostartBox()->isChecked());
        QVERIFY(Autostart::mac_is_autostart());
        QCOMPARE(QDir(Autostart::folder()).entryList(QDir::Files).size(), 1);
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_General_Get_UpdateInfo")), QStringLiteral("0"));

        // A click on the label flips the box as well.
        QTest::mouseClick(page->autostartLabel(), Qt::LeftButton);
        QVERIFY(!page->autostartBox()->isChecked());
        QVERIFY(!Autostart::mac_is_autostart());
        QCOMPARE(QDir(Autostart::folder()).entryList(QDir::Files).size(), 0);
        // One write for the tick and one for the untick; a third would mean that the first load
        // had saved something on its own.
        QCOMPARE(m_kit->writes(QStringLiteral("CFG_General_Get_UpdateInfo")), 2);
        page->loadSettings();
        QVERIFY(!page->autostartBox()->isChecked());
    }

    // A regular file where the autostart folder should be: the entry cannot be written and the
    // box shows that at once.
    void autostartFailureShowsAtOnce()
    {
        QDir().mkpath(QFileInfo(Autostart::folder()).path());
        QFile blocker(Autostart::folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto *page = makePage<SettingsGeneral>();
        page->loadSettings();
        QTest::mouseClick(page->autostartBox(), Qt::LeftButton);
        // The click ticks the box, so finding it clear right after, without another load, means
        // the page took the tick back.
        QVERIFY(!page->autostartBox()->isChecked());
        QVERIFY(QFileInfo(Autostart::folder()).isFile());
    }

    // The update box: stored plain, loaded back; loading twice writes nothing, the change once.
    void updateFlag()
    {
        auto *page = makePage<SettingsGeneral>();
        page->loadSettings();
        page->loadSettings();
        QCOMPARE(m_kit->writes(), 0);
        QTest::mouseClick(page->updateBox(), Qt::LeftButton);
        QCOMPARE(m_kit->plain(QStringLiteral("CFG_General_Get_UpdateInfo")), QStringLiteral("1"));
        QCOMPARE(m_kit->writes(), 1);
        {
            // Cleared with its signals held back, so the stored 1 stays and the load has to bring
            // the tick back. The inner scope ends the blocking before that load.
            const QSignalBlocker block(page->updateBox());
            page->updateBox()->setChecked(false);
        }
        page->loadSettings();
        QVERIFY(page->updateBox()->isChecked());
    }

    void stationFlags_data()
    {
        // box is an index into the boxes list of stationFlags, stored the three flags joined in
        // the order of its keys list. Index 1 ticks the big cache box, so the middle value becomes
        // 1: 0|1|0.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("stored");
        QTest::newRow("play last") << 0 << "1|0|0";
        QTest::newRow("big cache") << 1 << "0|1|0";
        QTest::newRow("http stream") << 2 << "0|0|1";
    }
    // One click stores all three flags plain, once each; loading twice before writes nothing.
    void stationFlags()
    {
        QFETCH(int, box);
        QFETCH(QString, stored);
        auto *page = makePage<SettingsChannel>();
        page->loadSettings();
        page->loadSettings();
        QCOMPARE(m_kit->writes(), 0);
        const QList<CheckBox *> boxes {
            page->playLastBox(), page->bigCacheBox(), page->httpStreamBox()};
        QTest::mouseClick(boxes.at(box), Qt::LeftButton);
        const QStringList keys {QStringLiteral("CFG_Channel_Play_last_Channel"),
            QStringLiteral("CFG_Channel_Use_Big_Cache"),
            QStringLiteral("CFG_Channel_Use_HTTP_Stream")};
        QStringList values;
        for (const QString &key : keys) {
            values << m_kit->plain(key);
            QCOMPARE(m_kit->writes(key), 1);
        }
        QCOMPARE(values.join(QLatin1Char('|')), stored);
        for (CheckBox *b : boxes) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
        page->loadSettings();
        QVERIFY(boxes.at(box)->isChecked());
    }

    void podcastChoiceLoads_data()
    {
        // 1 and 2 pick all and none; 0, a number too large and plain text end at newest. With -1
        // no button is checked, so no name is collected in the test.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("checked");
        QTest::newRow("missing") << ""
                                 << "newest";
        QTest::newRow("0") << "0"
                           << "newest";
        QTest::newRow("1") << "1"
                           << "all";
        QTest::newRow("2") << "2"
                           << "none";
        QTest::newRow("5") << "5"
                           << "newest";
        QTest::newRow("text") << "abc"
                              << "newest";
        QTest::newRow("-1") << "-1"
                            << "";
    }
    void podcastChoiceLoads()
    {
        QFETCH(QString, stored);
        QFETCH(QString, checked);
        m_kit->db()->SetDBSettings(QStringLiteral("PODCAST_SETTING"), stored, true);
        auto *page = makePage<SettingsPodcasts>();
        page->loadSettings();
        QString shown;
        if (page->newestButton()->isChecked())
            shown = QStringLiteral("newest");
        if (page->allButton()->isChecked())
            shown = QStringLiteral("all");
        if (page->noneButton()->isChecked())
            shown = QStringLiteral("none");
        QCOMPARE(shown, checked);
    }

    void podcastChoiceStores_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("writes");
        // Switching from one button to another saves twice (both toggle).
        QTest::newRow("all") << 1 << "1" << 2;
        QTest::newRow("none") << 2 << "2" << 2;
        // Newest is already checked after the load, so the click toggles nothing and saves
        // nothing; the stored column isn't compared for this row.
        QTest::newRow("newest again") << 0 << "0" << 0;
    }
    void podcastChoiceStores()
    {
        QFETCH(int, button);
        QFETCH(QString, stored);
        QFETCH(int, writes);
        auto *page = makePage<SettingsPodcasts>();
        page->loadSettings();
        page->loadSettings();
        // Taken before the click, because a change of the choice also saves the folder shown in
        // the field.
        const QString folder = page->folderRow()->edit()->text();
        // getPath stored the default folder on the first load.
        m_kit->forgetWrites();
        const QList<RadioButton *> buttons {
            page->newestButton(), page->allButton(), page->noneButton()};
        QTest::mouseClick(buttons.at(button), Qt::LeftButton);
        QCOMPARE(m_kit->writes(QStringLiteral("PODCAST_SETTING")), writes);
        if (writes > 0) {
            QCOMPARE(m_kit->enciphered(QStringLiteral("PODCAST_SETTING")), stored);
            QCOMPARE(m_kit->plain(QStringLiteral("PODCAST_ORDNER")), folder);
        }
    }

    void podcastFolderChooser_data()
    {
        // kind goes to chooserAnswer, which turns it into the path the chooser returns. Cancelling
        // and refusing both store nothing, but only the refused folder is reported.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stored");
        QTest::newRow("writable folder") << "writable" << true;
        QTest::newRow("new folder made") << "new" << true;
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("below a regular file") << "belowfile" << false;
    }
    // The chooser's answer is checked at once: a folder that can be written to is stored with
    // the choice, anything else stores nothing; a refused one shows the error line.
    void podcastFolderChooser()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stored);
        QTemporaryDir dir;
        const QString answer = chooserAnswer(dir, kind);
        QStringList asked;
        // Takes the place of a folder dialog, which would wait for a user. asked is captured by
        // reference so the test can see the call.
        SettingsPage::setFolderChooser(
            [&asked, answer](QWidget *, const QString &caption, const QString &start) {
                asked << caption << start;
                return answer;
            });
        auto *page = makePage<SettingsPodcasts>();
        page->loadSettings();
        // Read after the load, because the first load stores the default folder; a refused or
        // cancelled choice must leave that value in place.
        const QString before = m_kit->plain(QStringLiteral("PODCAST_ORDNER"));
        m_kit->forgetWrites();
        QTest::mouseClick(page->folderRow()->browseButton(), Qt::LeftButton);
        // Two entries mean exactly one call, with an empty caption and the home folder as start; a
        // second call would make four.
        QCOMPARE(asked, QStringList({QString(), QDir::homePath()}));
        QCOMPARE(m_kit->writes(QStringLiteral("PODCAST_ORDNER")) > 0, stored);
        QCOMPARE(m_kit->plain(QStringLiteral("PODCAST_ORDNER")), stored ? answer : before);
        QCOMPARE(
            page->folderRow()->errorLine()->isVisibleTo(page), kind == QLatin1String("belowfile"));
        if (stored)
            QCOMPARE(m_kit->enciphered(QStringLiteral("PODCAST_SETTING")), QStringLiteral("0"));
        grabWidget(page);
    }

    // Typed text is checked and stored only when editing ends, not per keystroke.
    void podcastFolderTyped()
    {
        QTemporaryDir dir;
        auto *page = makePage<SettingsPodcasts>();
        // Gives the focus somewhere to go, since leaving the field is what ends the editing here.
        // The host owns it and deletes it.
        auto *other = new LineEdit(34, QString(), m_host.get());
        other->show();
        page->loadSettings();
        m_kit->forgetWrites();
        // Keyboard focus needs an active window, and the window system may grant it with a delay,
        // hence the waiting checks.
        m_host->activateWindow();
        QTRY_VERIFY(m_host->isActiveWindow());
        LineEdit *edit = page->folderRow()->edit();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        const QString typed = dir.path() + QStringLiteral("/typed");
        QTest::keyClicks(edit, typed);
        QCOMPARE(m_kit->writes(), 0);
        QVERIFY(!QFileInfo::exists(typed));
        other->setFocus();
        QTRY_COMPARE(m_kit->plain(QStringLiteral("PODCAST_ORDNER")), typed);
        // It did not exist while the text was being typed, so the page made the folder when it
        // checked it.
        QVERIFY(QFileInfo(typed).isDir());
    }
};

VELMORA_TEST_MAIN(TestSettingsPages)
#include "tst_pages.moc"
