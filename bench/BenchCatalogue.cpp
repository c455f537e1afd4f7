#include "BenchCatalogue.h"

#include "BenchMeter.h"

#include "playback/cChannel.h"
#include "playback/cSender.h"
#include "playback/cStream.h"
#include "service/SenderXMLHandler.h"
#include "service/XmlReader.h"
#include "store/Database.h"

#include <QElapsedTimer>

BenchCatalogue::Steps BenchCatalogue::write(Database &db, const QByteArray &answer)
{
    QList<cSender *> stations;
    QList<cChannel *> channels;
    QList<cStream *> streams;
    QString timestamp, logos, pictures, deletedStations, deletedChannels, deletedStreams;
    SenderXMLHandler handler;
    handler.senderList = &stations;
    handler.channelList = &channels;
    handler.streamList = &streams;
    handler.timestampTarget = &timestamp;
    handler.senderLogoBaseUrlTarget = &logos;
    handler.sendungLogoBaseUrlTarget = &pictures;
    handler.deletedSenderIds = &deletedStations;
    handler.deletedChannelIds = &deletedChannels;
    handler.deletedStreamIds = &deletedStreams;

    Steps out;
    QElapsedTimer step;
    step.start();
    XmlReader reader;
    reader.setHandler(&handler);
    const bool whole = reader.parse(answer);
    out.parse = BenchMeter::seconds(step);
    step.restart();
    const bool s = db.UpdateSenderList(&stations, deletedStations);
    out.stations = BenchMeter::seconds(step);
    step.restart();
    const bool c = db.UpdateChannelList(&channels, deletedChannels);
    out.channels = BenchMeter::seconds(step);
    step.restart();
    const bool t = db.UpdateStreamList(&streams, deletedStreams);
    out.streams = BenchMeter::seconds(step);
    out.ok = whole && s && c && t;
    qDeleteAll(stations);
    qDeleteAll(channels);
    qDeleteAll(streams);
    return out;
}
