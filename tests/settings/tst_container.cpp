#include "SettingsTestKit.h"
#include "TestMain.h"

#include "settings/ContactForm.h"
#include "settings/Impressum.h"
#include "settings/PreferenceWidget.h"
#include "settings/SettingsChannel.h"
#include "settings/SettingsCloud.h"
#include "settings/SettingsEquilizer.h"
#include "settings/SettingsGeneral.h"
#include "settings/SettingsInternet.h"
#include "settings/SettingsPodcasts.h"
#include "settings/SettingsRecord.h"
#include "shell/PlayerShellLink.h"
#include "widgets/BubblePopup.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/RadioButton.h"
#include "widgets/equilizerSlider.h"

#include <QStackedWidget>

using namespace velmora::test;

// The settings container: which page an options-menu id shows, which ids load their page, the
// keyboard order the pages register, the refresh after a remembered popup answer, and the help
// bubbles with the player's name.
class TestSettingsContainer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;

    // A setting only the page of `id` reads: changed behind the page, it shows whether the
    // page was loaded again.
    static QString probeKey() { return QStringLiteral("CFG_Channel_Use_Big_Cache"); }

    QString pageName(PreferenceWidget *w) const
    {
        QWidget *page = w->currentPage();
        return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
    }

    static int bubbles()
    {
        int n = 0;
        for (QWidget *widget : QApplication::allWidgets())
            n += qobject_cast<BubblePopup *>(widget) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SettingsCloud::setStatusRequester([] {});
        m_kit = std::make_unique<SettingsTestKit>();
    }
    void cleanupTestCase()
    {
        m_kit.reset();
        SettingsCloud::setStatusRequester({});
    }
    void init()
    {
        m_kit->link->params.clear();
        m_kit->reset({probeKey()});
    }

    void idSelectsPage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("oem");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("loads");
        QTest::newRow("24 equaliser") << 24 << ""
                                      << "SettingsEquilizer" << true;
        QTest::newRow("24 under oem_norm") << 24 << "oem_norm"
                                           << "SettingsRecord" << false;
        QTest::newRow("24 other edition") << 24 << "oem_x"
                                          << "SettingsEquilizer" << true;
        QTest::newRow("26 settings") << 26 << ""
                                     << "SettingsGeneral" << true;
        QTest::newRow("27 general") << 27 << ""
                                    << "SettingsGeneral" << true;
        QTest::newRow("28 stations") << 28 << ""
                                     << "SettingsChannel" << true;
        QTest::newRow("29 recording") << 29 << ""
                                      << "SettingsRecord" << true;
        QTest::newRow("30 podcasts") << 30 << ""
                                     << "SettingsPodcasts" << true;
        QTest::newRow("31 internet") << 31 << ""
                                     << "SettingsInternet" << true;
        QTest::newRow("32 cloud") << 32 << ""
                                  << "SettingsCloud" << true;
        QTest::newRow("34 contact") << 34 << ""
                                    << "ContactForm" << false;
        QTest::newRow("35 contact") << 35 << ""
                                    << "ContactForm" << false;
        QTest::newRow("38 imprint") << 38 << ""
                                    << "Impressum" << false;
        QTest::newRow("23 no page") << 23 << ""
                                    << "SettingsRecord" << false;
        QTest::newRow("33 no page") << 33 << ""
                                    << "SettingsRecord" << false;
        QTest::newRow("36 no page") << 36 << ""
                                    << "SettingsRecord" << false;
        QTest::newRow("39 no page") << 39 << ""
                                    << "SettingsRecord" << false;
    }
    // Every id after the recording page: the page it shows (or the recording page staying),
    // whether the shown page reads the store, and Refresh() repeating the same.
    void idSelectsPage()
    {
        QFETCH(int, id);
        QFETCH(QString, oem);
        QFETCH(QString, page);
        QFETCH(bool, loads);
        m_kit->link->params.insert(QStringLiteral("player_oem_typ"), oem);
        // Values only the loads show: some pages write nothing back when loaded.
        Database *db = m_kit->db();
        db->SetDBSettings(
            QStringLiteral("EQ_VALUES"), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), true);
        db->SetDBSettingsBool(QStringLiteral("CFG_General_Get_UpdateInfo"), true);
        db->SetDBSettingsBool(probeKey(), true);
        db->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QStringLiteral("2"), true);
        PreferenceWidget w;
        w.showSettings(29);
        QCOMPARE(pageName(&w), QStringLiteral("SettingsRecord"));
        for (int round = 0; round < 2; ++round) {
            // Controls away from the stored values, without saving.
            {
                const QSignalBlocker b1(w.equaliser()->sliders().first());
                w.equaliser()->sliders().first()->setValue(300);
                const QSignalBlocker b2(w.general()->updateBox());
                w.general()->updateBox()->setChecked(false);
                const QSignalBlocker b3(w.channel()->bigCacheBox());
                w.channel()->bigCacheBox()->setChecked(false);
                const QSignalBlocker b4(w.podcasts()->newestButton());
                const QSignalBlocker b5(w.podcasts()->noneButton());
                w.podcasts()->newestButton()->setChecked(true);
            }
            m_kit->forgetWrites();
            if (round == 0)
                w.showSettings(id);
            else
                w.Refresh();
            QCOMPARE(w.currentPageId(), id);
            QCOMPARE(pageName(&w), page);
            const bool loaded = m_kit->writes() > 0 ||
                w.equaliser()->sliders().first()->value() == 1 ||
                w.general()->updateBox()->isChecked() || w.channel()->bigCacheBox()->isChecked() ||
                w.podcasts()->noneButton()->isChecked();
            QCOMPARE(loaded, loads);
        }
        db->SetDBSettings(QStringLiteral("PODCAST_SETTING"), QString(), true);
        db->SetDBSettingsBool(QStringLiteral("CFG_General_Get_UpdateInfo"), false);
    }

    // Nothing shown yet: Refresh() with the id 0 shows and loads nothing.
    void refreshBeforeAnyShow()
    {
        PreferenceWidget w;
        QWidget *before = w.currentPage();
        m_kit->forgetWrites();
        w.Refresh();
        QCOMPARE(w.currentPageId(), 0);
        QCOMPARE(w.currentPage(), before);
        QCOMPARE(m_kit->writes(), 0);
    }

    // The page in view, chosen again, shows what was stored behind it.
    void sameIdReloads()
    {
        PreferenceWidget w;
        w.showSettings(28);
        QVERIFY(!w.channel()->bigCacheBox()->isChecked());
        m_kit->db()->SetDBSettingsBool(probeKey(), true);
        w.showSettings(28);
        QVERIFY(w.channel()->bigCacheBox()->isChecked());
        m_kit->db()->SetDBSettingsBool(probeKey(), false);
        w.Refresh();
        QVERIFY(!w.channel()->bigCacheBox()->isChecked());
    }

    // A remembered popup answer reaches the page in view through the shell link.
    void rememberedAnswerRefreshesThroughLink()
    {
        PreferenceWidget w;
        QCOMPARE(PreferenceWidget::existing(), &w);
        w.showSettings(28);
        m_kit->db()->SetDBSettingsBool(probeKey(), true);
        // The shell's link, which the kit's popups ask for the refresh.
        PlayerShellLink shellLink;
        shellLink.refreshSettingsPage();
        QVERIFY(w.channel()->bigCacheBox()->isChecked());
    }

    // Without an options pane the container keeps the focus list itself: every page's controls
    // in building order (general 2, stations 3, recording 17, internet 6, podcasts 7, cloud 3,
    // contact 6, equaliser 24), the tab order chained through them.
    void ownFocusList()
    {
        PreferenceWidget w;
        const QList<QWidget *> list = w.focusWidgets();
        QCOMPARE(list.size(), 2 + 3 + 17 + 6 + 7 + 3 + 6 + 24);
        QCOMPARE(list.first(), w.general()->autostartBox());
        QCOMPARE(list.at(1), w.general()->updateBox());
        QCOMPARE(list.at(2), w.channel()->playLastBox());
        QCOMPARE(list.last(), static_cast<QWidget *>(w.equaliser()->sliders().last()));
        QCOMPARE(w.general()->autostartBox()->nextInFocusChain() == nullptr, false);
    }

    // With the pane's list: controls go to the end while the pane does not list the container,
    // then ahead of the container's entry; the pane's own chaining runs after each page.
    void paneFocusList()
    {
        QWidget pane;
        auto *before = new QWidget(&pane);
        QList<QWidget *> list {before};
        int chained = 0;
        auto *w = new PreferenceWidget(&pane, &list, [&chained] { ++chained; });
        QCOMPARE(chained, 8); // every page but the imprint registers
        QCOMPARE(list.first(), before);
        QCOMPARE(list.at(1), w->general()->autostartBox());
        list.append(w);
        auto *after = new QWidget(&pane);
        list.append(after);
        // A page registering later goes ahead of the container.
        w->registerFocusWidgets({after});
        QCOMPARE(list.at(list.size() - 3), after);
        QCOMPARE(list.at(list.size() - 2), w);
    }

    void helpTextGetsPlayerName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "Hilfe ohne Namen"
                              << "Hilfe ohne Namen";
        QTest::newRow("once") << "##player## startet"
                              << "Testplayer startet";
        QTest::newRow("twice") << "##player## und ##player##"
                               << "Testplayer und Testplayer";
        QTest::newRow("other case kept") << "##Player##"
                                         << "##Player##";
    }
    // Resting on a help button shows the row's help with the player's name put in; a second
    // rest while the bubble is open shows no second one; leaving closes it.
    void helpTextGetsPlayerName()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ScopedTranslator translator(
            {{QStringLiteral("TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP"), text}});
        QWidget host;
        host.resize(400, 400);
        auto *w = new PreferenceWidget(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        w->showSettings(27);
        Button *help = w->general()->updateHelp();
        Q_EMIT help->hoverActionStart();
        QPointer<BubblePopup> bubble = w->general()->bubble();
        QVERIFY(bubble);
        QVERIFY(bubble->textLabel()->text().contains(shown));
        grabWidget(bubble);
        Q_EMIT help->hoverActionStart();
        QCOMPARE(bubbles(), 1);
        Q_EMIT help->hoverActionEnd();
        QTRY_VERIFY(bubble.isNull());
        QVERIFY(!w->general()->bubble());
    }
};

VELMORA_TEST_MAIN(TestSettingsContainer)
#include "tst_container.moc"
