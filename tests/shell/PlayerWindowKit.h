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
//
// or, with nothing to put in place between, `m_player = m_kit.prepareAndShow(this);` (null when
// either step failed).
//
// Tests that drive the window as the user meets it also call m_kit.installHosts() before
// showWindow(): the hosts and the style the program installs.
//
// prepare() builds the program's application object (PlayerApplication) with the kit's stand-ins
// (the in-memory credential store, a quiet power control where given), and the window and its
// hosts come from it, so the tests run the window main.cpp runs.

#include "ServiceDouble.h"
#include "StoreInstance.h"

#include "recording/PowerControl.h"
#include "shell/CatalogueTranslator.h"
#include "shell/Player.h"
#include "shell/PlayerApplication.h"
#include "shell/PlayerHosts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace velmora::test
{

// The machine is never asked to stay awake or to power off from a test.
class QuietPower : public PowerControl
{
public:
    void SystemShutdown() override { }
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
    // The program's application object, built by prepare(). Its hosts: all of them once
    // installHosts() ran, else the window's bar alone once the window exists.
    std::unique_ptr<PlayerApplication> app;
    bool allHosts = false;
    // The power control prepareWithHosts() hands to the application object.
    PowerControl *power = nullptr;

    PlayerWindowKit() = default;
    PlayerWindowKit(const PlayerWindowKit &) = delete;
    PlayerWindowKit &operator=(const PlayerWindowKit &) = delete;
    // The window, its engines and the store stay to the process's end, as they did before the
    // application object: the test's own objects (speakers, servers) may already be gone here.
    ~PlayerWindowKit() { (void)app.release(); }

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
        QCoreApplication::setApplicationName(AppConfig::instance().playerName());
        QVERIFY(CatalogueTranslator::installCatalogue(
            QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"), owner));
        PlayerApplication::StandIns standIns;
        standIns.credentials = &credentials;
        standIns.power = power;
        app = PlayerApplication::build(standIns);
        QVERIFY2(app, "an application object lives already");
    }

    // prepare() for the window as the program runs it: `power` in place of the machine's power
    // control (a test never sleeps or powers off the machine) and the program's hosts installed.
    // False when preparing failed.
    bool prepareWithHosts(QObject *owner, PowerControl *quietPower)
    {
        power = quietPower;
        prepare(owner);
        if (QTest::currentTestFailed())
            return false;
        installHosts();
        return true;
    }

    // prepare() and showWindow() for a test that needs nothing in place before the window: the
    // window, or null when either failed.
    Player *prepareAndShow(QObject *owner)
    {
        prepare(owner);
        if (QTest::currentTestFailed())
            return nullptr;
        showWindow();
        return QTest::currentTestFailed() ? nullptr : player;
    }

    // The same as installHosts(), once.
    void installMainHosts()
    {
        if (!allHosts)
            installHosts();
    }

    // Makes the main window on a fixed screen area and waits until the start-up has shown it.
    void showWindow()
    {
        player = Player::instance();
        bindWindow(player);
        player->setScreenArea([] { return QRect(0, 0, 1600, 1200); });
        player->setQuit([this] { ++quits; });
        QSignalSpy shown(player, &Player::shownAtStart);
        QVERIFY(app->startWindow());
        QVERIFY(shown.wait(5000));
        QVERIFY(player->isVisible());
    }

    // The shell link, the notice and question popups, the row-menu host, the style and the
    // German dates, as the program installs them: the style and dates at once, the hosts with
    // the window (at once when it exists already).
    void installHosts()
    {
        PlayerHosts::useProgramStyle();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        allHosts = true;
        if (app && Player::existing())
            app->installHosts(PlayerHosts::Parts::All);
    }

    // The hosts for `window` as showWindow() makes them (a test that starts the window itself
    // calls it after Player::instance()): all of them after installHosts(), else its bar alone.
    void bindWindow(Player *window)
    {
        QVERIFY2(app, "prepare() builds the application object first");
        if (app->hosts())
            return;
        QCOMPARE(
            app->makeWindow(allHosts ? PlayerHosts::Parts::All : PlayerHosts::Parts::WindowBar),
            window);
    }

    // The current test function fails on a warning of a paint gone wrong: a widget painting
    // inside its own paint, or a painter on a widget outside its paint. Call before what paints
    // (in initTestCase() before showWindow(), in init() for every test function).
    static void failOnPainterFaults()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(
            "Recursive repaint|paintEngine: Should no longer be called|Paint device returned "
            "engine == 0|Painter not active")));
    }

    // Puts the built installation's file `relative` (under share/velmora) into the data folder,
    // as an installation ships it.
    void ship(const QString &relative)
    {
        const QString target = data->path() + QLatin1Char('/') + relative;
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QFile::remove(target);
        QVERIFY2(QFile::copy(QStringLiteral(VELMORA_BUILD_DATA_DIR "/") + relative, target),
            qPrintable(QStringLiteral("not shipped: ") + relative));
    }

    // Runs one statement with bound values on the store's connection.
    // A favourite station with its live channel, a finished recording of it and a subscribed
    // podcast: a row in the station, recording and podcast lists.
    static bool seedListRows(int station, int recording, int podcast)
    {
        return exec(QStringLiteral("insert or replace into rdb_stations (id, name) values (?, "
                                   "'Testsender')"),
                   {station}) &&
            exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                                "changetime) values (?, ?, 'Live', '')"),
                {station, station}) &&
            exec(QStringLiteral("insert into rdb_favoriten (id) values (?)"), {station}) &&
            exec(QStringLiteral("insert into pdb_sendungen (id, channel_id, sendung_id, datum, "
                                "dauer, sendung_name, status, schon_gehoert, geschuetzt) values "
                                "(?, ?, 0, '2026-11-01T10:00:00', 600, 'Mitschnitt', 2, 1, 0)"),
                {recording, station}) &&
            exec(QStringLiteral("insert into pdb_podcasts (id, url, titel, podcast_status) "
                                "values (?, 'http://127.0.0.1:9/feed', 'Hörstunde', 1)"),
                {podcast});
    }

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
