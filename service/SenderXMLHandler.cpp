#include "SenderXMLHandler.h"

#include "store/cRating.h"
#include "playback/cChannel.h"
#include "playback/cSender.h"
#include "playback/cStream.h"

SenderXMLHandler::SenderXMLHandler() = default;

SenderXMLHandler::~SenderXMLHandler() = default;

quint32 SenderXMLHandler::toUnsigned(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

qint32 SenderXMLHandler::toSigned(const QString &text)
{
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

bool SenderXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    if (qName == QLatin1String("Se")) {
        context = StationRecord;
        if (senderList)
            senderList->append(new cSender);
    } else if (qName == QLatin1String("Ch")) {
        context = ChannelRecord;
        if (channelList)
            channelList->append(new cChannel);
    } else if (qName == QLatin1String("St")) {
        context = StreamRecord;
        if (streamList)
            streamList->append(new cStream);
    } else if (qName == QLatin1String("UpdateDBResp") ||
        qName == QLatin1String("UpdateSenderRatingResp") ||
        qName == QLatin1String("UpdatePodcastRatingResp")) {
        context = Header;
    } else if (qName == QLatin1String("Stations")) {
        context = StationList;
    } else if (qName == QLatin1String("Channels")) {
        context = ChannelList;
    } else if (qName == QLatin1String("Streams")) {
        context = StreamList;
    } else if (qName == QLatin1String("deleted")) {
        if (context == StationRecord || context == StationList)
            context = DeletedStations;
        else if (context == ChannelRecord || context == ChannelList)
            context = DeletedChannels;
        else if (context == StreamRecord || context == StreamList)
            context = DeletedStreams;
    } else if (qName == QLatin1String("rating") && atts.count() > 0) {
        if (ratingList) {
            auto *rating = new cRating;
            rating->id = toUnsigned(atts.value(QStringLiteral("id")));
            rating->sum = toUnsigned(atts.value(QStringLiteral("sum")));
            rating->ct = toUnsigned(atts.value(QStringLiteral("ct")));
            ratingList->append(rating);
        }
    }
    currentText.clear();
    return true;
}

bool SenderXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    switch (context) {
    case StationRecord:
        endStationField(qName);
        break;
    case ChannelRecord:
        endChannelField(qName);
        break;
    case StreamRecord:
        endStreamField(qName);
        break;
    case Header:
        endHeaderField(qName);
        break;
    case DeletedStations:
        if (qName == QLatin1String("id"))
            appendId(deletedSenderIds, currentText);
        break;
    case DeletedChannels:
        if (qName == QLatin1String("id"))
            appendId(deletedChannelIds, currentText);
        break;
    case DeletedStreams:
        if (qName == QLatin1String("id"))
            appendId(deletedStreamIds, currentText);
        break;
    default:
        break;
    }
    currentText.clear();
    return true;
}

void SenderXMLHandler::endStationField(const QString &name)
{
    if (!senderList || senderList->isEmpty())
        return;
    cSender *s = senderList->last();
    if (name == QLatin1String("Id"))
        s->id = toUnsigned(currentText);
    else if (name == QLatin1String("N"))
        s->name = currentText;
    else if (name == QLatin1String("U"))
        s->homepage = currentText;
    else if (name == QLatin1String("Logo"))
        s->logo60 = currentText;
    else if (name == QLatin1String("T"))
        s->typ_id = toSigned(currentText);
    else if (name == QLatin1String("L"))
        s->land_id = toSigned(currentText);
}

void SenderXMLHandler::endChannelField(const QString &name)
{
    if (!channelList || channelList->isEmpty())
        return;
    cChannel *c = channelList->last();
    if (name == QLatin1String("Id"))
        c->id = toUnsigned(currentText);
    else if (name == QLatin1String("SId"))
        c->station_id = toUnsigned(currentText);
    else if (name == QLatin1String("N"))
        c->name = currentText;
    else if (name == QLatin1String("Tx"))
        c->description = currentText;
    else if (name == QLatin1String("Tx_ENG"))
        c->description_en = currentText;
    else if (name == QLatin1String("S"))
        c->SetSprache(currentText);
    else if (name == QLatin1String("G"))
        c->SetGenre(currentText);
    else if (name == QLatin1String("TimeCreated"))
        c->creationtime = currentText;
    else if (name == QLatin1String("TimeChanged"))
        c->changetime = currentText;
}

void SenderXMLHandler::endStreamField(const QString &name)
{
    if (!streamList || streamList->isEmpty())
        return;
    cStream *s = streamList->last();
    if (name == QLatin1String("U"))
        s->url = currentText;
    else if (name == QLatin1String("Id"))
        s->id = toUnsigned(currentText);
    else if (name == QLatin1String("CId"))
        s->channel_id = toUnsigned(currentText);
    else if (name == QLatin1String("F"))
        s->format_id = toSigned(currentText);
    else if (name == QLatin1String("Q"))
        s->quality = toSigned(currentText);
}

void SenderXMLHandler::endHeaderField(const QString &name)
{
    if (name == QLatin1String("SenderlogoBaseUrl")) {
        if (senderLogoBaseUrlTarget)
            *senderLogoBaseUrlTarget = currentText;
    } else if (name == QLatin1String("SendunglogoBaseUrl")) {
        if (sendungLogoBaseUrlTarget)
            *sendungLogoBaseUrlTarget = currentText;
    } else if (name == QLatin1String("Timestamp")) {
        if (timestampTarget)
            *timestampTarget = currentText;
    } else if (name == QLatin1String("MorePages")) {
        morePages = toSigned(currentText);
    } else if (name == QLatin1String("Page")) {
        page = toSigned(currentText);
    }
}

void SenderXMLHandler::appendId(QString *target, const QString &id)
{
    if (!target || id.isEmpty())
        return;
    if (!target->isEmpty())
        target->append(QLatin1Char(','));
    target->append(id);
}

bool SenderXMLHandler::characters(const QString &text)
{
    currentText.append(text);
    return true;
}

bool SenderXMLHandler::ignorableWhitespace(const QString &)
{
    return true;
}

bool SenderXMLHandler::processingInstruction(const QString &, const QString &)
{
    return true;
}

bool SenderXMLHandler::fatalError(const XmlParseError &)
{
    return true;
}
