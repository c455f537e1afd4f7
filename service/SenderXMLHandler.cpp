/*
 * Reads catalogue answers as a small state machine and gives derived parsers their number reading
 * and text buffer. Start tags set context and append an empty row; characters() gathers text; end
 * tags hand that text to the field method of the context, which writes into the last row. A record
 * id that cannot be read only marks the record, and the record's own end tag deals with it. Target
 * pointers are optional: what belongs to an unset one is read and dropped.
 */
#include "SenderXMLHandler.h"

#include "core/OutsideText.h"
#include "store/CatalogueRows.h"
#include "store/Log.h"
#include "store/cRating.h"

#include <limits>

namespace
{

// The catalogue's records keep their ids in signed 32-bit fields.
constexpr quint32 kRecordIdLimit = quint32(std::numeric_limits<qint32>::max());

} // namespace

SenderXMLHandler::SenderXMLHandler() = default;

SenderXMLHandler::~SenderXMLHandler() = default;

// Empty text, text that is no number, a negative number and one above 32 bits all give 0, which
// callers cannot tell from a real 0. Ids that must be judged go through readId instead.
quint32 SenderXMLHandler::toUnsigned(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

// Stricter than toUnsigned: blanks around the text are allowed, but "+5" is refused although
// toUInt would take it. *id is written only on success, so callers keep their own starting value
// on failure.
bool SenderXMLHandler::readId(const QString &text, quint32 limit, quint32 *id)
{
    const QString digits = text.trimmed();
    // The largest 64-bit number, 18446744073709551615, has twenty digits; longer texts are refused
    // even when they only have leading zeros.
    if (digits.isEmpty() || digits.size() > 20)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 10);
    // Compared in 64 bits before narrowing; otherwise 4294967301 would pass as id 5.
    if (!ok || value > limit)
        return false;
    *id = quint32(value);
    return true;
}

void SenderXMLHandler::logSkippedRecord(const char *what, const QString &id)
{
    // Both values go in with one arg call, so a "%1" inside the id is not taken for a placeholder.
    // The id is cut to 40 characters to keep the log line short.
    Log::instance()->writeToFile(
        QStringLiteral("answer: %1 with the id [%2] is left out: that is no id")
            .arg(QLatin1String(what), id.left(40)));
}

// Only notes a failure: the flag and the text as received wait for the record's end tag, because
// fields after the id still need the row.
bool SenderXMLHandler::takeRecordId(quint32 limit, quint32 *id)
{
    if (readId(currentText, limit, id))
        return true;
    m_recordIdBad = true;
    m_recordIdText = currentText;
    return false;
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
    // Each record starts unmarked, so a bad id counts against its own record and not the next one.
    if (qName == QLatin1String("Se") || qName == QLatin1String("Ch") ||
        qName == QLatin1String("St"))
        m_recordIdBad = false;
    if (qName == QLatin1String("Se")) {
        context = StationRecord;
        if (senderList)
            senderList->append(BroadcasterRow());
    } else if (qName == QLatin1String("Ch")) {
        // The context changes even when no channel list is set. Otherwise the `Id` and `N` of a
        // skipped channel would be written into the last station.
        context = ChannelRecord;
        if (channelList)
            channelList->append(ChannelRow());
    } else if (qName == QLatin1String("St")) {
        context = StreamRecord;
        if (streamList)
            streamList->append(StreamRow());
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
        // The same tag serves three kinds, and the context before it tells which. End tags do not
        // reset the context, so a `deleted` that follows the last closed station still finds
        // StationRecord here and collects station ids.
        if (context == StationRecord || context == StationList)
            context = DeletedStations;
        else if (context == ChannelRecord || context == ChannelList)
            context = DeletedChannels;
        else if (context == StreamRecord || context == StreamList)
            context = DeletedStreams;
    } else if (qName == QLatin1String("rating") && atts.count() > 0) {
        // A rating is complete in its attributes, so it is appended here and leaves the context
        // alone. Its id may use the full 32 bits, unlike the signed ids of the rows, and a bad one
        // is logged even when no rating list is set.
        quint32 id = 0;
        const QString idText = atts.value(QStringLiteral("id"));
        if (!readId(idText, std::numeric_limits<quint32>::max(), &id)) {
            logSkippedRecord("rating", idText);
        } else if (ratingList) {
            auto *rating = new cRating;
            rating->id = id;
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
    // The end tag of an enclosing element, such as `Stations`, also arrives here with the record
    // context still set; it matches no field name and changes nothing.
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
    // Emptied at end tags too, so that an enclosing element's end tag sees only what followed its
    // last child. The derived parsers here that replace this method keep the text instead.
    currentText.clear();
    return true;
}

void SenderXMLHandler::endStationField(const QString &name)
{
    // A field can arrive with no row to take it, when the list is unset; last() on an empty list
    // is not allowed.
    if (!senderList || senderList->isEmpty())
        return;
    BroadcasterRow *s = &senderList->last();
    quint32 id = 0;
    // The row is judged at its own end tag. Removing it already at `Id` would send the fields
    // after the id into the previous station.
    if (name == QLatin1String("Se"))
        dropRowWithBadId(senderList, "station");
    else if (name == QLatin1String("Id"))
        s->id = takeRecordId(kRecordIdLimit, &id) ? int(id) : 0;
    else if (name == QLatin1String("N"))
        s->name = OutsideText::name(currentText);
    else if (name == QLatin1String("U"))
        s->homepage = currentText;
    else if (name == QLatin1String("Logo"))
        s->logo60 = currentText;
    else if (name == QLatin1String("T"))
        s->typ_id = toSigned(currentText);
    else if (name == QLatin1String("L"))
        s->land_id = toSigned(currentText);
}

// Most fields replace the row's value, but `S` and `G` add to it: a channel with several `G`
// elements collects the genres of all of them. An id above 2147483647 marks the row and leaves 0,
// so the cast to int cannot turn negative.
void SenderXMLHandler::endChannelField(const QString &name)
{
    if (!channelList || channelList->isEmpty())
        return;
    ChannelRow *c = &channelList->last();
    quint32 id = 0;
    if (name == QLatin1String("Ch"))
        dropRowWithBadId(channelList, "channel");
    else if (name == QLatin1String("Id"))
        c->id = takeRecordId(kRecordIdLimit, &id) ? int(id) : 0;
    else if (name == QLatin1String("SId"))
        c->station_id = toUnsigned(currentText);
    else if (name == QLatin1String("N"))
        c->name = OutsideText::name(currentText);
    else if (name == QLatin1String("Tx"))
        c->description = OutsideText::description(currentText);
    else if (name == QLatin1String("Tx_ENG"))
        c->description_en = OutsideText::description(currentText);
    else if (name == QLatin1String("S"))
        c->sprachen << catalogueIdList(currentText);
    else if (name == QLatin1String("G"))
        c->genres << catalogueIdList(currentText);
    else if (name == QLatin1String("TimeCreated"))
        c->creationtime = currentText;
    else if (name == QLatin1String("TimeChanged"))
        c->changetime = currentText;
}

// The row exists from the `St` start tag on, so `U` may come before `Id` and the fields need no
// fixed order.
void SenderXMLHandler::endStreamField(const QString &name)
{
    if (!streamList || streamList->isEmpty())
        return;
    StreamRow *s = &streamList->last();
    quint32 id = 0;
    if (name == QLatin1String("St"))
        dropRowWithBadId(streamList, "stream");
    else if (name == QLatin1String("U"))
        s->url = currentText;
    else if (name == QLatin1String("Id"))
        s->id = takeRecordId(kRecordIdLimit, &id) ? int(id) : 0;
    else if (name == QLatin1String("CId"))
        s->channel_id = toUnsigned(currentText);
    else if (name == QLatin1String("F"))
        s->format_id = toSigned(currentText);
    else if (name == QLatin1String("Q"))
        s->quality = toSigned(currentText);
}

// These values belong to the whole answer, so no row is needed. Paging texts that are no number
// count as 0.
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

// Builds a comma-separated text: "12" followed by "15" gives "12,15". Empty ids are skipped, so no
// empty part arises between two commas.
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
    // A parser may deliver the text of one element in several pieces; assigning instead of
    // appending would keep only the last piece.
    currentText.append(text);
    return true;
}

// Whitespace reported here stays out of currentText, so it cannot become part of a field.
bool SenderXMLHandler::ignorableWhitespace(const QString &)
{
    return true;
}

bool SenderXMLHandler::processingInstruction(const QString &, const QString &)
{
    return true;
}

// Keeps no trace of the error in the handler; rows appended before it stay in the caller's lists.
bool SenderXMLHandler::fatalError(const XmlParseError &)
{
    return true;
}
