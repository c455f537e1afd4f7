#pragma once

#include "SenderXMLHandler.h"

#include "recording/cRecordingSettings.h"

#include <QHash>
#include <QList>
#include <QString>

class cSendung;
struct GuideItem;

// Parser of a programme-guide answer: every `item` start tag appends one new broadcast item to
// the caller's list (light GuideItem values, or cSendung records for the derived cloud parser and
// callers that want records); `zeit`, `sendung`, `vorschau`, `inhalt` and `bild` fill the last item
// from their attributes, wherever they stand; `Page`, `MorePages` and `timestamp` are read from
// their text. An element carrying attributes assigns every field of its group (an absent attribute
// gives 0 or empty text), one without attributes changes nothing. Times are kept as the service
// sends them ("yyyyMMddhhmm" becomes "yyyy-MM-ddThh:mm:00"; anything else an empty date).
// The items belong to the caller's list from the moment they are appended.
// One handler per document, used on the thread that runs the request; shares nothing.
class ProgrammXMLHandler : public SenderXMLHandler
{
public:
    ProgrammXMLHandler(QList<GuideItem> *items, QString *timestamp);
    ProgrammXMLHandler(QList<cSendung *> *list, QString *timestamp);
    ~ProgrammXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;

    // "yyyyMMddhhmm" as "yyyy-MM-ddThh:mm:00"; empty for anything else.
    static QString guideDatum(const QString &value);
    // "0,2,4" as 0, 2, 4; empty parts and parts that are no number count as 0; "" is no day.
    static QList<int> guideDays(const QString &value);

    QList<GuideItem> *guideItems = nullptr;
    QList<cSendung *> *sendungList = nullptr;
    QString *sendungTimestamp = nullptr;

private:
    // Both kinds of item carry the guide's members under the same names.
    template<class Item> void fillItem(Item &s, const XmlAttributes &atts);
    template<class Item> void fillPart(Item &s, const QString &qName, const XmlAttributes &atts);

    // The recording options every new item starts with, read once per answer.
    cRecordingSettings m_defaults;
    // The few start times and repeat-day lists of an answer, converted once and shared by every
    // item that has them.
    QHash<QString, QString> m_datums;
    QHash<QString, QList<int>> m_days;
};
