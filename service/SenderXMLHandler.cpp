#include "SenderXMLHandler.h"

#include "cRating.h"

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

bool SenderXMLHandler::startElement(const QString &, const QString &, const QString &qName,
                                    const XmlAttributes &atts)
{
    if (qName == QLatin1String("Se")) {
        context = StationRecord;
    } else if (qName == QLatin1String("Ch")) {
        context = ChannelRecord;
    } else if (qName == QLatin1String("St")) {
        context = StreamRecord;
    } else if (qName == QLatin1String("UpdateDBResp")
               || qName == QLatin1String("UpdateSenderRatingResp")
               || qName == QLatin1String("UpdatePodcastRatingResp")) {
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

void SenderXMLHandler::endStationField(const QString &)
{
}

void SenderXMLHandler::endChannelField(const QString &)
{
}

void SenderXMLHandler::endStreamField(const QString &)
{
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
