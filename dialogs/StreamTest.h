#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class TesterChannelPlayer;

// Proves that a stream address plays: a scanner engine (whose output device throws the decoded
// audio away) opens the address, and the first whole second decoded (status code 10) passes the
// test; codes 3, 4 and 9 or the time limit fail it. The engine is released at every end, also
// when the test is destroyed while it runs.
//
// Thread: lives in the GUI thread; the engine reports through queued signals.
class StreamTest : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultLimitMs = 15000;
    static void setLimit(int ms);
    static int limit();

    explicit StreamTest(QObject *parent = nullptr);
    ~StreamTest() override;

    // Starts a test of `url`; a running one is dropped first.
    void start(const QString &url);
    // Drops a running test without a verdict.
    void cancel();
    bool isRunning() const { return m_engine != nullptr; }

Q_SIGNALS:
    // Once per started test. `format` is the format text of what played ("MP3", "AAC"), without
    // the playlist mark.
    void finished(bool ok, const QString &format);

private:
    void onInitDone();
    void onStatus(int status);
    void onLimit();
    void end(bool ok, const QString &format);
    void releaseEngine();

    TesterChannelPlayer *m_engine = nullptr;
    QString m_url;
    QTimer m_limit;
};
