/*
 * Tests many catalogue streams side by side. Init_Test fills the queue m_toTest and must run
 * before StartTest, whose testers look for queued work. Queued signals from the testers and the
 * repeating timerEvent then drive the run: a ready tester is handed a stream, and OnStatus turns
 * its first decisive status into a verdict. Until then the stream's id sits in m_pendingIds, so a
 * tester that dies silently does not lose it. The tick refills free places, sends results in
 * batches, starts retry passes and ends the run.
 */
#include "playback/cTestMaster.h"

#include "core/LogCategories.h"
#include "service/RequestText.h"

#include "core/AppConfig.h"
#include "playback/TesterChannelPlayer.h"
#include "playback/cStream.h"
#include "playback/cStreamPlayer.h"
#include "service/RequestText.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>
#include <QtDebug>

std::atomic<cTestMaster *> gMaster {nullptr};

namespace
{

// Testers are started this far apart so that they do not all connect at once.
constexpr int StartFirstMs = 50;
constexpr int StartStepMs = 10;
constexpr int RestartDelayMs = 50;
constexpr int TesterStopWaitMs = 5000;

void logLine(const QString &text)
{
    Log::instance()->writeToFile(QStringLiteral("scanner: ") + text);
}

QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The address as the service reads it back.
QString escapedUrl(const QString &url)
{
    QString out = url;
    // The ampersand has to go first: the lines below put in ampersands themselves, which would
    // otherwise be escaped a second time.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

} // namespace

cTestMaster::cTestMaster(QObject *parent)
    : QObject(parent)
    , m_dumpHook([] { logLine(QStringLiteral("no dump producer installed; no dump made")); })
    , m_quitHook([] { QCoreApplication::quit(); })
{
}

cTestMaster::~cTestMaster()
{
    cTestMaster *self = this;
    // Clears the global pointer only if it still names this object. A failed exchange writes into
    // its first argument, hence the local copy of this.
    gMaster.compare_exchange_strong(self, nullptr);
    const QList<cChannelPlayer *> testers = m_testers;
    // The release has the engine end its thread; its deletion waits for this thread's events,
    // so the objects stay valid while we wait for them here.
    for (cChannelPlayer *tester : testers)
        finishTester(tester, true);
    // Waiting starts only after all testers were told to stop, so they wind down side by side
    // instead of one after the other.
    for (cChannelPlayer *tester : testers) {
        if (!tester->wait(TesterStopWaitMs))
            logLine(QStringLiteral("a tester did not end within %1 ms; left behind")
                        .arg(TesterStopWaitMs));
    }
}

// --- the run -------------------------------------------------------------------------------------

void cTestMaster::Init_Test()
{
    m_handedOut = 0;
    m_toTest.clear();
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral(
        "SELECT rdb_streams.id FROM rdb_streams,rdb_channels WHERE rdb_channels.id = "
        "rdb_streams.channel_id AND format_id != 1 ORDER BY rdb_streams.id LIMIT ?,?"));
    q.addBindValue(0);
    q.addBindValue(StreamsPerRun);
    if (q.exec()) {
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        q.finish();
        for (int id : ids)
            m_toTest.append(loadStream(id));
    } else {
        logLine(QStringLiteral("the catalogue cannot be read"));
    }
    QSettings(QStringLiteral("Velmora"), QStringLiteral("Radio"))
        .setValue(QStringLiteral("scanner_start"), StreamsPerRun);
    m_pass = 0;
    logLine(QStringLiteral("%1 streams to test").arg(m_toTest.size()));
}

// Only half of the allowed testers start here, 35 of 70 at 50, 60 and so on up to 390 ms; the
// first tick fills the other places. With a limit of 1 nothing is planned here and the tick
// creates the only tester.
void cTestMaster::StartTest()
{
    setStatus(0, QStringLiteral("erzeuge tester-Instanzen..."));
    m_clock.start();
    max_instances = DefaultMaxInstances;
    bool ok = false;
    // The setting can only lower the limit: 1 to 69 is taken, while 0, a negative value, 70 and
    // more or text that is no number leaves the default.
    const int configured = AppConfig::instance().maxTester().trimmed().toInt(&ok);
    if (ok && configured > 0 && configured < DefaultMaxInstances)
        max_instances = configured;
    if (max_instances > 1)
        scheduleTesters(max_instances / 2, StartFirstMs, StartStepMs);
    QTimer::singleShot(m_timing.firstTickMs, this, &cTestMaster::timerEvent);
}

// CreateTestInstance checks the limit and the queues again when each shot fires, so planning more
// shots than there are free places does no harm.
void cTestMaster::scheduleTesters(int count, int firstMs, int stepMs)
{
    for (int i = 0; i < count; ++i)
        QTimer::singleShot(firstMs + i * stepMs, this, &cTestMaster::CreateTestInstance);
}

// The tester gets no stream here; that waits for InitDone. The connections are made before init so
// that no signal is missed.
void cTestMaster::CreateTestInstance()
{
    if (m_finished || m_testers.size() >= max_instances ||
        (m_toTest.isEmpty() && m_retestItems.isEmpty()))
        return;
    auto *tester = new TesterChannelPlayer();
    m_testers.append(tester);
    // The clock already runs before a stream is handed out, so a tester whose initialisation hangs
    // also meets the time limit in timerEvent.
    m_testerState[tester].clock.start();
    connect(
        tester, &cChannelPlayer::StatusChanged, this, &cTestMaster::OnStatus, Qt::QueuedConnection);
    connect(tester, &QThread::finished, this, &cTestMaster::OnFinished, Qt::QueuedConnection);
    connect(tester, &cChannelPlayer::InitDone, this, &cTestMaster::onChannelPlayerInitDone,
        Qt::QueuedConnection);
    tester->init();
}

void cTestMaster::onChannelPlayerInitDone()
{
    auto *tester = qobject_cast<cChannelPlayer *>(sender());
    if (!tester || !m_testerState.contains(tester))
        return;
    cStream *stream = nullptr;
    int firstEntry = 0;
    // A playlist waiting for the test of its next entry goes first.
    if (!m_retestItems.isEmpty()) {
        const cTestItem retest = m_retestItems.takeFirst();
        stream = loadStream(retest.stream_id);
        // A retest item carries the index of the next playlist entry in its bandwidth field, not a
        // bit rate.
        firstEntry = retest.bandwidth;
    } else if (!m_toTest.isEmpty()) {
        stream = m_toTest.takeFirst();
        ++m_handedOut;
    } else {
        // Other testers may have taken the last streams meanwhile. This one ends without a stream,
        // so OnFinished logs nothing about it.
        tester->exit(0);
        return;
    }
    // If the tester is dropped or dies, this entry is what brings the stream into the next pass; a
    // verdict removes it.
    m_pendingIds.append(stream->id);
    TesterState &state = m_testerState[tester];
    state.stream = stream;
    state.clock.start();
    tester->m_stream = stream;
    tester->m_reconnectCount = 0;
    if (cStreamPlayer *player = tester->streamPlayer())
        player->m_playlistStartIndex = firstEntry;
    tester->TestUrl(stream->url.trimmed());
}

void cTestMaster::OnStatus(int status)
{
    auto *tester = qobject_cast<TesterChannelPlayer *>(sender());
    if (!tester || !m_testerState.contains(tester) || tester->stopRequested())
        return;
    if (status != 3 && status != 4 && status != 10)
        return;
    TesterState &state = m_testerState[tester];
    // A judged tester is cut off at once; a late report still queued is not a second verdict.
    if (state.judged || !state.stream)
        return;
    cStream *stream = state.stream;
    state.judged = true;
    // Without this a failed stream would count twice in timerEvent, as pending and as failed.
    m_pendingIds.removeOne(stream->id);

    if (status != 10) {
        addFailed(stream);
        finishTester(tester, true);
        return;
    }

    const TesterChannelPlayer::PlayingNote note = tester->playingNote();
    cTestItem item = note.figures;
    item.stream_id = stream->id;
    // With 5 entries and next entry 2, the working result is not reported and entry 2 is tested
    // next. Only the last entry, or one whose next entry is above 10, yields a result. If a later
    // entry fails, the stream counts as failed.
    if (note.playlistEntries > 0 && note.nextEntry < note.playlistEntries) {
        if (note.nextEntry <= 10) {
            // The playlist is tested on from its next entry by another tester.
            cTestItem retest;
            retest.stream_id = stream->id;
            retest.url = item.url;
            retest.bandwidth = note.nextEntry;
            m_retestItems.append(retest);
            finishTester(tester, true);
            return;
        }
        item.format += QStringLiteral(" PL");
    }
    m_results.append(item);
    classifyWorking(stream, item.format);
    finishTester(tester, true);
}

// Handles a tester that ended by itself. Judged and dropped ones were cut off by finishTester, and
// timerEvent refills their places.
void cTestMaster::OnFinished()
{
    auto *tester = qobject_cast<cChannelPlayer *>(sender());
    if (!tester || !m_testerState.contains(tester))
        return;
    const TesterState state = m_testerState.value(tester);
    if (state.stream && !state.judged)
        logLine(QStringLiteral("a tester ended without a verdict on stream %1; tried again later")
                    .arg(state.stream->id));
    finishTester(tester, false);
    if (m_testers.size() < max_instances)
        QTimer::singleShot(RestartDelayMs, this, &cTestMaster::CreateTestInstance);
}

// One tick: drop stuck testers, fill free places, show the status, send one batch, then see
// whether the pass is over. It re-arms itself at its end, so ticks cannot overlap, and the return
// after the final report leaves it off.
void cTestMaster::timerEvent()
{
    if (m_finished)
        return;
    const qint64 elapsed = m_clock.elapsed();
    if ((elapsed / m_timing.secondMs) % 5 == 0) {
        const QList<cChannelPlayer *> testers = m_testers;
        bool dropped = false;
        for (cChannelPlayer *tester : testers) {
            const qint64 t = m_testerState.value(tester).clock.elapsed();
            qCDebug(lcPlayback) << t << " ms";
            if (tester->stopRequested()) {
                finishTester(tester, false);
                tester->quit();
                dropped = true;
            } else if (t > m_timing.testerLimitMs) {
                // Its stream stays pending and is tried again in the next pass.
                logLine(QStringLiteral("a tester gave no verdict within %1 ms; dropped")
                            .arg(m_timing.testerLimitMs));
                finishTester(tester, true);
                dropped = true;
            }
        }
        if (dropped && m_testers.size() < max_instances)
            scheduleTesters(max_instances - int(m_testers.size()), StartStepMs, 0);
    }

    bool scheduled = false;
    if (m_testers.size() < max_instances && (!m_toTest.isEmpty() || !m_retestItems.isEmpty())) {
        scheduleTesters(max_instances - int(m_testers.size()), StartStepMs, 0);
        scheduled = true;
    }

    SetNewStatus();

    // Needs more than a full batch: with 51 results 50 go out and one stays, with exactly 50
    // nothing is sent yet.
    if (m_results.size() > BatchSize) {
        const QList<cTestItem> batch = m_results.mid(0, BatchSize);
        m_results.remove(0, BatchSize);
        sendeDaten(batch, false);
    }

    if (m_testers.isEmpty() && !scheduled && m_toTest.isEmpty() && m_retestItems.isEmpty()) {
        const int failing = int(m_failedWma.size() + m_failedMp3.size() + m_pendingIds.size());
        // The run ends when a pass leaves as many failing streams as it began with, or after 7
        // retries. With 12 failures after the first pass, a retry starts and dead_stream_count
        // becomes 12; 12 failures again end the run, 9 start another retry. No failure in the
        // first pass matches the initial 0 and ends it at once.
        if (failing == dead_stream_count || m_pass >= MaxPasses) {
            setStatus(1, QStringLiteral("Stelle Daten zusammen..."));
            const QList<cTestItem> rest = m_results;
            m_results.clear();
            m_finished = true;
            logLine(QStringLiteral("run over after %1 retry passes; %2 results in the last report")
                        .arg(m_pass)
                        .arg(rest.size()));
            sendeDaten(rest, true);
            if (m_dumpHook)
                m_dumpHook();
            // The quit waits a fixed time, not for the reply. Bound to this object, it does not
            // happen if the scanner is destroyed first.
            QTimer::singleShot(m_timing.quitDelayMs, this, [this] {
                if (m_quitHook)
                    m_quitHook();
            });
            return;
        }
        ++m_pass;
        m_toTest += m_failedWma;
        m_toTest += m_failedMp3;
        for (int id : qAsConst(m_pendingIds)) {
            bool queued = false;
            for (const cStream *s : qAsConst(m_toTest))
                queued = queued || s->id == id;
            if (!queued)
                m_toTest.append(loadStream(id));
        }
        dead_stream_count = int(m_toTest.size());
        m_pendingIds.clear();
        m_failedWma.clear();
        m_failedMp3.clear();
        logLine(QStringLiteral("retry pass %1 with %2 streams").arg(m_pass).arg(dead_stream_count));
        if (max_instances >= 2)
            scheduleTesters(max_instances / 2, StartFirstMs, StartStepMs);
    }
    QTimer::singleShot(m_timing.secondMs, this, &cTestMaster::timerEvent);
}

void cTestMaster::ReceivedData()
{
    setStatus(1, QStringLiteral("Daten Übertragen"));
}

// --- reports -------------------------------------------------------------------------------------

QString cTestMaster::reportText(const QList<cTestItem> &list)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?><Streamscanner>");
    for (const cTestItem &item : list) {
        text += QStringLiteral("<item><streamId>") + QString::number(item.stream_id) +
            QStringLiteral("</streamId><url>") + escapedUrl(item.url) +
            QStringLiteral("</url><format>") + RequestText::escape(item.format) +
            QStringLiteral("</format><bandbreite>") + QString::number(item.bandwidth) +
            QStringLiteral("</bandbreite><nc>") + QString::number(item.nc) +
            QStringLiteral("</nc><abr>") + QString::number(item.abr) +
            QStringLiteral("</abr><sr>") + QString::number(item.sr) +
            QStringLiteral("</sr></item>");
    }
    return text + QStringLiteral("</Streamscanner>");
}

void cTestMaster::sendeDaten(const QList<cTestItem> &list, bool final)
{
    // One request per report, freed once it has reported its end (a plain post does not free
    // itself); one still running when the scanner goes goes with it.
    auto *request = new cInternet(this);
    if (final)
        connect(request, &cInternet::RequestComplete, this, &cTestMaster::ReceivedData);
    connect(request, &cInternet::RequestComplete, request, &QObject::deleteLater);
    request->PostStreamscannerRequest(reportText(list));
}

void cTestMaster::addManuelTestItem(const cTestItem &item)
{
    QMutexLocker lock(&m_liveMutex);
    m_liveItems.append(item);
}

void cTestMaster::SlotSendManuellData()
{
    QList<cTestItem> items;
    {
        // The swap keeps the lock short: engine threads can add items while the report is built
        // and posted, and no item is sent twice.
        QMutexLocker lock(&m_liveMutex);
        items.swap(m_liveItems);
    }
    if (!items.isEmpty())
        sendeDaten(items, false);
}

// --- bookkeeping ---------------------------------------------------------------------------------

void cTestMaster::SetNewStatus()
{
    const int judged = judgedCount();
    m_statusLines[0] = QStringLiteral("Streams: %1 (%2) MP3: %3 | %4 WMA: %5 | %6")
                           .arg(m_toTest.size())
                           .arg(m_handedOut)
                           .arg(m_okMp3.size())
                           .arg(m_failedMp3.size())
                           .arg(m_okWma.size())
                           .arg(m_failedWma.size());
    m_statusLines[1] =
        QStringLiteral("TestInstanzen: %1 | %2 (%3) (%4) Rückmeldungen - Durchlauf: %5")
            .arg(m_testers.size())
            .arg(judged)
            .arg(m_handedOut - judged)
            .arg(m_pendingIds.size())
            .arg(m_pass + 1);
    const qint64 seconds = m_clock.isValid() ? m_clock.elapsed() / 1000 : 0;
    // Time so far per stream handed out, times the streams still waiting or running. After 100 s
    // with 200 handed out, 750 waiting and 50 testers this gives 400 s. The test for 0 avoids a
    // division by zero.
    const qint64 togo =
        m_handedOut > 0 ? seconds * (m_toTest.size() + m_testers.size()) / m_handedOut : 0;
    setStatus(2,
        QStringLiteral("Bisher: ") + clockText(seconds) + QStringLiteral(" - ToGo: ") +
            clockText(togo));
}

void cTestMaster::setStatus(int line, const QString &text)
{
    m_statusLines[line] = text;
    Q_EMIT statusTexts(m_statusLines[0], m_statusLines[1], m_statusLines[2]);
}

int cTestMaster::judgedCount() const
{
    return int(m_okMp3.size() + m_okWma.size() + m_okOther.size() + m_failedMp3.size() +
        m_failedWma.size() + m_failedOther.size());
}

// The format heard replaces the catalogue's id: a stream listed as 2 that plays MP3 becomes 3 and
// lands in m_okMp3. AAC gets 0 but shares that list, and a text matching none of the three keeps
// the loaded id.
void cTestMaster::classifyWorking(cStream *stream, const QString &format)
{
    if (format.contains(QLatin1String("MP3")))
        stream->format_id = 3;
    if (format.contains(QLatin1String("Windows Media")))
        stream->format_id = 2;
    if (format.contains(QLatin1String("AAC"))) {
        stream->format_id = 0;
        m_okMp3.append(stream);
        return;
    }
    if (QList<cStream *> *list = listByFormat(stream->format_id, true))
        list->append(stream);
}

void cTestMaster::addFailed(cStream *stream)
{
    if (QList<cStream *> *list = listByFormat(stream->format_id, false))
        list->append(stream);
}

QList<cStream *> *cTestMaster::listByFormat(int formatId, bool working)
{
    switch (formatId) {
    case 1:
        return working ? &m_okOther : &m_failedOther;
    case 2:
        return working ? &m_okWma : &m_failedWma;
    case 0:
    case 3:
        return working ? &m_okMp3 : &m_failedMp3;
    default:
        return nullptr;
    }
}

cStream *cTestMaster::loadStream(int id)
{
    auto stream = std::make_unique<cStream>();
    stream->Load(id);
    // Growing the vector moves the unique_ptrs, not the records, so the plain pointers in the
    // lists and testers stay valid. A repeated id gets a new record.
    m_streams.push_back(std::move(stream));
    return m_streams.back().get();
}

// stop is false for a tester that has ended or already has a stop request. Calls queued before the
// disconnect can still arrive; the slots refuse them because the tester is gone from
// m_testerState.
void cTestMaster::finishTester(cChannelPlayer *tester, bool stop)
{
    if (stop)
        tester->stop_playing();
    tester->setSelfDestruct(true);
    disconnect(tester, nullptr, this, nullptr);
    RemoveFromTesterList(tester);
}

// Release depends on the tester being found in the list, so a second call for it does nothing and
// the scanner gives up its hold only once.
void cTestMaster::RemoveFromTesterList(cChannelPlayer *tester)
{
    if (m_testers.removeAll(tester) == 0)
        return;
    m_testerState.remove(tester);
    tester->Release();
}
