/*
 * Builds a podcast row in two steps: the `URL` start tag appends it with its attributes, and the
 * end tag adds the feed address from the text in between. endElement finds the row again as the
 * last one of the list.
 */
#include "PodcastXMLHandler.h"

#include "core/OutsideText.h"
#include "store/CatalogueRows.h"

PodcastXMLHandler::PodcastXMLHandler() = default;

PodcastXMLHandler::~PodcastXMLHandler() = default;

bool PodcastXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    if (qName == QLatin1String("URL") && podcastList) {
        PodcastRow p;
        p.id = toSigned(atts.value(QStringLiteral("id")));
        p.channel_id = toSigned(atts.value(QStringLiteral("channel_id")));
        p.sprache_id = toSigned(atts.value(QStringLiteral("sprache")));
        p.genreIds = catalogueIdList(atts.value(QStringLiteral("genre")));
        p.creationtime = atts.value(QStringLiteral("datum_eingetragen"));
        p.logo = atts.value(QStringLiteral("bild_url"));
        p.description = OutsideText::description(atts.value(QStringLiteral("description")));
        p.titel = OutsideText::name(atts.value(QStringLiteral("title")));
        p.homepage = atts.value(QStringLiteral("homepage"));
        p.autor = OutsideText::name(atts.value(QStringLiteral("autor")));
        podcastList->append(std::move(p));
    }
    // Emptied at every start tag, so the address read at the end of `URL` holds no whitespace
    // gathered between earlier elements.
    currentText.clear();
    return true;
}

bool PodcastXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("URL")) {
        // The list may be unset, in which case startElement made no row to receive the address.
        if (podcastList && !podcastList->isEmpty())
            podcastList->last().url = currentText;
    } else if (qName == QLatin1String("deleted")) {
        // The text is assigned, not appended: a second `deleted` element would replace the ids of
        // the first.
        if (deletedPodcastIds)
            *deletedPodcastIds = currentText;
    } else if (qName == QLatin1String("timestamp")) {
        if (podcastTimestamp)
            *podcastTimestamp = currentText;
    }
    return true;
}
