#pragma once

#include "SenderXMLHandler.h"

#include <QList>
#include <QString>

struct cTopsenderEntry;

// Parser of the station chart answer: every `id` element is one place, its first attribute `t`
// the figure and its text the channel id; the lower-case `timestamp` element is the chart's stamp.
// A place whose text is no channel id (not a number, negative, above 32 bits) is logged and left
// out.
// One handler per document, used on the thread that runs the request; shares nothing.
class TopsenderXMLHandler : public SenderXMLHandler
{
public:
    TopsenderXMLHandler();
    ~TopsenderXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;

    QList<cTopsenderEntry *> *topList = nullptr;
    QString *topTimestamp = nullptr;
};
