#pragma once

#include "playback/cTestItem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TesterChannelPlayer;
class cChannelPlayer;
class cStream;

// The stream scanner, a maintenance mode of the program. In the stream-scanner mode it tests the
// stream addresses of the catalogue on many playback engines at once (testers), retries the
// failed ones in further passes, reports every result to the service as plain XML, and at the
// end has the station-database dump produced and the program quit. In the live-check mode it
// only reports the streams the user played (addManuelTestItem, SlotSendManuellData).
//
// A tester is judged by its status codes: 10 (the first second decoded) means the stream works,
// 3 and 4 mean it failed; a tester without a judgement after the tester limit is dropped and its
// stream tried again in the next pass.
//
// Thread: lives in the GUI thread, where all its slots and its whole state live; testers reach it
// through queued signals. Only the live items are handed in from engine threads, under their own
// lock (m_liveMutex). No lock is ever held while waiting for a tester.
class cTestMaster : public QObject
{
    Q_OBJECT

public:
    // The times of a run; tests make them short.
    struct Timing {
        int secondMs = 1000; // one tick; the testers are looked at every fifth
        int firstTickMs = 5000; // from StartTest to the first tick
        int testerLimitMs = 70000; // a tester without a judgement after this is dropped
        int quitDelayMs = 90000; // from the final report to the quit
    };
    // Streams tested per run, and the largest number of testers at once.
    static constexpr int StreamsPerRun = 1000;
    static constexpr int DefaultMaxInstances = 70;
    // Results go out in batches of this size while the run lasts.
    static constexpr int BatchSize = 50;
    // Retry passes at most.
    static constexpr int MaxPasses = 7;

    explicit cTestMaster(QObject *parent = nullptr);
    // Stops and releases the testers that still run, waiting for each at most 5 s.
    ~cTestMaster() override;

    void setTiming(const Timing &timing) { m_timing = timing; }
    // What the end of a run does: produce the dump (the shell installs its producer; without one
    // a line is logged) and quit the program (by default the application's quit).
    void setDumpHook(std::function<void()> hook) { m_dumpHook = std::move(hook); }
    void setQuitHook(std::function<void()> hook) { m_quitHook = std::move(hook); }
    // Prepares a run: the first 1000 streams of a known channel whose format is not 1.
    void Init_Test();
    // The reply of `list`: the XML text sendeDaten posts.
    static QString reportText(const QList<cTestItem> &list);
    // Whether a run has ended (the final report went out).
    bool finished() const { return m_finished; }

    // Any thread: a stream the user played, to be reported by SlotSendManuellData.
    void addManuelTestItem(const cTestItem &item);

    int max_instances = DefaultMaxInstances;
    // Streams queued for the last retry pass; the run ends when a pass leaves as many failing.
    int dead_stream_count = 0;

public Q_SLOTS:
    void StartTest();
    void CreateTestInstance();
    void onChannelPlayerInitDone();
    void OnStatus(int status);
    void OnFinished();
    void timerEvent();
    void ReceivedData();
    void SlotSendManuellData();

Q_SIGNALS:
    // The three lines of the scanner's status display.
    void statusTexts(const QString &first, const QString &second, const QString &third);

private:
    // What the scanner knows about one tester.
    struct TesterState {
        cStream *stream = nullptr; // the stream handed to it, null before
        QElapsedTimer clock; // since the stream was handed out
        bool judged = false;
    };

    void sendeDaten(const QList<cTestItem> &list, bool final);
    void SetNewStatus();
    void RemoveFromTesterList(cChannelPlayer *tester);
    // Stops a tester, cuts it off from the scanner and releases it.
    void finishTester(cChannelPlayer *tester, bool stop);
    void scheduleTesters(int count, int firstMs, int stepMs);
    cStream *loadStream(int id);
    void setStatus(int line, const QString &text);
    void classifyWorking(cStream *stream, const QString &format);
    void addFailed(cStream *stream);
    // The list of working or failed streams of a format id (3 and 0 MP3 and AAC, 2 Windows
    // Media, 1 other); null for an unknown id.
    QList<cStream *> *listByFormat(int formatId, bool working);
    int judgedCount() const;

    Timing m_timing;
    std::function<void()> m_dumpHook;
    std::function<void()> m_quitHook;

    QList<cChannelPlayer *> m_testers;
    QHash<cChannelPlayer *, TesterState> m_testerState;
    QList<cStream *> m_failedMp3, m_failedWma, m_failedOther;
    QList<cStream *> m_okMp3, m_okWma, m_okOther;
    QList<cTestItem> m_results;
    QList<cTestItem> m_retestItems;
    QList<int> m_pendingIds;
    QList<cStream *> m_toTest;
    // Every stream record of the run; the lists above and the testers only point into it.
    std::vector<std::unique_ptr<cStream>> m_streams;
    QString m_statusLines[3];
    int m_handedOut = 0;
    int m_pass = 0;
    bool m_finished = false;
    QElapsedTimer m_clock;

    QMutex m_liveMutex;
    QList<cTestItem> m_liveItems; // under m_liveMutex
};

// The scanner of the live-check mode, set by the shell; null otherwise. Engine threads read it.
extern std::atomic<cTestMaster *> gMaster;
