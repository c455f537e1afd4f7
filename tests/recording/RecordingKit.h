#pragma once

// Helpers of the recording tests: stations and broadcasts written into the store, options rows,
// a keeper of the notices the recording side raises, engines the clock makes through a factory
// the test controls, and readers of the files a recording left.

#include "StoreInstance.h"

#include "core/PlayerHelpers.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayer.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingNotices.h"
#include "recording/ShutdownCountdown.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"

#include <QFile>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <functional>

namespace velmora::test
{

// A station "<name>" (channel "Live", so its display name is the station's name) with streams
// of the engine's format in the given order.
inline void addStation(
    StoreInstance &store, int channelId, const QString &name, const QStringList &urls)
{
    QVERIFY(
        store.exec(QStringLiteral("insert or replace into rdb_stations (id, name) values (?, ?)"),
            {channelId, name}));
    QVERIFY(store.exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                                      "changetime) values (?, ?, 'Live', '')"),
        {channelId, channelId}));
    QVERIFY(
        store.exec(QStringLiteral("delete from rdb_streams where channel_id = ?"), {channelId}));
    for (int i = 0; i < urls.size(); ++i)
        QVERIFY(
            store.exec(QStringLiteral("insert into rdb_streams (id, channel_id, url, format_id, "
                                      "quality) values (?, ?, ?, 3, ?)"),
                {channelId * 10 + i, channelId, urls.at(i), 100 - i}));
}

// A broadcast row with the given columns (id, status, datum and dauer at least).
inline void addBroadcast(StoreInstance &store, int id, const QVariantMap &columns)
{
    QStringList names {QStringLiteral("id")};
    QStringList marks {QStringLiteral("?")};
    QVariantList values {id};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    QVERIFY(store.exec(QStringLiteral("insert or replace into pdb_sendungen (%1) values (%2)")
                           .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values));
}

struct Options {
    int runterfahren = 0;
    int anfang = 0;
    int ende = 0;
    int format = 0;
    int formatSetting = 0;
    int schneiden = 0;
};

// The options row of `id` (0: the defaults).
inline void setOptions(StoreInstance &store, int id, const Options &o)
{
    QVERIFY(
        store.exec(QStringLiteral("insert or replace into pdb_recording_settings (sendungen_id, "
                                  "runterfahren, anfang_verlaengern, ende_verlaengern, "
                                  "aufnahme_format, format_setting, schneiden) values (?, ?, ?, "
                                  "?, ?, ?, ?)"),
            {id, o.runterfahren, o.anfang, o.ende, o.format, o.formatSetting, o.schneiden}));
}

inline QString stamp(const QDateTime &time)
{
    return PlayerHelpers::getStringTime(time);
}

// Keeps the notices and countdowns instead of showing them.
class KeptNotices : public RecordingNotices
{
public:
    QStringList titles;
    QStringList texts;
    QList<QPointer<ShutdownCountdown>> countdowns;
    void showNotice(const QString &title, const QString &text, int, QObject *) override
    {
        titles << title;
        texts << text;
    }
    void showShutdownCountdown(ShutdownCountdown *countdown) override { countdowns << countdown; }
};

// Makes the clock's engines with `make` and counts them; restores the real engine when it goes.
class EngineFactoryScope
{
public:
    explicit EngineFactoryScope(std::function<cChannelPlayer *()> make)
    {
        cSendung::setEngineFactory([this, make] {
            ++m_made;
            return make();
        });
    }
    ~EngineFactoryScope() { cSendung::setEngineFactory(nullptr); }
    int made() const { return m_made; }

private:
    std::atomic<int> m_made {0};
};

// A stream player that connects and then waits for ever, reporting nothing: the engine stays in
// its connecting phase, so the test feeds the broadcast's reports itself.
class SilentStreamPlayer : public cStreamPlayer
{
public:
    bool PlayStream(const QString &) override { return true; }
};

class SilentChannelPlayer : public cChannelPlayer
{
public:
    using cChannelPlayer::cChannelPlayer;

protected:
    cStreamPlayer *createStreamPlayer() override { return new SilentStreamPlayer; }
};

// Takes every entry of `id` off the clock and releases its engine.
inline void forget(int id)
{
    RecordingControl::instance()->removeRecording(id);
    Database::instance()->RemoveChannelPlayer(id);
}

inline QList<int> ids(const QList<control_item> &entries)
{
    QList<int> out;
    for (const control_item &item : entries)
        out << item.id;
    return out;
}

inline QDateTime entryTime(const QList<control_item> &entries, int id)
{
    for (const control_item &item : entries) {
        if (item.id == id)
            return item.time;
    }
    return QDateTime();
}

// The file rows of a broadcast, in part order.
inline QStringList fileRows(StoreInstance &store, int id)
{
    QStringList out;
    for (const QVariant &v : store.column(QStringLiteral("select dateiname from "
                                                         "rel_sendungen_dateien where sendungen_id "
                                                         "= ? order by index_nr, rowid"),
             {id}))
        out << v.toString();
    return out;
}

} // namespace velmora::test
