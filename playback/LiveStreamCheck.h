#pragma once

#include "playback/cTestItem.h"

#include <QObject>

// The receiver of the live-stream check: in that mode every channel player that closes a
// listening period of a catalogue stream hands it an item and asks it to report. The stream
// scanner installs itself here in that mode; without one nothing is handed out.
//
// Thread: lives in the GUI thread. addManuelTestItem() is called on engine threads, so
// implementations lock their list; SlotSendManuellData() runs in the GUI thread.
class LiveStreamCheck : public QObject
{
    Q_OBJECT

public:
    explicit LiveStreamCheck(QObject *parent = nullptr);
    ~LiveStreamCheck() override;

    // The installed receiver or null.
    static LiveStreamCheck *installed();
    // Not owned; null removes it.
    static void install(LiveStreamCheck *check);

    virtual void addManuelTestItem(const cTestItem &item) = 0;

public Q_SLOTS:
    virtual void SlotSendManuellData() = 0;
};
