#pragma once

// Header-only: it reaches the main library, which the support library does not link.
//
// The real main window for in-process tests: a fresh data folder whose ini names the built
// orvik skin plug-in and the loopback service double, an in-memory credential store and the
// German catalogue. Use from initTestCase():
//
//   m_kit.prepare(this);           // data folder, settings, texts
//   if (QTest::currentTestFailed()) return;
//   ...                            // what must be in place before the window exists
//   m_kit.showWindow();            // the window, shown as at a start
//   if (QTest::currentTestFailed()) return;

#include "ServiceDouble.h"
#include "StoreInstance.h"

#include "dialogs/RowMenuHost.h"
#include "recording/CloudNotices.h"
#include "recording/PodcastQuestions.h"
#include "recording/RecordingNotices.h"
#include "shell/CatalogueTranslator.h"
#include "shell/Player.h"
#include "shell/PlayerRowMenuHost.h"
#include "shell/PlayerShellLink.h"
#include "widgets/CloudNoticesPopups.h"
#include "widgets/PodcastQuestionsPopups.h"
#include "widgets/RecordingNoticesPopups.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace velmora::test
{

// The hosts main.cpp installs for the run: the shell link, the notice and question popups of
// the recording, podcast and cloud sides, and the row menus. Installed while the object lives.
struct MainWindowHosts {
    PlayerShellLink link;
    RecordingNoticesPopups recordingNotices;
    PodcastQuestionsPopups podcastQuestions;
    CloudNoticesPopups cloudNotices;
    PlayerRowMenuHost rowMenuHost;

    MainWindowHosts()
    {
        ShellLink::install(&link);
        RecordingNotices::install(&recordingNotices);
        PodcastQuestions::install(&podcastQuestions);
        CloudNotices::install(&cloudNotices);
        RowMenuHost::install(&rowMenuHost);
    }
    ~MainWindowHosts()
    {
        RowMenuHost::install(nullptr);
        CloudNotices::install(nullptr);
        PodcastQuestions::install(nullptr);
        RecordingNotices::install(nullptr);
        ShellLink::install(nullptr);
    }
    MainWindowHosts(const MainWindowHosts &) = delete;
    MainWindowHosts &operator=(const MainWindowHosts &) = delete;
};

class PlayerWindowKit
{
public:
    ServiceDouble service;
    std::unique_ptr<TestDataDir> data;
    MemoryCredentialStore credentials;
    Player *player = nullptr;
    // How often the window asked the run to end (the quit is replaced by this count).
    int quits = 0;

    // The data folder with the skin plug-in, the installation settings, the credential store and
    // the German texts (installed as a child of `owner`).
    void prepare(QObject *owner)
    {
        TestIniValues values;
        values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("orvikSkin"));
        values.servicePort = service.port();
        data = std::make_unique<TestDataDir>(values);
        QVERIFY(QDir().mkpath(data->path() + QStringLiteral("/skins")));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so"),
            data->path() + QStringLiteral("/skins/liborvikSkin.so")));
        QCOMPARE(AppConfig::instance().load(), QString());
        Database::setInstanceCredentialStore(&credentials);
        QCoreApplication::setApplicationName(AppConfig::instance().playerName());
        QVERIFY(CatalogueTranslator::installCatalogue(
            QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"), owner));
    }

    // Installs the hosts main.cpp installs (see MainWindowHosts); call it before showWindow().
    // They stay for the rest of the test program, as they stay for a run of the program.
    void installMainHosts()
    {
        if (!hosts)
            hosts = new MainWindowHosts;
    }
    // Left for the end of the process on purpose: the window is never deleted in a test
    // program, and its parts reach the hosts until then.
    MainWindowHosts *hosts = nullptr;

    // Makes the main window on a fixed screen area and waits until the start-up has shown it.
    void showWindow()
    {
        player = Player::instance();
        player->setScreenArea([] { return QRect(0, 0, 1600, 1200); });
        player->setQuit([this] { ++quits; });
        QSignalSpy shown(player, &Player::shownAtStart);
        QVERIFY(player->init());
        QVERIFY(shown.wait(5000));
        QVERIFY(player->isVisible());
    }

    // Runs one statement with bound values on the store's connection.
    static bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(Database::instance()->connection());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }
};

} // namespace velmora::test
