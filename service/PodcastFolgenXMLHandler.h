#pragma once

#include "SenderXMLHandler.h"

#include <QList>
#include <QString>

struct EpisodeRow;

// Parser of one page of the episode list answer: one new episode row per `FOLGE` element, filled
// from its attributes; `Page` and `MorePages` go to the base's page and morePages, the `timestamp`
// element's text to the list's stamp.
// One handler per document, used on the thread that runs the request; owns none of its targets.
class PodcastFolgenXMLHandler : public SenderXMLHandler
{
public:
    PodcastFolgenXMLHandler();
    ~PodcastFolgenXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;

    QList<EpisodeRow> *folgenList = nullptr;
    QString *folgenTimestamp = nullptr;
};
