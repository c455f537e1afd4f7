/*
 * Builds a data folder with the settings, skin and German catalogue, then brings up the real main
 * window on it. prepareProcess() comes first, install() next and start() last, because start()
 * gives up without the data folder. The folder and the hosts are members, so they last as long as
 * this object.
 */
#include "BenchWindow.h"

#include "BenchHome.h"

#include "core/AppConfig.h"
#include "shell/CatalogueTranslator.h"
#include "shell/Player.h"
#include "shell/PlayerHosts.h"
#include "web/Browser.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <unistd.h>

BenchWindow::BenchWindow() = default;

BenchWindow::~BenchWindow() = default;

void BenchWindow::prepareProcess()
{
    if (getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Browser::prepareEngine();
}

bool BenchWindow::install(velmora::test::TestIniValues values)
{
    values.extra.insert(QStringLiteral("player/def_skin"), QStringLiteral("orvikSkin"));
    m_data = std::make_unique<velmora::test::TestDataDir>(values);
    const QString data = m_data->path();
    const struct {
        const char *folder;
        QString built;
        QString name;
    } shipped[] = {
        {"skins", QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/liborvikSkin.so"),
            QStringLiteral("liborvikSkin.so")},
        {"i18n", QStringLiteral(VELMORA_BUILD_DATA_DIR "/i18n/vlplayer_de.qm"),
            QStringLiteral("vlplayer_de.qm")},
    };
    // Each file goes into its own subfolder, which mkpath makes if needed. The first one that
    // cannot be copied ends the installation with false.
    for (const auto &file : shipped) {
        const QString folder = data + QLatin1Char('/') + QLatin1String(file.folder);
        if (!QDir().mkpath(folder) ||
            !QFile::copy(file.built, folder + QLatin1Char('/') + file.name)) {
            std::fprintf(stderr, "not built: %s\n", qPrintable(file.built));
            return false;
        }
    }
    return true;
}

QString BenchWindow::dataPath() const
{
    return m_data ? m_data->path() : QString();
}

Player *BenchWindow::start(
    QApplication *app, BenchHome *home, const std::function<void(Player *)> &beforeShown)
{
    if (!m_data || !home->openStore())
        return nullptr;
    // As the program starts.
    QCoreApplication::setApplicationName(AppConfig::instance().playerName());
    QCoreApplication::setOrganizationName(QStringLiteral("velmora GmbH"));
    PlayerHosts::useProgramStyle();
    CatalogueTranslator::installInterfaceLanguage(CatalogueTranslator::cataloguePath(), app);
    Browser::installAsPanelView();
    Player *player = Player::instance();
    // Kept in a member because the hosts have to outlive this call: the caller goes on using the
    // player.
    m_hosts = std::make_unique<PlayerHosts>(player);
    player->setQuit([] {});
    bool shown = false;
    // Declared after `shown`, so it is destroyed first on every return. That drops the connection,
    // and a later signal cannot write to a local that is gone.
    QObject context;
    // Connected before init(), so the signal is caught even if it comes during init().
    QObject::connect(player, &Player::shownAtStart, &context, [&shown] { shown = true; });
    if (!player->init()) {
        std::fprintf(stderr, "the main window did not start\n");
        return nullptr;
    }
    if (beforeShown)
        beforeShown(player);
    const QDeadlineTimer deadline(20000);
    // Events are handled in slices of at most 50 ms, so both the flag and the 20 second limit are
    // looked at again between slices.
    while (!shown && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!shown) {
        std::fprintf(stderr, "the main window did not show\n");
        return nullptr;
    }
    return player;
}
