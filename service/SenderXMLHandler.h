#pragma once

#include "XmlHandler.h"

#include <QList>
#include <QString>

struct BroadcasterRow;
struct ChannelRow;
struct StreamRow;
struct cRating;

// Base of the service's answer parsers, and itself the parser of the station catalogue answers
// and of the rating answers.
//
// It gathers character data in currentText (emptied after every start and end tag it handles
// itself), keeps the section being read in context and the paging values of a paged answer in
// page and morePages, which callers read after the parse. Results reach the caller only through
// targets the caller sets before parsing; the handler owns none of them, and creates no record
// for a list the caller left unset. A fatal error is accepted silently: what was read before it
// stays where it went, and the reader (XmlReader) tells the caller whether the answer arrived
// whole, which is what decides whether anything may be written.
//
// A station, channel or stream record, or a rating, whose own id is no id is logged and left out
// at its end tag; a record that names no id at all keeps id 0.
//
// Derived parsers replace startElement and endElement with their own vocabulary; the station
// targets stay null for them.
// One handler per document, used on the thread that runs the request; shares nothing.
class SenderXMLHandler : public XmlHandler
{
public:
    // The sections of a station or rating answer (values of `context`).
    enum Context {
        NoContext = 0,
        StationRecord = 1,
        ChannelRecord = 2,
        StreamRecord = 3,
        Header = 4,
        StationList = 5,
        ChannelList = 6,
        StreamList = 7,
        DeletedStations = 8,
        DeletedChannels = 9,
        DeletedStreams = 10,
    };

    SenderXMLHandler();
    ~SenderXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;
    bool characters(const QString &text) override;
    bool ignorableWhitespace(const QString &text) override;
    bool processingInstruction(const QString &target, const QString &data) override;
    bool fatalError(const XmlParseError &error) override;

    // Targets: one new record per `Se`, `Ch`, `St` and attributed `rating` element.
    QList<BroadcasterRow> *senderList = nullptr;
    QList<ChannelRow> *channelList = nullptr;
    QList<StreamRow> *streamList = nullptr;
    QList<cRating *> *ratingList = nullptr;

    QString currentText;
    int context = NoContext;
    int page = 0;
    int morePages = 0;

    // Header values, each replacing what the string held.
    QString *timestampTarget = nullptr;
    QString *senderLogoBaseUrlTarget = nullptr;
    QString *sendungLogoBaseUrlTarget = nullptr;
    // Ids the service has deleted, appended joined by ",".
    QString *deletedSenderIds = nullptr;
    QString *deletedChannelIds = nullptr;
    QString *deletedStreamIds = nullptr;

    // The service's numbers: decimal, and 0 for anything that does not read as one.
    static quint32 toUnsigned(const QString &text);
    static qint32 toSigned(const QString &text);

    // A record's own id: decimal digits (blanks around them allowed) giving a number from 0 to
    // `limit`. Anything else (not a number, negative, too large) is no id: stored as 0 it would
    // overwrite the row of id 0 again and again, so the record is logged and left out instead.
    static bool readId(const QString &text, quint32 limit, quint32 *id);
    static void logSkippedRecord(const char *what, const QString &id);

protected:
    // Set while the record being read named an id that is no id; its end tag drops it.
    bool m_recordIdBad = false;
    QString m_recordIdText;

    // Notes the record's id text; true when it reads as an id up to `limit`.
    bool takeRecordId(quint32 limit, quint32 *id);
    // At a record's end tag: removes and deletes the list's last record when its id was bad.
    template<class Record> void dropRecordWithBadId(QList<Record *> *list, const char *what)
    {
        if (m_recordIdBad && list && !list->isEmpty()) {
            delete list->takeLast();
            logSkippedRecord(what, m_recordIdText);
        }
        m_recordIdBad = false;
    }
    // The same for a list of plain rows.
    template<class Row> void dropRowWithBadId(QList<Row> *list, const char *what)
    {
        if (m_recordIdBad && list && !list->isEmpty()) {
            list->removeLast();
            logSkippedRecord(what, m_recordIdText);
        }
        m_recordIdBad = false;
    }

private:
    void endStationField(const QString &name);
    void endChannelField(const QString &name);
    void endStreamField(const QString &name);
    void endHeaderField(const QString &name);
    static void appendId(QString *target, const QString &id);
};
