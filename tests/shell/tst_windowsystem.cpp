// The real program under a real X server with a window manager: a window drag that the window
// manager takes leaves no press behind, so one click on the close button then ends the program.
// The offscreen platform has no window manager that could take the release of a drag. Needs
// Xvfb, openbox and xdotool: without them the test is skipped, unless REQUIRE_DESKTOP is set
// (as in CI), where a missing one fails it.

#include "ProgramInstallation.h"
#include "TestMain.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace velmora::test;

namespace
{

// The shipped skin's close button, in window coordinates: the main view lies at (0, 56) and the
// button, 14 pixels wide, at (190, 16) in it.
constexpr QPoint kCloseButton(197, 79);
// A point of the main view's own background, in its dark title band.
constexpr QPoint kBackground(100, 70);

} // namespace

class WindowSystemTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_manager;
    QString m_display;

    // Runs `program` on the test's display; its standard output, or a null array when it failed.
    QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 10000)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), m_scratch.path());
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return QByteArray();
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return QByteArray();
        const QByteArray out = process.readAllStandardOutput();
        return out.isNull() ? QByteArray("") : out;
    }

    bool xdotool(const QStringList &arguments)
    {
        return !run(QStringLiteral("xdotool"), arguments).isNull();
    }

    // The program's window, once it is shown: its id and its top-left corner on the screen.
    bool findWindow(qint64 pid, QString *id, QPoint *origin)
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const QByteArray found = run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(pid)});
            const QList<QByteArray> ids = found.trimmed().split('\n');
            for (const QByteArray &candidate : ids) {
                if (candidate.isEmpty())
                    continue;
                const QString geometry = QString::fromLatin1(run(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                        QString::fromLatin1(candidate)}));
                const auto value = [&geometry](const char *key) {
                    const QRegularExpression line(
                        QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                        QRegularExpression::MultilineOption);
                    const QRegularExpressionMatch match = line.match(geometry);
                    return match.hasMatch() ? match.captured(1).toInt() : -1;
                };
                // The main window, not the splash or a helper window.
                if (value("WIDTH") >= 900 && value("HEIGHT") >= 600) {
                    *id = QString::fromLatin1(candidate);
                    *origin = QPoint(value("X"), value("Y"));
                    return true;
                }
            }
            QThread::msleep(200);
        }
        return false;
    }

    bool toolsArePresent(QString *missing) const
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                *missing = QLatin1String(tool);
                return false;
            }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString missing;
        if (!toolsArePresent(&missing)) {
            if (qEnvironmentVariableIsSet("REQUIRE_DESKTOP"))
                QFAIL(qPrintable(missing + QStringLiteral(" is missing")));
            QSKIP(qPrintable(missing + QStringLiteral(" is missing: no X server to test under")));
        }
        QVERIFY(m_scratch.isValid());
        // The server picks a free display itself and names it on its standard output.
        m_server = std::make_unique<QProcess>();
        m_server->start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        QDeadlineTimer deadline(20000);
        while (!number.contains('\n') && !deadline.hasExpired() &&
            m_server->state() != QProcess::NotRunning) {
            m_server->waitForReadyRead(100);
            number += m_server->readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "the X server did not name its display");
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

        m_manager = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), m_scratch.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_scratch.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_manager->setProcessEnvironment(env);
        m_manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The manager is up once it has named itself on the root window.
        const auto managed = [this] {
            return run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains("window id");
        };
        QTRY_VERIFY_WITH_TIMEOUT(managed(), 20000);
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {m_manager.get(), m_server.get()}) {
            if (!process || process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // After the window manager took a drag of the window, one click on the close button ends
    // the program.
    void oneClickClosesAfterADragTheWindowManagerTook()
    {
        ServiceDouble service;
        TestIniValues values = iniFor(service);
        // Quiet: nothing reads the program's output until it ends.
        values.modus = QString();
        Installation install(values);
        QVERIFY(install.ok());
        std::unique_ptr<QProcess> program = install.start({}, m_display);
        QVERIFY(program->waitForStarted(10000));
        const auto stop = qScopeGuard([&] {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished();
            }
        });
        QString window;
        QPoint origin;
        QVERIFY2(findWindow(program->processId(), &window, &origin),
            program->readAll().right(4000).constData());
        // Let the start settle: the window shows its skin before the pointer comes.
        QTest::qWait(1500);

        // A drag on the window's own background: the window goes to the window manager.
        const QPoint from = origin + kBackground;
        QVERIFY(xdotool(
            {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())}));
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        // The button stays down until the window manager moves the window, however late a
        // loaded machine lets the program hand the drag over.
        const auto pointTo = [this](const QPoint &at) {
            return xdotool(
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        };
        QString movedWindow;
        QPoint moved = origin;
        QDeadlineTimer dragging(30000);
        for (int step = 1; moved == origin && !dragging.hasExpired(); ++step) {
            QVERIFY(pointTo(from + QPoint(qMin(step, 12) * 10, qMin(step, 12) * 5)));
            QTest::qWait(100);
            QVERIFY(findWindow(program->processId(), &movedWindow, &moved));
        }
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QVERIFY2(moved != origin, "the window manager did not move the window");
        // The move has ended once the pointer moves without the window.
        QDeadlineTimer ending(30000);
        for (QPoint before;;) {
            before = moved;
            QVERIFY(pointTo(before + kBackground + QPoint(0, 20)));
            QTest::qWait(200);
            QVERIFY(findWindow(program->processId(), &movedWindow, &moved));
            if (moved == before)
                break;
            QVERIFY2(!ending.hasExpired(), "the window manager went on moving the window");
        }

        // One click on the close button.
        const QPoint close = moved + kCloseButton;
        QVERIFY(xdotool(
            {QStringLiteral("mousemove"), QString::number(close.x()), QString::number(close.y())}));
        QTest::qWait(300);
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY2(program->waitForFinished(20000), "one click on the close button did not close");
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }
};

VELMORA_TEST_MAIN(WindowSystemTest)
#include "tst_windowsystem.moc"
