/*
 * Serves a few MP3 stations from a local stream server and describes them in a catalogue answer.
 * The station number ties both halves together: it forms the stream's route and is the id of the
 * station, channel and stream rows. The catalogue takes its addresses from the stream server, so
 * that server must be able to give its URLs before the answer is built.
 */
#include "DemoStations.h"

#include "AudioFixtures.h"
#include "ServiceDouble.h"
#include "StreamServer.h"

#include <QDateTime>

namespace velmora::test::DemoStations
{

namespace
{
const char *const kNames[Count] = {"Demo Eins", "Demo Zwei", "Demo Drei"};
}

void addStreams(StreamServer &streams, int maxMs)
{
    // One four-second clip is encoded once and shared by all routes.
    const EncodedAudio mp3 = AudioFixtures::encodeMp3(4.0);
    for (int id = 1; id <= Count; ++id) {
        StreamServer::Response response = StreamServer::Response::audio(mp3.bytes);
        response.endless = true;
        // 128000 / 8 = 16000 bytes a second matches the encoder's default of 128 kbit/s, so the
        // clip's four seconds take about four seconds to send.
        response.bytesPerSecond = 128000 / 8;
        response.maxMs = maxMs;
        streams.setRoute("/demo/" + QByteArray::number(id) + ".mp3", response);
    }
}

QByteArray catalogue(const StreamServer &streams)
{
    QByteArray stations;
    QByteArray channels;
    QByteArray streamRows;
    for (int id = 1; id <= Count; ++id) {
        // Ids count from 1 and the array from 0: id 2 gives "Demo Zwei", streamed from
        // /demo/2.mp3.
        const QByteArray name = kNames[id - 1];
        const QByteArray number = QByteArray::number(id);
        stations += "<Se><Id>" + number + "</Id><N>" + name +
            "</N><U>http://127.0.0.1/</U>"
            "<Logo></Logo><T>1</T><L>2</L></Se>";
        channels += "<Ch><Id>" + number + "</Id><SId>" + number + "</SId><N>" + name +
            "</N><Tx>Demo</Tx><Tx_ENG>Demo</Tx_ENG><S>3</S><G>1</G>"
            "<TimeCreated>20240101000000</TimeCreated><TimeChanged>20240101000000</TimeChanged></"
            "Ch>";
        streamRows += "<St><U>" + streams.url("/demo/" + number + ".mp3").toEncoded() + "</U><Id>" +
            number + "</Id><CId>" + number + "</CId><F>3</F><Q>128</Q></St>";
    }
    return "<?xml version=\"1.0\"?><UpdateDBResp><Timestamp>" +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() +
        "</Timestamp><Page>1</Page><MorePages>0</MorePages><Stations>" + stations +
        "</Stations><Channels>" + channels + "</Channels><Streams>" + streamRows +
        "</Streams></UpdateDBResp>";
}

void answerCatalogue(ServiceDouble &service, const StreamServer &streams)
{
    // Built once, so both requests get identical bytes, timestamp included. Addresses are fixed at
    // this moment.
    const QByteArray answer = catalogue(streams);
    service.onRequest(QStringLiteral("UpdateDB"), ServiceAnswer::xml(answer));
    service.onRequest(QStringLiteral("UpdateChannel"), ServiceAnswer::xml(answer));
}

} // namespace velmora::test::DemoStations
