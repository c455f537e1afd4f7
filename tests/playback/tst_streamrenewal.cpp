#include "ChannelPlayerKit.h"
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "playback/StreamSet.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStream.h"
#include "playback/cUserDefinedStation.h"

#include <QSqlQuery>

#include <memory>

using namespace velmora::test;

namespace
{

// The addresses of the listening periods written so far, oldest first.
QStringList listenedAddresses()
{
    return ServiceTestEnvironment::rows(
        QStringLiteral("select url from listen_time order by rowid"));
}

QStringList urls(const QList<cStream *> &streams)
{
    QStringList out;
    for (const cStream *stream : streams)
        out << stream->url;
    return out;
}

} // namespace

// A station whose streams are built anew (an own station after its address was edited): the
// next play takes the new streams, while an engine that plays the station keeps the records it
// plays from until it ends. Also built with AddressSanitizer, which fails the run on any read of
// a record freed under an engine.
class StreamRenewalTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceTestEnvironment> env;
    ChannelRows channels {700};
    using Rig = ScriptedRig;

    static std::unique_ptr<cUserDefinedStation> ownStation(const QString &address)
    {
        auto station = std::make_unique<cUserDefinedStation>();
        station->id = 9;
        station->stream_url = address;
        return station;
    }

private Q_SLOTS:
    void initTestCase() { env = std::make_unique<ServiceTestEnvironment>(); }
    void init() { ServiceTestEnvironment::exec(QStringLiteral("delete from listen_time")); }

    void renewedStreamsComeFromTheCurrentData_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("own station, edited address") << true;
        QTest::newRow("catalogue channel, changed rows") << false;
    }
    void renewedStreamsComeFromTheCurrentData()
    {
        QFETCH(bool, own);
        std::unique_ptr<cChannel> channel;
        if (own) {
            channel = ownStation(QStringLiteral("ok:old"));
        } else {
            channel = channels.with({QStringLiteral("ok:old")});
        }
        const std::shared_ptr<const StreamSet> kept = channel->streamSet();
        QVERIFY(kept);
        QCOMPARE(urls(channel->GetStreams()), QStringList {"ok:old"});

        if (own) {
            static_cast<cUserDefinedStation *>(channel.get())->stream_url =
                QStringLiteral("ok:new");
        } else {
            QSqlQuery q(Database::instance()->connection());
            q.prepare(QStringLiteral("update rdb_streams set url = 'ok:new' where channel_id = ?"));
            q.addBindValue(channel->id);
            QVERIFY(q.exec());
        }
        // Until it is renewed the channel keeps what it loaded.
        QCOMPARE(urls(channel->GetStreams()), QStringList {"ok:old"});
        channel->renewStreams();
        QCOMPARE(urls(channel->GetStreams()), QStringList {"ok:new"});
        QVERIFY(channel->streamSet() != kept);
        // A share taken before stays whole, after the channel's end too.
        channel.reset();
        QCOMPARE(urls(kept->streams()), QStringList {"ok:old"});
    }

    void channelWithoutStreamsHasNoSet()
    {
        auto channel = channels.with({});
        QVERIFY(!channel->streamSet());
        channel->renewStreams();
        QVERIFY(channel->GetStreams().isEmpty());
    }

    void editWhilePlayingLeavesTheEngineItsStream()
    {
        auto station = ownStation(QStringLiteral("ok:old"));
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(station.get()));

        station->stream_url = QStringLiteral("ok:new");
        station->renewStreams();
        QCOMPARE(urls(station->GetStreams()), QStringList {"ok:new"});
        QCOMPARE(rig.engine->m_stream->url, QStringLiteral("ok:old"));

        // A reconnect stays on the list the engine was given.
        reportFromStreamPlayer(rig.engine, 2);
        QVERIFY(rig.reports->waitForCount(0, 2));
        QCOMPARE(rig.opened(), (QStringList {"ok:old", "ok:old"}));

        // Its listening period, written at its end, names the address it played.
        rig.clock.advance(5000);
        QVERIFY(releaseAndWaitForEnd(rig.takeEngine()));
        QCOMPARE(listenedAddresses(), QStringList {"ok:old"});

        // The next play takes the new address.
        Rig next;
        QVERIFY(startEngine(next.engine));
        QVERIFY(next.playChannel(station.get()));
        QCOMPARE(next.opened(), QStringList {"ok:new"});
    }

    void editBeforePlayingTakesEffectAtOnce()
    {
        auto station = ownStation(QStringLiteral("ok:old"));
        QCOMPARE(urls(station->GetStreams()), QStringList {"ok:old"});
        station->stream_url = QStringLiteral("ok:new");
        station->renewStreams();
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(station.get()));
        reportFromStreamPlayer(rig.engine, 2);
        QVERIFY(rig.reports->waitForCount(0, 2));
        QCOMPARE(rig.opened(), (QStringList {"ok:new", "ok:new"}));
    }

    void engineKeepsEveryListItPlayedUntilItEnds()
    {
        // The stream an engine plays may still be read in its thread while a play request
        // moves it on to another station, so no list it played from may go before it ends.
        auto first = ownStation(QStringLiteral("ok:first"));
        auto second = channels.with({QStringLiteral("ok:second")});
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        QVERIFY(rig.playChannel(first.get()));
        const std::weak_ptr<const StreamSet> firstList = first->streamSet();
        first->stream_url = QStringLiteral("ok:edited");
        first->renewStreams();
        rig.engine->PlayChannel(second.get());
        QVERIFY(rig.reports->waitForCount(0, 2));
        QCOMPARE(rig.opened(), (QStringList {"ok:first", "ok:second"}));
        QVERIFY(!firstList.expired());
        QVERIFY(releaseAndWaitForEnd(rig.takeEngine()));
        QVERIFY(firstList.expired());
    }

    void playingTheSameStationAgainKeepsOneShare()
    {
        auto station = ownStation(QStringLiteral("ok:a"));
        const std::shared_ptr<const StreamSet> set = station->streamSet();
        const long before = set.use_count();
        Rig rig;
        QVERIFY(startEngine(rig.engine));
        for (int round = 1; round <= 3; ++round) {
            rig.engine->PlayChannel(station.get());
            QVERIFY(rig.reports->waitForCount(0, round));
        }
        QCOMPARE(set.use_count(), before + 2); // the engine's current list and its kept one
        QVERIFY(releaseAndWaitForEnd(rig.takeEngine()));
        QCOMPARE(set.use_count(), before);
    }
};

VELMORA_TEST_MAIN(StreamRenewalTest)
#include "tst_streamrenewal.moc"
