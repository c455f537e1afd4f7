#include "TopsenderXMLHandler.h"

#include "store/cTopsenderEntry.h"

#include <limits>

TopsenderXMLHandler::TopsenderXMLHandler() = default;

TopsenderXMLHandler::~TopsenderXMLHandler() = default;

bool TopsenderXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    if (qName == QLatin1String("id") && topList) {
        auto *entry = new cTopsenderEntry;
        // The service puts the figure first; a `t` further along is not its figure.
        if (atts.count() > 0 && atts.qName(0) == QLatin1String("t"))
            entry->value = toUnsigned(atts.value(0));
        topList->append(entry);
    }
    currentText.clear();
    return true;
}

bool TopsenderXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("timestamp")) {
        if (topTimestamp)
            *topTimestamp = currentText;
    } else if (qName == QLatin1String("id")) {
        // The element is the chart place itself: one whose channel id is no id is left out.
        quint32 id = 0;
        m_recordIdBad = false;
        if (topList && !topList->isEmpty()) {
            if (takeRecordId(std::numeric_limits<quint32>::max(), &id))
                topList->last()->id = id;
            dropRecordWithBadId(topList, "chart place");
        }
    }
    return true;
}
