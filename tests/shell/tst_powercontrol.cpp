#include "FakeLogind.h"
#include "MessageCapture.h"
#include "PrivateSystemBus.h"
#include "TestMain.h"

#include "playback/engine/MAC_FileWrite.h"
#include "playback/engine/MAC_Streamer.h"
#include "recording/LogindPowerControl.h"
#include "recording/ShutdownCountdown.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using velmora::test::FakeLogind;
using velmora::test::MessageCapture;
using velmora::test::PrivateSystemBus;

namespace
{

// A source that only describes the engine's sample format, for feeding a writer by hand.
class SampleSource : public MAC_Streamer
{
public:
    SampleSource() { mDataFormat[1] = engineOutputFormat(); }
    void Start() override { }
    void Reset() override { }
};

void feed(MAC_FileWrite &writer, SampleSource &source, const QByteArray &chunk)
{
    writer.m_streamer = &source;
    writer.m_data = chunk.constData();
    writer.m_dataSize = quint32(chunk.size());
    writer.m_packetCount = quint32(chunk.size() / 8);
    writer.m_packetDescriptions = nullptr;
    writer.AddData();
}

// The data size a WAV file's header announces, as it is on disk now.
quint32 announcedDataSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return quint32(-1);
    const QByteArray header = file.read(MAC_FileWrite::kWavHeaderSize);
    return header.size() == MAC_FileWrite::kWavHeaderSize
        ? qFromLittleEndian<quint32>(header.constData() + 54)
        : quint32(-1);
}

} // namespace

// Power off, keep-awake and the sleep delay through logind, on a private system bus with a
// logind double; the machine's own bus is never reached.
class PowerControlTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSystemBus> m_bus;
    std::unique_ptr<FakeLogind> m_logind;

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = PrivateSystemBus::start();
        QVERIFY2(m_bus, "no private system bus (dbus-daemon missing?)");
        // Before anything asks for the system bus: the program's own control finds this one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->address().toUtf8());
    }

    void init()
    {
        m_logind = std::make_unique<FakeLogind>(m_bus->address());
        QVERIFY(m_logind->isReady());
    }

    void cleanup() { m_logind.reset(); }

    void programsPowerOffReachesLogindWithoutAsking()
    {
        PowerControl::install(nullptr);
        PowerControl::installed()->SystemShutdown();
        QVERIFY(m_logind->calls().contains(QStringLiteral("PowerOff(false)")));
    }

    // The count after a recording that asked for it ends in the program's own control (nothing
    // installed in its place), whose request reaches logind.
    void countdownPowersOffThroughTheProgramsControl()
    {
        PowerControl::install(nullptr);
        auto *countdown = new ShutdownCountdown;
        QSignalSpy finished(countdown, &ShutdownCountdown::finished);
        countdown->setTickMs(1);
        countdown->start();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_logind->calls().contains(QStringLiteral("PowerOff(false)")), 5000);
    }

    void refusalIsLogged()
    {
        m_logind->setRefusal(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        LogindPowerControl control(m_bus->connect(QStringLiteral("refused")));
        MessageCapture capture;
        control.SystemShutdown();
        QCOMPARE(capture
                     .containing(QStringLiteral("SystemShutdown refused: "
                                                "org.freedesktop.DBus.Error.AccessDenied"))
                     .size(),
            1);
        QCOMPARE(capture.containing(QStringLiteral("SystemShutdown...")).size(), 2);
    }

    void keptAwakeExactlyWhileRecording()
    {
        LogindPowerControl control(m_bus->connect(QStringLiteral("awake")));
        // Index 0 is the sleep delay taken at the start.
        QVERIFY(control.holdsSleepDelay());
        QVERIFY(!control.keepsAwake());
        control.setKeepAwake(true);
        control.setKeepAwake(true);
        const auto calls = m_logind->inhibitCalls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(1).what, QStringLiteral("sleep:idle"));
        QCOMPARE(calls.at(1).mode, QStringLiteral("block"));
        QVERIFY(m_logind->isInhibitorOpen(1));
        QVERIFY(control.keepsAwake());
        control.setKeepAwake(false);
        QTRY_VERIFY(!m_logind->isInhibitorOpen(1));
        QVERIFY(m_logind->isInhibitorOpen(0));
    }

    void sleepFindsTheWavHeaderWrittenBeforeTheDelayEnds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("running.wav"));
        SampleSource source;
        MAC_FileWrite writer(QFile::encodeName(path).constData(), MAC_FileWrite::FormatWav);
        const QByteArray samples(44100 * 8, '\x01');
        feed(writer, source, samples);
        // While it runs the header still holds the placeholder.
        QCOMPARE(announcedDataSize(path), 0u);

        const QDBusConnection bus = m_bus->connect(QStringLiteral("sleep"));
        LogindPowerControl control(bus);
        quint32 sizeAtSync = 0;
        bool delayOpenAtSync = false;
        control.setFileSync([&] {
            const int files = MAC_FileWrite::syncOpenFiles();
            sizeAtSync = announcedDataSize(path);
            delayOpenAtSync = m_logind->isInhibitorOpen(0);
            return files;
        });
        PrivateSystemBus::sync(bus);
        m_logind->emitPrepareForSleep(true);
        QTRY_VERIFY(!m_logind->isInhibitorOpen(0));
        QVERIFY(delayOpenAtSync);
        QCOMPARE(sizeAtSync, quint32(samples.size()));
        QVERIFY(!control.holdsSleepDelay());

        // The recording goes on after the sync, and the delay comes back with the wake.
        feed(writer, source, samples);
        m_logind->emitPrepareForSleep(false);
        QTRY_VERIFY(control.holdsSleepDelay());
        QVERIFY(m_logind->isInhibitorOpen(1));
        writer.DeInit();
        QCOMPARE(announcedDataSize(path), quint32(2 * samples.size()));
    }

    void withoutLogindOneLine()
    {
        m_logind.reset();
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("logind: not reachable")));
        LogindPowerControl control(m_bus->connect(QStringLiteral("absent")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("logind")));
        control.setKeepAwake(true);
        QVERIFY(!control.keepsAwake());
        control.SystemShutdown();
    }
};

VELMORA_TEST_MAIN(PowerControlTest)
#include "tst_powercontrol.moc"
