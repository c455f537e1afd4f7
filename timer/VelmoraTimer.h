#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

class QThread;
class VelmoraTimer;

// The player name of the installation settings; it names the single-instance id, the
// application name and the data folder whose database is watched. Set once by the entry point.
extern QString player_name;
// The one watch of the run, set by its constructor; the wake request only logs whether it is set.
extern VelmoraTimer *gTimer;
// Set once by the version-check thread when the helper's version check has finished, whatever
// its outcome; read on the main thread by the install check.
extern std::atomic_bool versioncheck_returned;

// Watches the main program's database and starts the main program in time for a planned
// recording: every five seconds it finds the earliest planned recording that has not ended, and
// from six minutes before its start until its end it makes sure the main program runs. After
// every start decision the checks pause for a minute, so a player that is starting up is not
// started twice.
//
// Thread: lives on the main thread with the database's default connection; the version check
// runs once on a thread of its own and touches nothing but versioncheck_returned.
class VelmoraTimer : public QObject
{
    Q_OBJECT

public:
    // What the watch does to the world, so tests put fakes in its place.
    struct Environment {
        // Starts a program detached, without arguments; false when it could not be started.
        std::function<bool(const QString &program)> startDetached;
        // Whether the main program runs (mac_player_da).
        std::function<bool()> playerRunning;
        // Tells the user something went wrong (a message box on a desktop).
        std::function<void(const QString &text)> notice;
        // Ends the event loop after a quit.
        std::function<void()> quitApplication;
        // Keeps the login item (mac_do_autostart).
        std::function<void()> autostart;
        // The helper's version check, run once on the version-check thread (do_checkVersion).
        std::function<void()> checkVersion;
        // What the install check does when the version check did not finish (InstallBAS).
        std::function<void()> installHelper;
        // The watched file; by default vl_db.db in the user data folder of player_name.
        QString databasePath;
        int checkIntervalMs = 5000;
        int pauseMs = 60000;
        int installCheckMs = 20000;

        // The real world: detached processes, the main program's socket, a message box, the
        // autostart entry and the wake helper on the system bus.
        static Environment system();
    };

    // How close a recording's start less its pre-roll must be for the main program to be
    // started (seconds); it is kept running until the end plus the post-roll.
    static constexpr int StartLeadSecs = 360;
    // The least delay getSecsToNextRecording gives: a wake-up needs some time to be armed.
    static constexpr int MinWakeSecs = 35;
    // How long the version check waits for the helper; the install check comes at 20 s.
    static constexpr int VersionCheckTimeoutMs = 15000;

    explicit VelmoraTimer(QObject *parent = nullptr);
    explicit VelmoraTimer(Environment environment, QObject *parent = nullptr);
    ~VelmoraTimer() override;

    bool quitRequested() const { return m_quit; }
    QDateTime nextStart() const { return m_nextStart; }
    bool isChecking() const { return m_checkTimer.isActive(); }

    // vl_db.db in the user data folder of `playerName`.
    static QString databasePath(const QString &playerName);

    // 0 when no planned recording is pending, else the seconds from now to its start, at least
    // MinWakeSecs. Reads the default connection.
    static int getSecsToNextRecording();

    // The wall clock the watch uses; tests set their own (an empty function restores the real).
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime currentTime();

    void startPlayer();
    bool isPlayerRunning();

    // Waits at most `ms` for the version check to end; false when it still waits for the helper.
    bool waitForVersionCheck(int ms);

public Q_SLOTS:
    void OnExternCall(QString message);
    void slotCheckForStart();
    void DoInstallBAS();

private:
    QDateTime m_nextStart;
    QTimer m_checkTimer;
    QTimer m_pauseTimer;
    QThread *m_versionCheck = nullptr;
    bool m_quit = false;
    bool m_ownsConnection = false;
    Environment m_env;
};
