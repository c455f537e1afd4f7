#pragma once

#include "SenderXMLHandler.h"

#include <QList>
#include <QString>

struct PodcastRow;

// Parser of the podcast directory answer: one new podcast row per `URL` element (its attributes the
// fields, its text the feed address), the `deleted` element's text the removed ids and the
// `timestamp` element's text the directory's stamp. The text of an element is the character data
// since the last start tag.
// One handler per document, used on the thread that runs the request; owns none of its targets.
class PodcastXMLHandler : public SenderXMLHandler
{
public:
    PodcastXMLHandler();
    ~PodcastXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;

    QList<PodcastRow> *podcastList = nullptr;
    QString *podcastTimestamp = nullptr;
    QString *deletedPodcastIds = nullptr;
};
