/*
 * Turns each `FOLGE` start tag into a finished episode row, since its values come as attributes,
 * and reads paging and stamp from element text at the end tags. currentText links the two: emptied
 * at a start tag, filled by the base's characters(), read at the end tag.
 */
#include "PodcastFolgenXMLHandler.h"

#include "core/OutsideText.h"
#include "store/CatalogueRows.h"

PodcastFolgenXMLHandler::PodcastFolgenXMLHandler() = default;

PodcastFolgenXMLHandler::~PodcastFolgenXMLHandler() = default;

bool PodcastFolgenXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    // Without a list the episodes are skipped, while paging and stamp are still read.
    if (qName == QLatin1String("FOLGE") && folgenList) {
        EpisodeRow f;
        f.podcast_id = toSigned(atts.value(QStringLiteral("pod_id")));
        f.datum = atts.value(QStringLiteral("datum"));
        f.titel = OutsideText::name(atts.value(QStringLiteral("titel")));
        f.description = OutsideText::description(atts.value(QStringLiteral("description")));
        f.enclosure_url = atts.value(QStringLiteral("enc_url"));
        // Media files beyond 2 GiB are real: the size is read in 64 bits.
        bool isNumber = false;
        const qint64 size = atts.value(QStringLiteral("enc_size")).toLongLong(&isNumber, 10);
        // Text that is no number and a negative size both give 0, so the row never holds a
        // negative size.
        f.enclosure_size = isNumber && size > 0 ? size : 0;
        f.enclosure_mime_type = atts.value(QStringLiteral("enc_mime_typ"));
        folgenList->append(std::move(f));
    }
    currentText.clear();
    return true;
}

bool PodcastFolgenXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("MorePages"))
        morePages = toSigned(currentText);
    else if (qName == QLatin1String("Page"))
        page = toSigned(currentText);
    else if (qName == QLatin1String("timestamp") && folgenTimestamp)
        *folgenTimestamp = currentText;
    return true;
}
