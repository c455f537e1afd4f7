#pragma once

#include <QThread>

#include <atomic>

class cInternet;

// A short-lived thread that sends one single message without holding up its creator: a station of
// the catalogue that started playing (mode 0, `id` the channel) or a programme-guide broadcast
// planned for recording (mode 1, `id` the sendung id, `secondId` the vorschau id).
//
// The creator makes it without parent, sets the three values and starts it (or calls send()); it
// keeps no pointer. The request lives in the new thread and is freed there when the thread ends;
// the thread object frees itself once the thread has finished.
//
// Thread: made, started and freed on the creator's thread (which runs an event loop); run(), the
// request and loaded() on the new thread.
class cInternetThread : public QThread
{
    Q_OBJECT

public:
    enum Mode { RecentStation = 0, RecordingEntry = 1 };

    explicit cInternetThread(QObject *parent = nullptr);
    ~cInternetThread() override;

    // Makes, fills and starts one report thread.
    static void send(int mode, int id, int secondId = 0);
    // Report threads made and not yet freed.
    static int instances();

    int id = 0;
    int secondId = 0;
    int mode = RecentStation;
    cInternet *internet = nullptr; // the request, while the thread runs

public Q_SLOTS:
    // The request has ended: the thread's event loop ends, and with it the thread. Called in
    // the report thread.
    void loaded(int request);

protected:
    void run() override;

private:
    static std::atomic<int> s_instances;
};
