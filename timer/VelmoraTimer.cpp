#include "timer/VelmoraTimer.h"

#include "core/DetachedStart.h"
#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "store/SqlConnection.h"
#include "timer/SystemGlue.h"
#include "timer/VersionCheckThread.h"
#include "timer/WakeHelperClient.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

QString player_name;
VelmoraTimer *gTimer = nullptr;
std::atomic_bool versioncheck_returned {false};

namespace
{

// The seconds of a pre- or post-roll option (anfang_verlaengern, ende_verlaengern of
// pdb_recording_settings): index 1 to 9, every other value none.
QString overtimeSeconds(const QString &index)
{
    static const int seconds[] = {60, 120, 180, 240, 300, 600, 900, 1800, 3600};
    QString text = QStringLiteral("(CASE %1").arg(index);
    for (int i = 0; i < 9; ++i)
        text += QStringLiteral(" WHEN %1 THEN %2").arg(i + 1).arg(seconds[i]);
    return text + QStringLiteral(" ELSE 0 END)");
}

// One of an item's options: its own row, else the defaults row (sendungen_id 0).
QString option(const QString &column)
{
    return QStringLiteral("coalesce((SELECT o.%1 FROM pdb_recording_settings o WHERE "
                          "o.sendungen_id = s.id LIMIT 1), (SELECT d.%1 FROM "
                          "pdb_recording_settings d WHERE d.sendungen_id = 0 LIMIT 1), 0)")
        .arg(column);
}

// The earliest recording to be made whose span (its start less the pre-roll to its end plus the
// post-roll) has not ended; one that has begun counts. Planned rows (status 1), and rows still
// marked as recording (3): a player that ended during a recording is started again while the
// broadcast lasts, and records the rest. Times are local wall-clock texts on both sides, the
// result the span's start; "now" is bound so a test can set the clock.
const QString &nextRecordingQuery()
{
    static const QString query =
        QStringLiteral(
            "SELECT strftime('%Y-%m-%dT%H:%M:%S', first, 'unixepoch') FROM (SELECT "
            "strftime('%s', s.datum) - %1 AS first, strftime('%s', s.datum) + s.dauer + %2 AS "
            "last FROM pdb_sendungen s WHERE s.status IN (1, 3)) WHERE first IS NOT NULL AND "
            "strftime('%s', :now) + 0 <= last ORDER BY first ASC LIMIT 1")
            .arg(overtimeSeconds(option(QStringLiteral("anfang_verlaengern"))),
                overtimeSeconds(option(QStringLiteral("ende_verlaengern"))));
    return query;
}

// The check runs every five seconds: a failing query is logged when its error changes only.
QString g_lastQueryError;

std::function<QDateTime()> &clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime queryNextStart()
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isOpen())
        return QDateTime();
    QSqlQuery query(db);
    query.prepare(nextRecordingQuery());
    query.bindValue(
        QStringLiteral(":now"), PlayerHelpers::getStringTime(VelmoraTimer::currentTime()));
    if (!query.exec()) {
        const QString error = query.lastError().text();
        if (error != g_lastQueryError)
            qCWarning(lcTimer) << "velmoraTimer: cannot read the planned recordings:" << error;
        g_lastQueryError = error;
        return QDateTime();
    }
    g_lastQueryError.clear();
    if (!query.next())
        return QDateTime();
    return PlayerHelpers::getQDateTime(query.value(0).toString());
}

// A message from another start is outside input: logged shortened and without control
// characters.
QString shownMessage(const QString &message)
{
    QString shown = message.left(200);
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return shown;
}

} // namespace

VelmoraTimer::Environment VelmoraTimer::Environment::system()
{
    Environment env;
    env.startDetached = [](const QString &program) {
        // The player gets none of our descriptors (the database file, the single-instance
        // socket).
        return DetachedStart::start(program) > 0;
    };
    env.playerRunning = [] { return mac_player_da(); };
    env.notice = [](const QString &text) {
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QMessageBox box(
                QMessageBox::Information, QStringLiteral("velmoraTimer"), text, QMessageBox::Ok);
            box.exec();
        } else {
            qCWarning(lcTimer).noquote() << text;
        }
    };
    env.quitApplication = [] { QCoreApplication::quit(); };
    env.autostart = [] { mac_do_autostart(); };
    env.checkVersion = [] {
        WakeHelperClient helper(QDBusConnection::systemBus(), VersionCheckTimeoutMs);
        do_checkVersion(helper);
    };
    env.installHelper = [] { InstallBAS(); };
    return env;
}

VelmoraTimer::VelmoraTimer(QObject *parent)
    : VelmoraTimer(Environment::system(), parent)
{
}

VelmoraTimer::VelmoraTimer(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] { m_checkTimer.start(); });

    if (m_env.databasePath.isEmpty())
        m_env.databasePath = databasePath(player_name);
    // Only ever read: a missing file must stay missing, never become an empty database.
    QSqlDatabase db =
        SqlConnection::openReadOnly(QSqlDatabase::defaultConnection, m_env.databasePath);
    m_ownsConnection = true;
    if (!db.isOpen()) {
        const QString text = tr("Fehler beim Öffnen der Datenbank (%1) %2")
                                 .arg(m_env.databasePath, db.lastError().text());
        if (m_env.notice)
            m_env.notice(text);
        m_quit = true;
        if (m_env.quitApplication)
            m_env.quitApplication();
    }

    connect(&m_checkTimer, &QTimer::timeout, this, &VelmoraTimer::slotCheckForStart);
    m_checkTimer.setInterval(m_env.checkIntervalMs);
    m_checkTimer.start();

    gTimer = this;

    if (m_env.autostart)
        m_env.autostart();

    qCDebug(lcTimer) << "start version check thread...";
    // Never deleted: the check may still wait for the helper when the program ends.
    m_versionCheck = new VersionCheckThread(m_env.checkVersion);
    m_versionCheck->start();
    QTimer::singleShot(m_env.installCheckMs, this, &VelmoraTimer::DoInstallBAS);
}

VelmoraTimer::~VelmoraTimer()
{
    if (gTimer == this)
        gTimer = nullptr;
    if (m_ownsConnection)
        SqlConnection::remove(QString::fromLatin1(QSqlDatabase::defaultConnection));
}

QString VelmoraTimer::databasePath(const QString &playerName)
{
    return PlayerHelpers::getPath(PlayerHelpers::UserDataPath, playerName) +
        QStringLiteral("vl_db.db");
}

int VelmoraTimer::getSecsToNextRecording()
{
    const QDateTime start = queryNextStart();
    if (!start.isValid())
        return 0;
    const qint64 secs = currentTime().secsTo(start);
    return secs < MinWakeSecs ? MinWakeSecs : int(qMin<qint64>(secs, INT_MAX));
}

void VelmoraTimer::setClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

QDateTime VelmoraTimer::currentTime()
{
    const auto &clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

void VelmoraTimer::slotCheckForStart()
{
    const QDateTime start = queryNextStart();
    if (!start.isValid())
        return;
    m_nextStart = start;
    if (!(currentTime().addSecs(StartLeadSecs) < m_nextStart))
        startPlayer();
}

void VelmoraTimer::startPlayer()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
    if (!isPlayerRunning()) {
        qCDebug(lcTimer) << "velmoraTimer: starting" << program << "for the recording at"
                         << m_nextStart;
        if (!m_env.startDetached || !m_env.startDetached(program))
            qCWarning(lcTimer) << "velmoraTimer: cannot start" << program;
    }
    // Also when it ran already: give a starting player time to come up before looking again.
    m_checkTimer.stop();
    m_pauseTimer.start(m_env.pauseMs);
}

bool VelmoraTimer::waitForVersionCheck(int ms)
{
    return m_versionCheck->wait(QDeadlineTimer(ms));
}

bool VelmoraTimer::isPlayerRunning()
{
    return m_env.playerRunning && m_env.playerRunning();
}

void VelmoraTimer::OnExternCall(QString message)
{
    qCDebug(lcTimer).noquote() << "velmoraTimer: message" << shownMessage(message);
    if (!message.contains(QLatin1String("quit"), Qt::CaseInsensitive))
        return;
    m_quit = true;
    if (m_env.quitApplication)
        m_env.quitApplication();
}

void VelmoraTimer::DoInstallBAS()
{
    if (versioncheck_returned) {
        qCDebug(lcTimer) << "version check ok - nothing to do";
        return;
    }
    qCDebug(lcTimer) << "no responce from version check...try to install...";
    if (m_env.installHelper)
        m_env.installHelper();
}
