/*
 * Clicks, scrolls and reads the contact and imprint pages as real widgets, while a recorder stands
 * in for the desktop's browser, so a click leaves an address to compare. The kit and the URL
 * handlers are set up once for the whole run; the recorded addresses are emptied before each test
 * function and each data row. Every page is the child of a host widget on the test's stack, which
 * deletes it when the scope ends. Where a test needs other texts or another skin, it loads them
 * over the kit's before it builds the page.
 */
#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/ContactForm.h"
#include "settings/Impressum.h"
#include "shell/CatalogueTranslator.h"
#include "skin_interface/SkinLibrary.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/cResourceManager.h"

#include <QDesktopServices>
#include <QScrollArea>
#include <QScrollBar>

using namespace velmora::test;

// Records the addresses handed to the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // Qt calls this by its name, given as the string "record" below, so it must stay a slot taking
    // one QUrl; a renamed slot still compiles but receives nothing.
    void record(const QUrl &url) { urls << url; }
};

// The contact page's five addresses and the imprint: its scroll buttons and its info line.
class TestSettingsContact : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;
    UrlRecorder m_recorder;

private Q_SLOTS:
    void initTestCase()
    {
        m_kit = std::make_unique<SettingsTestKit>();
        // The recorder is passed as a plain pointer and stays owned by the test object, so the
        // handlers are taken off again in cleanupTestCase().
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_recorder, "record");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "record");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_kit.reset();
    }
    // The click test compares the whole list, so an address left from the row before would make
    // the next row fail.
    void init() { m_recorder.urls.clear(); }

    void entryOpensItsPage_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("path");
        // The number is the position in ContactForm::entries(), so reordering the entries there
        // means renumbering these rows.
        QTest::newRow("general") << 0 << "/velmora_player/support/allgemeine_fragen.php";
        QTest::newRow("station") << 1 << "/velmora_player/support/sender_vorschlagen.php";
        QTest::newRow("podcast") << 2 << "/radiomagazin/podcasts/podcast_melden/";
        QTest::newRow("bug") << 3 << "/velmora_player/support/bugreport.php";
        QTest::newRow("stations") << 4 << "/velmora_player/support/radiosender.php";
    }
    // A click on an entry hands exactly its address to the browser and stores nothing.
    void entryOpensItsPage()
    {
        QFETCH(int, entry);
        QFETCH(QString, path);
        QWidget host;
        host.resize(300, 320);
        auto *page = new ContactForm(&host);
        page->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Forgets whatever was written while the page was built and shown, so that the count below
        // belongs to the click alone.
        m_kit->forgetWrites();
        QTest::mouseClick(page->entries().at(entry), Qt::LeftButton);
        QCOMPARE(m_recorder.urls, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1") + path)}));
        QCOMPARE(m_kit->writes(), 0);
        // Every row builds the same page, so one picture is enough.
        if (entry == 0)
            grabWidget(page);
    }

    // With the shipped skin and the German texts, every entry's text fits on its background
    // (the text starts after the icon).
    void germanEntriesFitTheShippedSkin()
    {
        // Declared outside the inner block so that the library outlives the page drawn with its
        // hooks. Any text returned by load() ends the test here.
        SkinLibrary skin;
        QCOMPARE(
            skin.load(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so")), QString());
        m_kit->skin->load(skin.hooks());
        QObject owner;
        QVERIFY(CatalogueTranslator::installCatalogue(
            QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"), &owner));
        {
            // The block destroys the window and its page before the synthetic skin is loaded
            // again.
            QWidget host;
            host.resize(600, 320);
            auto *page = new ContactForm(&host);
            page->resize(host.size());
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            // The background is drawn one frame of the five wide.
            const int frame = cResourceManager::instance()->GetResourceWidth(330) / 5;
            for (Label *entry : page->entries()) {
                // A text without a translation shows as its key, and measuring that would say
                // nothing about the German wording.
                QVERIFY(!entry->text().startsWith(QLatin1String("TEXT_")));
                // The indent is where the text starts. With a frame of 200 px, for example, an
                // indent of 40 and a text 150 wide end at 190 and fit; an end at exactly 200
                // already fails.
                const int right =
                    entry->indent() + QFontMetrics(entry->font()).horizontalAdvance(entry->text());
                QVERIFY2(right < frame,
                    qPrintable(QStringLiteral("%1: %2 of %3 px")
                                   .arg(entry->text())
                                   .arg(right)
                                   .arg(frame)));
            }
            grabWidget(page);
        }
        // The other tests draw with the synthetic skin.
        m_kit->skin->load();
    }

    void scrollButtons_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("everything fits") << 900 << false;
        QTest::newRow("too little room") << 180 << true;
    }
    // Up disabled at the top, down disabled at the end, both when nothing scrolls.
    void scrollButtons()
    {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        // Ten lines make the imprint too long for the 180 px row, yet still fit into 900. The
        // translator is in place before the page is built, and being declared before the host it
        // also outlives the page.
        ScopedTranslator translator({{QStringLiteral("TEXT_CONFIG_IMPRINT_THANKS_DEV"),
            QStringLiteral("Eins\nZwei\nDrei\nVier\nFünf\nSechs\nSieben\nAcht\nNeun\nZehn")}});
        QWidget host;
        host.resize(300, height);
        auto *page = new Impressum(&host);
        page->resize(host.size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        // The scroll range may settle only after the layout has run, so the check is retried while
        // events are handled.
        QTRY_COMPARE(bar->maximum() > 0, scrolls);
        QVERIFY(!page->upButton()->isEnabled());
        QCOMPARE(page->downButton()->isEnabled(), scrolls);
        grabWidget(page);
        if (!scrolls)
            return;
        // Stops as soon as the button disables itself. The limit of 1000 keeps a button that never
        // does from hanging the run; the checks below then fail instead.
        for (int i = 0; i < 1000 && page->downButton()->isEnabled(); ++i)
            Q_EMIT page->downButton()->clicked();
        // The button has to go off exactly at the end, not a step before it.
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(page->upButton()->isEnabled());
        QVERIFY(!page->downButton()->isEnabled());
        for (int i = 0; i < 1000 && page->upButton()->isEnabled(); ++i)
            Q_EMIT page->upButton()->clicked();
        QCOMPARE(bar->value(), 0);
        QVERIFY(page->downButton()->isEnabled());
    }

    void infoLine_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("skinName");
        QTest::addColumn<QString>("skinVersion");
        QTest::addColumn<QString>("shown");
        // The edition's place is filled with a space on both sides, giving "[ KORAL |"; without an
        // edition a single space remains, giving "[ |". The player's name comes before the pattern
        // and is not one of its places.
        QTest::newRow("all given") << "KORAL"
                                   << "Orvik"
                                   << "1.2"
                                   << "Testplayer[ KORAL |3.0|Orvik|1.2]";
        QTest::newRow("no skin version") << "KORAL"
                                         << "Orvik"
                                         << ""
                                         << "Testplayer[ KORAL |3.0|Orvik|]";
        QTest::newRow("no edition") << ""
                                    << "Orvik"
                                    << "1.2"
                                    << "Testplayer[ |3.0|Orvik|1.2]";
        // Guards against filling the places with chained single arg() calls: once "%1" stood in
        // the third place, the next call would take it for the lowest free place and give "[ KORAL
        // |3.0|%2|%4]".
        QTest::newRow("skin name %1 stays") << "KORAL"
                                            << "%1"
                                            << "%2"
                                            << "Testplayer[ KORAL |3.0|%1|%2]";
    }
    // The info line fills its four places in one pass.
    void infoLine()
    {
        QFETCH(QString, edition);
        QFETCH(QString, skinName);
        QFETCH(QString, skinVersion);
        QFETCH(QString, shown);
        ScopedTranslator translator(
            {{QStringLiteral("TEXT_CONFIG_IMPRINT_PLAYERINFO"), QStringLiteral("[%1|%2|%3|%4]")}});
        // Both versions and the skin's name have to be stored before the page is built further
        // down, because it reads them itself.
        m_kit->db()->SetDBSettings(QStringLiteral("PlayerVersion"), QStringLiteral("3.0"), true);
        m_kit->db()->SetDBSettings(QStringLiteral("SkinVersion"), skinVersion, true);
        m_kit->link->params.insert(QStringLiteral("player_display_skin_name"), skinName);
        QCOMPARE(Impressum::infoText(QStringLiteral("Testplayer"), edition, QStringLiteral("3.0"),
                     skinName, skinVersion),
            shown);
        // The row without an edition has the same skin name and version as the first row, so it
        // would only repeat this comparison.
        if (edition == QLatin1String("KORAL")) {
            // The page reads the installation's edition, the settings and the skin itself.
            QWidget host;
            auto *page = new Impressum(&host);
            // The expected edition is empty, not the row's, because the page takes it from the
            // test installation.
            QCOMPARE(page->infoLabel()->text(),
                Impressum::infoText(QStringLiteral("Testplayer"), QString(), QStringLiteral("3.0"),
                    skinName, skinVersion));
        }
    }
};

// Both Q_OBJECT classes are defined in this .cpp, so the moc output has to be included after them.
VELMORA_TEST_MAIN(TestSettingsContact)
#include "tst_contact.moc"
