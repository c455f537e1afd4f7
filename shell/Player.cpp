// The main window's construction, start-up phases and skin binding.

#include "shell/Player.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "playback/PlayerControl.h"
#include "playback/cChannel.h"
#include "playback/cTestMaster.h"
#include "playback/cWavOutput.h"
#include "recording/PowerControl.h"
#include "recording/RecordingControl.h"
#include "recording/cPodcast.h"
#include "recording/fs_maintenance.h"
#include "service/ShellFlags.h"
#include "settings/ConfigWizard.h"
#include "shell/Autostart.h"
#include "shell/DbDump.h"
#include "shell/ExternCallQueue.h"
#include "shell/PlayerView.h"
#include "shell/SkinInstaller.h"
#include "shell/Splash.h"
#include "skin_interface/SkinLibrary.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/BrowserDummy.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PlayerPopupBig.h"
#include "widgets/cResourceManager.h"
#include "widgets/vlSizeGrip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QtDebug>

#include <malloc.h>

namespace
{
// Brings the main window up in phases and then acts as the target of the extern command queue.
// init() loads a skin, builds the splash and the tab order and schedules initStartup(), which
// starts the dump check and schedules readyToStart(). That phase polls a shared flag until the
// splash has closed, shows the window once and calls playerBereit(), whose timer leads to
// AutoPlayLastChannel(). Only there is externReady set, and from then on queued commands may run
// while the window is visible. The pointer below is set by the constructor and is what instance()
// and existing() return.
Player *s_instance = nullptr;

// How long after the window first shows the allocator hands its free pages back: the start-up's
// lists, guide and pages have loaded by then.
constexpr int kTrimAfterStartMs = 15000;

// A layout parameter's numbers, missing parts read as 0 (a skin that passed the check has them).
int part(const QList<int> &numbers, int index)
{
    // Only the upper bound is tested, so the index must not be negative. With the numbers 619 and
    // 260, index 1 gives 260 and index 2 gives 0.
    return index < numbers.size() ? numbers.at(index) : 0;
}

// Empty text, text that is no decimal and a number too large for an int all become 0, so callers
// cannot tell an unset setting from a stored 0.
int toNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}
} // namespace

// Keys of the stored window geometry, read back in readyToStart(). Renaming one would leave the
// values users have already stored behind.
const QString Player::kPosX = QStringLiteral("PlayerMainWindowPosX");
const QString Player::kPosY = QStringLiteral("PlayerMainWindowPosY");
const QString Player::kWidth = QStringLiteral("PlayerMainWindowWidth");
const QString Player::kHeight = QStringLiteral("PlayerMainWindowHeight");

// Creates the window on first use. The result of `new` can be dropped because the constructor
// itself stores the pointer; code that must not create a window asks existing() instead.
Player *Player::instance()
{
    if (!s_instance)
        new Player;
    return s_instance;
}

// Null before a window has been constructed and after it has been destroyed.
Player *Player::existing()
{
    return s_instance;
}

Player::Player(QWidget *parent)
    : QWidget(parent,
          Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    // Set first, so that anything called from this constructor that asks for instance() gets this
    // window and does not construct another.
    s_instance = this;
    // The start-up gate: until splash_closed() sets this flag, readyToStart() keeps polling and
    // isPlayPending() holds back the next command.
    ShellFlags::splashClosed.store(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QCoreApplication::applicationName());
    // exit(), not quit(): quit() asks the windows to close first, and this one never agrees.
    m_quit = [] { QCoreApplication::exit(0); };
    m_clock = [] { return QDateTime::currentDateTime(); };
    modus = AppConfig::instance().modus();
    playerName = AppConfig::instance().playerName();
    // The window is passed twice: as the target the queue acts on, and as the QObject parent that
    // deletes the queue.
    m_externCalls = new ExternCallQueue(this, this);
    qCDebug(lcShell) << "ini" << AppConfig::iniPath();
}

Player::~Player()
{
    // Cleared only while it still names this object, so destroying one window cannot unregister
    // another.
    if (s_instance == this)
        s_instance = nullptr;
    delete splash;
    delete skinLibrary;
}

// Holds its caller for `ms` milliseconds while the GUI goes on working. Timers, slots and user
// input run inside the call, so the caller must expect the program's state to have changed when it
// returns.
void Player::MySleep(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // processEvents() may return early once nothing is pending, so the loop around it keeps
        // the deadline. The limit passed is at least 1 ms, even when the remaining time has been
        // rounded down to 0.
        QCoreApplication::processEvents(
            QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
        // processEvents() alone does not carry out pending deleteLater() calls; without this line
        // such objects would pile up during a long wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Returns false only when neither the stored skin nor a fallback could be loaded. On success the
// later phases are merely scheduled, so the event loop has to run before the window appears.
bool Player::init()
{
    modus = AppConfig::instance().modus();
    playerName = AppConfig::instance().playerName();
    const QString defaultSkin = AppConfig::instance().defSkin();
    if (Log::modusWantsFileLog(modus))
        Log::instance()->writeToFileEnabled();

    playerVersion = {
        QStringLiteral("3.03.7"), QStringLiteral("0"), QStringLiteral("velmora-Player")};
    Database *db = Database::instance();
    // The passwords are still being read from the key ring: a failed read is said when it ends.
    connect(db, &Database::passwordUnreadable, this, &Player::OnPasswordUnreadable,
        Qt::UniqueConnection);
    db->setVersionInfo(&playerVersion, 0, QString(), QString(), QString());
    db->SetDBSettings(QStringLiteral("PlayerVersion"), playerVersion.version, true);
    Log::instance()->writeToFile(QStringLiteral("Starting new Player session"));

    // The controller's first channel player takes the speaker from here: speaker first.
    speaker = new cWavOutput(this);
    // Queued, so the slot runs from the event loop and not in the middle of the output's own
    // signal.
    connect(speaker, &cWavOutput::SoundServerChanged, this, &Player::onSoundServerChanged,
        Qt::QueuedConnection);
    PlayerControl::instance(speaker);

    QString name = db->GetDBSettings(QStringLiteral("skin"), false);
    if (name.isEmpty())
        name = defaultSkin;
    qCDebug(lcShell) << "Lade Skin :" << name;
    bool loaded = !name.isEmpty() && loadSkin(name);
    if (!loaded) {
        // `name` moves along with each attempt, so a skin that has just failed is not tried twice
        // in a row: if the stored skin equals the default, the first round is skipped and only the
        // built-in name is tried. After the loop `name` is the skin that loaded or the last one
        // that failed, which is what the log line and the setting below rely on.
        for (const QString &fallback : {defaultSkin, QStringLiteral("velmoraSkin")}) {
            if (fallback.isEmpty() || fallback == name)
                continue;
            name = fallback;
            if ((loaded = loadSkin(name)))
                break;
        }
        if (!loaded) {
            const QString line = QStringLiteral("fehler beim laden der skin: ") + name;
            Log::instance()->writeToFile(line);
            qCWarning(lcShell).noquote() << line;
            return false;
        }
        // Reached only when a fallback has loaded; storing it makes the next start begin with a
        // skin that worked.
        db->SetDBSettings(QStringLiteral("skin"), name, false);
    }

    initSplash();
    createTabOrderList();
    createTabOrder();
    // A configured account is asked for its figures at once; the answer's figures lead to the
    // cloud lists (OnUpdateCloudRecordings).
    if (db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud")))
        OnUpdateCloudStatus();
    // Run from the event loop, so init() has returned its result before maintenance and the dump
    // check begin.
    QTimer::singleShot(10, this, &Player::initStartup);
    // The live check of played streams reports through the global checker.
    if (modus == QLatin1String("LIVESTREAMCHECK")) {
        // An existing checker is kept, so running init() again does not replace it.
        if (!gMaster.load())
            gMaster.store(new cTestMaster);
    }
    return true;
}

// Works in two stages. Up to the end of the probe a refusal returns false with the window's own
// widgets and skinLibrary untouched, so init() can go on to the next name. After that the new
// library takes over and the widgets are built, each placed with numbers read from the main view's
// layout.
bool Player::loadSkin(const QString &name)
{
    const QString activeFolder = PlayerHelpers::getPath(PlayerHelpers::SkinPath);
    const QString shippedFolder =
        PlayerHelpers::getPath(PlayerHelpers::DataPath) + QStringLiteral("skins/");
    Log::instance()->writeToFile(QStringLiteral("lade skin: ") + activeFolder + name);

    QString problem;
    const QString path = SkinInstaller::prepare(name, shippedFolder, activeFolder, &problem);
    if (!problem.isEmpty())
        Log::instance()->writeToFile(
            QStringLiteral("skin ") + name + QStringLiteral(": ") + problem);
    // Only an empty path ends the load. A problem can be reported along with a usable path; it has
    // then been logged and the load goes on.
    if (path.isEmpty())
        return false;

    // Owned locally until all checks have passed: each early return deletes the candidate, while
    // the member still holds the previous library.
    auto library = std::make_unique<SkinLibrary>();
    const QString refused = library->load(path);
    if (!refused.isEmpty()) {
        Log::instance()->writeToFile(refused);
        qCWarning(lcShell).noquote() << refused;
        return false;
    }

    // Lay the plug-in out on a probe view first: a layout lacking a parameter this window reads
    // is refused before anything of the window changes.
    static const char *const required[] = {"EXTRA-Pos", "MAIN-OptionHeight", "MAIN-Pos",
        "MAIN-PlayerOptionPos", "MAIN-PlayerOptionsAnimationPos", "RESIZE-Pos"};
    // Asked for only where a web panel is going to be built. In STREAMSCANNER mode there is none,
    // so a skin without these parameters still loads.
    static const char *const requiredWithWeb[] = {"EXTRA-BrowserPos", "EXTRA-BrowserAnimationPos"};
    const SKIN_HOOKS hooks = library->hooks();
    // Recreated with the candidate's hooks, so that the probe is not laid out with the resource
    // manager of the skin used before.
    cResourceManager::delete_instance();
    cResourceManager::instance()->Init(&library->hooks());
    {
        // A throw-away parent that is never shown; it keeps the probe out of the real window's
        // children.
        QWidget scratchWindow;
        auto *probe = new PlayerView(&scratchWindow);
        QList<const char *> keys(std::begin(required), std::end(required));
        if (modus != QLatin1String("STREAMSCANNER"))
            keys << QList<const char *>(std::begin(requiredWithWeb), std::end(requiredWithWeb));
        hooks.SetupElements(probe);
        for (const char *key : keys) {
            // This tests presence, not content: a parameter that is there but empty is not null
            // and passes, and part() later reads its numbers as 0.
            if (probe->GetParam(QLatin1String(key)).isNull()) {
                const QString line = QStringLiteral("The skin plug-in %1 is refused: its layout "
                                                    "lacks the parameter %2")
                                         .arg(path, QLatin1String(key));
                Log::instance()->writeToFile(line);
                qCWarning(lcShell).noquote() << line;
                // The probe goes before the resource manager it was laid out with. The next
                // attempt sets up a manager of its own.
                delete probe;
                cResourceManager::delete_instance();
                return false;
            }
        }
        delete probe;
        // The probe's extra buttons went to the browse screen; the real view adds them again.
        if (PlayerExtraScreen::exists())
            qDeleteAll(PlayerExtraScreen::instance()->findChildren<QWidget *>(
                QString(), Qt::FindDirectChildrenOnly));
    }

    // From here on the load is no longer refused. The checked library replaces the previous one,
    // and its hooks and version are copied into members.
    delete skinLibrary;
    skinLibrary = library.release();
    skinHooks = skinLibrary->hooks();
    skinVersion = skinLibrary->version();
    Database *db = Database::instance();
    db->setVersionInfo(&skinVersion, 0, QString(), QString(), QString());
    db->SetDBSettings(QStringLiteral("SkinId"), skinVersion.modulId, true);
    db->SetDBSettings(QStringLiteral("SkinVersion"), skinVersion.version, true);
    // Set up once more, now with the hooks held in the member, which lives as long as the window;
    // the manager made for the probe is dropped.
    cResourceManager::delete_instance();
    cResourceManager::instance()->Init(&skinHooks);

    optionBrowser = new PlayerOptionBrowser(this);
    connect(optionBrowser, &PlayerOptionBrowser::MaskChanged, this, &Player::OnChildMaskChanged);
    // webPanel is left unset in STREAMSCANNER mode, which is why the code below and in the later
    // phases tests it before use.
    if (modus != QLatin1String("STREAMSCANNER")) {
        webPanel = new BrowserDummy(this);
        connect(webPanel, &BrowserDummy::MaskChanged, this, &Player::OnChildMaskChanged);
    }
    // Shared and possibly already existing, unlike the panes created above, so it is given this
    // window as its parent instead of being constructed with it.
    extraScreen = PlayerExtraScreen::instance();
    extraScreen->setParent(this);
    mainView = new PlayerView(this);
    // Above the main view, whose right edge reaches under it, before it draws its shape.
    extraScreen->raise();
    mainView->init();
    skinHooks.SetupElements(mainView);

    const QList<int> extraPos = mainView->GetParamNumbers(QStringLiteral("EXTRA-Pos"));
    extraScreen->move(part(extraPos, 0), part(extraPos, 1));
    extraScreen->init();
    // The browse screen reaches from its position to the window's bottom right corner: at 200, 50
    // in a window of 1000 x 700 it becomes 800 x 650.
    extraScreen->resize(width() - part(extraPos, 0), height() - part(extraPos, 1));

    if (webPanel) {
        const QList<int> pos = mainView->GetParamNumbers(QStringLiteral("EXTRA-BrowserPos"));
        webPanel->move(part(pos, 0), part(pos, 1));
        webPanel->setOpenTop(part(pos, 1));
    }
    const QList<int> optionHeight = mainView->GetParamNumbers(QStringLiteral("MAIN-OptionHeight"));
    optionBrowser->resize(optionBrowser->width(), part(optionHeight, 0));
    optionBrowser->setStripHeight(part(optionHeight, 1));
    if (webPanel) {
        const QList<int> anim =
            mainView->GetParamNumbers(QStringLiteral("EXTRA-BrowserAnimationPos"));
        webPanel->setAnimationX(part(anim, 0));
        webPanel->setAnimationY(part(anim, 1));
        webPanel->setAnimationArrowY(part(anim, 2));
        // An optional parameter, hence missing from the required lists; without it the height is
        // 260. Its first number is not used, because the panel is as wide as the browse screen.
        QList<int> size = mainView->GetParamNumbers(QStringLiteral("EXTRA-BrowserSize"));
        if (size.isEmpty())
            size = {619, 260};
        webPanel->resize(extraScreen->width(), part(size, 1));
        const QString expanded =
            db->GetDBSettings(QStringLiteral("ExtraScreenBrowserExpanded"), true);
        // Any other stored value, such as an unset one, leaves the panel in the state it was
        // created with.
        if (expanded == QLatin1String("true"))
            webPanel->setClosed(false);
        else if (expanded == QLatin1String("false"))
            webPanel->setClosed(true);
    }
    const QList<int> mainPos = mainView->GetParamNumbers(QStringLiteral("MAIN-Pos"));
    mainView->move(part(mainPos, 0), part(mainPos, 1));
    const QList<int> optionPos = mainView->GetParamNumbers(QStringLiteral("MAIN-PlayerOptionPos"));
    optionBrowser->move(part(optionPos, 0), part(optionPos, 1));
    optionBrowser->resize(mainView->width(), optionBrowser->height());
    optionBrowser->setOpenTop(part(optionPos, 1));
    optionBrowser->setAnimationArrowY(
        toNumber(mainView->GetParam(QStringLiteral("MAIN-PlayerOptionsAnimationPos"))));
    // The size the skin gave the view becomes its lower limit, so resizing the window cannot
    // squeeze the layout below it.
    mainView->setMinimumSize(mainView->size());
    const QList<int> grip = mainView->GetParamNumbers(QStringLiteral("RESIZE-Pos"));
    // The grip sits on the web panel where there is one and otherwise on the main view. The cast
    // gives both branches a common type.
    sizeGrip = new vlSizeGrip(webPanel ? static_cast<QWidget *>(webPanel) : mainView);
    sizeGrip->setOffsetPos(part(grip, 0), part(grip, 1));
    sizeGrip->repos();
    createBackgroundImage();
    // Closed last, once its height, position and open top are known.
    optionBrowser->setClosed(true);
    return true;
}

void Player::initStartup()
{
    if (modus == QLatin1String("STREAMSCANNER"))
        startStreamScanner();
    else
        fs_maintenance::start_fs_maintenance(PlayerHelpers::getPath(PlayerHelpers::RecordingPath));
    // The dump check ends, at once or after its download, with the start-up synchronisation run.
    if (!m_dbDump) {
        // Created once, as a second object would connect the synchronisation run twice. It works
        // on the same request slot that pendingRequestSlot() gives the command queue, so the dump
        // check and a timer command share one service request.
        m_dbDump = new DbDump(&pendingRequest, this);
        connect(m_dbDump, &DbDump::startupSynchronisationDue, this, &Player::startStartupSyncRun);
    }
    // Called after the connection is made: the check may end at once, and its signal would
    // otherwise be missed.
    m_dbDump->getDBDump();
    if (mainView)
        mainView->SetText(0, tr("TEXT_PLAYER_READY"));
    QTimer::singleShot(1000, this, &Player::PeriodicalUpdateDB);
    QTimer::singleShot(10, this, &Player::readyToStart);
}

// Unreadable coordinates count as 0. For an area of 1920 x 1080 at 0, 0 and a window of 1000 x
// 600, nothing stored gives 0, 0, which lies inside the area but is below 1, so the window is
// centred at 460, 240. A stored 3000, 100 lies outside, becomes 1, 1 and stays there.
QPoint Player::initialPosition(
    const QString &storedX, const QString &storedY, const QRect &area, const QSize &size)
{
    int x = toNumber(storedX);
    int y = toNumber(storedY);
    // Catches a position from a screen that is no longer there. Only the top left corner is
    // tested, so the window may still reach past the right or bottom edge.
    if (!area.contains(QPoint(x, y))) {
        x = area.left() + 1;
        y = area.top() + 1;
    }
    if (x < 1 || y < 1) {
        x = (area.width() - size.width()) / 2;
        y = (area.height() - size.height()) / 2;
    }
    return QPoint(x, y);
}

QRect Player::screenArea() const
{
    // When set, this function stands in for the real screen, so the placement can be worked out
    // for any area.
    if (m_screenArea)
        return m_screenArea();
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed area keeps the position arithmetic going.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Reached from initStartup(), from splash_closed() and from its own 100 ms timer, so several calls
// can be under way at once. The first one after the splash has closed does the work; later ones
// fall through to the log line.
void Player::readyToStart()
{
    if (!ShellFlags::splashClosed.load()) {
        QTimer::singleShot(100, this, &Player::readyToStart);
    } else if (!m_startupDone && !m_closing) {
        // Whatever showed the window meanwhile (a second start), the start-up runs once.
        m_startupDone = true;
        if (webPanel)
            webPanel->init();
        Database *db = Database::instance();
        const QString x = db->GetDBSettings(kPosX, true);
        const QString y = db->GetDBSettings(kPosY, true);
        resetAktiveAufnahmen();
        move(initialPosition(x, y, screenArea(), size()));
        show();
        const QString w = db->GetDBSettings(kWidth, true);
        const QString h = db->GetDBSettings(kHeight, true);
        if (!w.isEmpty() && !h.isEmpty()) {
            const int width = toNumber(w);
            const int height = toNumber(h);
            // A stored size counts only as a whole: if one side is outside the window's limits,
            // both are ignored and the present size stays.
            if (width >= minimumWidth() && width <= maximumWidth() && height >= minimumHeight() &&
                height <= maximumHeight())
                resize(width, height);
        }
        const struct {
            QKeySequence keys;
            void (Player::*slot)();
        } table[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_Home), &Player::MoveFocusToStartPosition},
            {QKeySequence(Qt::CTRL | Qt::Key_O), &Player::OpenMainHover},
            {QKeySequence(Qt::CTRL | Qt::Key_L), &Player::FocusToListe},
            // Esc itself reaches OnKeyEscape as a key press of the window (see event()).
            {QKeySequence(Qt::Key_Escape), &Player::OnKeyEscape},
            {QKeySequence(Qt::CTRL | Qt::Key_P), &Player::OnKeyP},
            {QKeySequence(Qt::CTRL | Qt::Key_S), &Player::OnKeyS},
            {QKeySequence(Qt::CTRL | Qt::Key_R), &Player::OnKeyR},
            {QKeySequence(Qt::CTRL | Qt::Key_M), &Player::OnKeyM},
        };
        for (const auto &entry : table) {
            // The window owns the shortcuts as their parent; m_shortcuts only keeps them within
            // reach.
            auto *shortcut = new QShortcut(entry.keys, this);
            connect(shortcut, &QShortcut::activated, this, entry.slot);
            m_shortcuts << shortcut;
        }
        playerBereit();
        fs_maintenance::run_check_for_planned_recordings();
        MoveFocusToStartPosition();
        connect(Database::instance(), &Database::cloudStatusChanged, this,
            &Player::OnUpdateCloudRecordings, Qt::UniqueConnection);
        // The start-up status answer may have come before this connection: the lists then
        // follow now (nothing is asked while no quota is known).
        OnUpdateCloudRecordings();
        // What the start-up built and dropped again (catalogue, lists, pictures) lies free in
        // the allocator's arenas, which keep freed pages until asked: give them back once the
        // start-up has settled.
        QTimer::singleShot(kTrimAfterStartMs, this, [] { malloc_trim(0); });
        // Sent last, so a listener finds the window shown and the shortcuts in place. Extern
        // commands are still held back then, because externReady follows from a later timer.
        Q_EMIT shownAtStart();
    }
    qCDebug(lcShell) << "readyToStart";
}

// Must run once only: most connections made here are not unique ones, so a second call would make
// their slots run twice for each signal.
void Player::playerBereit()
{
    createColorLayer();
    createBackgroundImage();
    update();
    if (optionBrowser) {
        optionBrowser->init();
        const QList<int> navi = mainView->GetParamNumbers(QStringLiteral("MAIN-Navi-Option-Pos"));
        optionBrowser->setNavigationGeometry(
            QRect(part(navi, 0), part(navi, 1), part(navi, 2), part(navi, 3)));
    }
    // The login manager keeps the computer awake while a recording runs, and lets open
    // recording files reach a consistent state before it sleeps: held from the start on.
    PowerControl *power = PowerControl::installed();
    // Connected directly, the flag is set while the signal is being emitted, so it is already up
    // when the next tick asks recordingForKeepAwake().
    const auto markStale = [this] { m_recordingStale = true; };
    connect(
        Database::instance(), &Database::updateRecording, this, markStale, Qt::DirectConnection);
    connect(Database::instance(), &Database::listsChanged, this, markStale, Qt::DirectConnection);
    // The wish to stay awake is stated anew at each tick instead of only when a recording starts
    // or ends, so a change in between is picked up by the next tick. The captured pointer has to
    // stay valid as long as this connection.
    connect(RecordingControl::instance(), &RecordingControl::ticked, this,
        [this, power] { power->setKeepAwake(recordingForKeepAwake()); });
    createTabOrder();
    // The order of the two stacking calls matters: the options pane is put under the web panel's
    // new place. From top to bottom this gives browse screen, web panel, options pane, main view.
    if (webPanel && extraScreen)
        webPanel->stackUnder(extraScreen);
    // The options pane's strip lies over the main view's bottom rim: above the view, or its
    // button could not be seen nor clicked. It takes the pointer only where it shows.
    if (optionBrowser && mainView)
        optionBrowser->stackUnder(webPanel ? static_cast<QWidget *>(webPanel) : extraScreen);
    QTimer::singleShot(50, PlayerControl::instance(), &PlayerControl::init);
    // This timer also ends the waiting of extern commands, since AutoPlayLastChannel() sets
    // externReady even when no station is to be played.
    QTimer::singleShot(2500, this, &Player::AutoPlayLastChannel);
    qCDebug(lcShell) << "playerBereit";
}

void Player::AutoPlayLastChannel()
{
    if (Database::instance()->GetDBSettingsBool(QStringLiteral("CFG_Channel_Play_last_Channel"))) {
        if (cChannel *channel = cChannel::GetRecentChannel()) {
            // Type 1 is one of the user's own stations. It is played under its id plus
            // OwnStationOffset, so own station 5 is not confused with the ordinary station 5. Such
            // an object is also the caller's to delete, so `own` and the id are taken from it
            // first.
            const bool own = channel->GetChannelType() == 1;
            const int id = channel->id + (own ? cChannel::OwnStationOffset : 0);
            if (own)
                delete channel;
            PlayerControl::instance()->playChannel(id);
        }
    }
    // Set after the last station has been asked for, so a waiting play command comes later and
    // replaces that station instead of being replaced by it.
    externReady = true;
    Log::instance()->writeToFile(QStringLiteral("player ready"));
}

void Player::splash_closed()
{
    ShellFlags::splashClosed.store(true);
    // A readyToStart() that is already polling may see the flag before this fires; whichever call
    // comes first does the start-up.
    QTimer::singleShot(500, this, &Player::readyToStart);
}

void Player::db_updateReady()
{
    Q_EMIT updateReady();
}

void Player::doVersionCheck()
{
    Database *db = Database::instance();
    // An empty setting means the first start: the wizard is shown and the notice about a new
    // version is left out, so the two never appear together.
    if (db->GetDBSettings(QStringLiteral("ErsterStart"), true).isEmpty()) {
        auto *wizard = new ConfigWizard(this);
        wizard->resize(380, 270);
        wizard->init();
        wizard->show();
        // The first steps of the shown list wait for the wizard: two layered popups would hide
        // each other's text.
        if (extraScreen)
            extraScreen->holdFirstHelp(wizard);
        return;
    }
    int status = 0;
    QString downloadUrl;
    // Fills both variables from the database; a status of 0 counts as no offer. The user's own
    // setting can also silence the notice.
    db->GetOfferedVersion(&status, &downloadUrl);
    if (!db->GetDBSettingsBool(QStringLiteral("CFG_General_Get_UpdateInfo")) || status == 0)
        return;
    // The address comes from outside: put in without arg(), which would rescan it.
    QString text = tr("TEXT_POPUP_MAC_NEW_VERSION_TEXT");
    text.replace(QStringLiteral("%1"), downloadUrl);
    auto *popup = new PlayerPopupBig(tr("TEXT_POPUP_MAC_NEW_VERSION_TITEL"), text, 0, this, 3);
    Label *ok = popup->addWarningButton(0, QStringLiteral("Ok"));
    Q_UNUSED(ok);
    // The timer helper keeps running: planned recordings would be missed without it.
}

// Only logs and queues. The queue parses the text and decides when it runs, so this may be called
// at any point of the start-up.
void Player::OnExternCall(const QString &command, ExternCommand::Source source)
{
    externCommand = command;
    Log::instance()->writeToFile(
        QStringLiteral("extern call queued: ") + ExternCommand::loggable(command));
    m_externCalls->OnExternCall(command, source);
}

void Player::OnLaterStart(const QString &text)
{
    // A later start that carries a command is queued even while the start-up is running; only a
    // blank one is a mere wish to see the window.
    if (!text.trimmed().isEmpty()) {
        OnExternCall(text);
        return;
    }
    // The start-up shows the window itself, and runs exactly once whatever a later start does.
    if (!m_startupDone) {
        Log::instance()->writeToFile(QStringLiteral("second start during the start-up: ignored"));
        return;
    }
    raiseWindow();
}

void Player::SystemSuspend()
{
    m_externCalls->SystemSuspend();
}

int Player::SystemShutdown()
{
    PowerControl::installed()->SystemShutdown();
    // The value is fixed, so the caller learns nothing from it about the outcome.
    return 0;
}

void Player::AddPlayerToAutostart(bool add)
{
    if (add)
        Autostart::mac_do_autostart();
    else
        Autostart::mac_remove_autostart();
}

bool Player::IsPlayerInAutostart()
{
    return Autostart::mac_is_autostart();
}

bool Player::isReadyForExternCalls()
{
    // Both parts are needed: externReady tells that the start-up is over, but the window can be
    // hidden again later, and commands then wait in the queue. A minimised window still counts as
    // visible in Qt.
    return isVisible() && externReady;
}

void Player::raiseWindow()
{
    // A minimised window only comes back when it is restored first; a window not yet shown is
    // left to the start-up, which shows it.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Player::emitSplashTimer(int seconds)
{
    Q_EMIT setSplashTimer(seconds);
}

void Player::playChannel(int channelId)
{
    PlayerControl::instance()->playChannel(channelId);
}

bool Player::isPlayPending()
{
    // A play waits for the start-up picture's close, which starts it.
    return !ShellFlags::splashClosed.load();
}

void Player::pressRecordButton()
{
    // Without a main view, or with a skin that has no button 3, nothing happens. Otherwise the
    // press goes through the button's own event, so recording starts the way it does for a user's
    // press.
    if (Button *record = mainView ? mainView->GetButton(3) : nullptr)
        record->firePressedEvent();
}

void Player::playUrl(const QString &url, const QString &title)
{
    // The blank between address and title matters: loggable() takes an address to end at white
    // space, and without it the title would be treated as part of the address.
    Log::instance()->writeToFile(QStringLiteral("extern call: stream address: ") +
        ExternCommand::loggable(url + QLatin1Char(' ') + title));
    PlayerControl::instance()->playURL(url, title);
}

void Player::closeWindow()
{
    // Sends a close event that the window may turn down, so the window can still be open after
    // this returns.
    close();
}

bool Player::selectNavItem(int menu, int child)
{
    if (!extraScreen || !extraScreen->navigationView)
        return false;
    extraScreen->navigationView->setCurrentNavItem(menu, child);
    return true;
}

void Player::showPopup(const QString &title, const QString &text, PopupKind kind)
{
    // The pointer is not kept, because the popup belongs to its parent, which is the browse screen
    // where there is one.
    new PlayerPopup(title, text, kind == PopupKind::Warning ? PopupWarning : PopupNotice,
        extraScreen ? static_cast<QWidget *>(extraScreen) : this, 3);
}

// Blocks until answered, but exec() runs an event loop of its own: timers and signals go on, and
// other slots of this window can run before the answer is back. A set m_commandAsker answers in
// place of the popup.
bool Player::confirmCommand(const QString &title, const QString &text)
{
    if (m_commandAsker)
        return m_commandAsker(title, text);
    // Guarded, because the popup could be deleted with its parent while exec() is running. The
    // pointer is then null and the delete below does nothing.
    QPointer<PlayerPopup> popup = new PlayerPopupBig(
        title, text, PopupQuestion, extraScreen ? static_cast<QWidget *>(extraScreen) : this, 3);
    popup->setWindowModality(Qt::ApplicationModal);
    // The answer counts only when a button was clicked: a popup closed otherwise is a no.
    bool yes = false;
    Label *allow = popup->addWarningButton(1, tr("TEXT_POPUP_JA"));
    // Capturing the local by reference works because the popup is the connection's context and is
    // deleted before `yes` goes out of scope.
    connect(allow, &Label::clicked, popup.data(), [&yes] { yes = true; });
    popup->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
    popup->exec();
    delete popup.data();
    return yes;
}

void Player::showDetails(int sendungId)
{
    // Kept in a member because switchToDetails() takes no argument and looks the id up from there.
    detailsSendungId = sendungId;
    switchToDetails();
}

void Player::switchToDetails()
{
    // The planned broadcast is searched only in the list shown at the moment, so the caller must
    // have switched to the right list first. No browse screen, a view of another type and an
    // unknown id all end as row -1, which is logged and otherwise ignored.
    auto *list =
        extraScreen ? qobject_cast<AbstractListView *>(extraScreen->currentListView()) : nullptr;
    const int row = list ? list->getRow(detailsSendungId) : -1;
    if (row < 0) {
        Log::instance()->writeToFile(QStringLiteral("switchToDetails ...eintrag nicht gefunden"));
        return;
    }
    Log::instance()->writeToFile(
        QStringLiteral("switchToDetails schalte auf details -> ") + QString::number(row));
    extraScreen->showDetailsBtnDelayed(row, 0);
}

void Player::watchNewPodcast(cPodcast *podcast)
{
    // Has to be connected before the podcast can report its outcome, as a signal is not repeated
    // for late listeners. Call it once for each object, or the outcome is handled twice.
    connect(podcast, &cPodcast::podcastsInserted, this, &Player::OnPodcastInserted);
    connect(podcast, &cPodcast::podcastsFaild, this, &Player::OnPodcastFailed);
}

// Returned by reference so that a caller can place its own request in the window's slot. A
// QPointer turns null when its object is deleted, which frees the slot without further action.
QPointer<cInternet> &Player::pendingRequestSlot()
{
    return pendingRequest;
}

bool Player::GetUseTimeActive() const
{
    // The state is a process-wide flag and not a member, so other code can read it without having
    // the window.
    return ShellFlags::playInfoPending.load();
}

void Player::SetUseTimeActive(bool val)
{
    ShellFlags::playInfoPending.store(val);
}

void Player::addToIndependentChildWidgets(QWidget *widget)
{
    m_independentChildWidgets << widget;
}

void Player::removeFromIndependentChildWidgets(QWidget *widget)
{
    // Adding does not check for duplicates, so a widget added twice is listed twice; this takes
    // out all its entries.
    m_independentChildWidgets.removeAll(widget);
}
