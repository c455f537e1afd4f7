/*
 * Fills each broadcast item from several elements of a guide answer. startElement appends an item
 * at `item` and hands other elements with attributes to fillPart, which writes into the last item;
 * the templates let GuideItem values and cSendung records share that code. m_datums and m_days
 * remember converted texts, so equal ones are parsed once per handler. Paging and the stamp come
 * from element text at the end tags.
 */
#include "ProgrammXMLHandler.h"

#include "core/OutsideText.h"
#include "recording/cSendung.h"
#include "store/GuideItem.h"

#include <QDate>
#include <QTime>

// The constructor used decides the kind of item: the other list pointer stays null, and
// startElement chooses by that.
ProgrammXMLHandler::ProgrammXMLHandler(QList<GuideItem> *items, QString *timestamp)
    : guideItems(items)
    , sendungTimestamp(timestamp)
{
}

ProgrammXMLHandler::ProgrammXMLHandler(QList<cSendung *> *list, QString *timestamp)
    : sendungList(list)
    , sendungTimestamp(timestamp)
{
}

ProgrammXMLHandler::~ProgrammXMLHandler() = default;

// For example "202403050930" becomes "2024-03-05T09:30:00", while "202402301200" has twelve digits
// but gives an empty text, as February has no 30th.
QString ProgrammXMLHandler::guideDatum(const QString &value)
{
    if (value.size() != 12)
        return QString();
    // toInt would let a sign or surrounding blanks through, so each character must be one of 0 to
    // 9 before the parts are converted.
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    }
    const int year = value.left(4).toInt();
    const int month = value.mid(4, 2).toInt();
    const int day = value.mid(6, 2).toInt();
    const int hour = value.mid(8, 2).toInt();
    const int minute = value.mid(10, 2).toInt();
    // Checked by calendar and clock only: the guide's times are wall-clock times as the service
    // gives them, so a time the local zone skips is kept as written.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, 0))
        return QString();
    return value.left(4) + QLatin1Char('-') + value.mid(4, 2) + QLatin1Char('-') + value.mid(6, 2) +
        QLatin1Char('T') + value.mid(8, 2) + QLatin1Char(':') + value.mid(10, 2) +
        QStringLiteral(":00");
}

QList<int> ProgrammXMLHandler::guideDays(const QString &value)
{
    QList<int> days;
    // Splitting an empty text yields one empty part, which would count as day 0; returning here
    // keeps "" as no day.
    if (value.isEmpty())
        return days;
    const QStringList parts = value.split(QLatin1Char(','));
    for (const QString &part : parts)
        days << toSigned(part);
    return days;
}

namespace
{

// A missing attribute and one that is no number both end as 0 through toSigned.
int number(const XmlAttributes &atts, const char *name)
{
    return SenderXMLHandler::toSigned(atts.value(QLatin1String(name)));
}

QString text(const XmlAttributes &atts, const char *name)
{
    return atts.value(QLatin1String(name));
}

} // namespace

template<class Item> void ProgrammXMLHandler::fillItem(Item &s, const XmlAttributes &atts)
{
    // Without this return, a bare `item` tag would overwrite the values the new item starts with
    // by zeros and empty texts.
    if (atts.count() == 0)
        return;
    s.channel_id = number(atts, "ch_id");
    s.sendung_id = number(atts, "send_id");
    s.orig = text(atts, "orig");
    s.vorschau_id = number(atts, "vor_id");
    s.SetGenreId(number(atts, "genre"));
}

// Writes one group of fields, chosen by element name; an unknown name matches no branch and
// changes nothing. The caller passes only elements that carry attributes.
template<class Item>
void ProgrammXMLHandler::fillPart(Item &s, const QString &qName, const XmlAttributes &atts)
{
    if (qName == QLatin1String("zeit")) {
        const QString datum = text(atts, "datum");
        // The raw attribute text is the key. A text that is no date is stored too, with an empty
        // result, so its repeats are not checked again. The iterator is used right away, before
        // another insert could make it invalid.
        auto known = m_datums.constFind(datum);
        if (known == m_datums.constEnd())
            known = m_datums.insert(datum, guideDatum(datum));
        s.datum = *known;
        s.dauer = number(atts, "dauer");
    } else if (qName == QLatin1String("sendung")) {
        s.sendung_name = OutsideText::name(text(atts, "name"));
        s.sendung_beschreibung = OutsideText::description(text(atts, "desc"));
        s.wiederholungs_art = number(atts, "rep_art");
        s.wiederholungs_art_details = number(atts, "rep_art_details");
        s.homepage = text(atts, "web_link");
        const QString days = text(atts, "rep_tage");
        // Same scheme as for the start times: items with the same repeat days, say "0,2,4", take
        // one converted list.
        auto known = m_days.constFind(days);
        if (known == m_days.constEnd())
            known = m_days.insert(days, guideDays(days));
        s.wiederholung_tage = *known;
    } else if (qName == QLatin1String("vorschau")) {
        s.vorschau_headline = OutsideText::name(text(atts, "hl"));
        s.vorschau_beschreibung = OutsideText::description(text(atts, "desc"));
        s.vorschau_anzahlteile = number(atts, "anz_teile");
        s.vorschau_aktuellerteil = number(atts, "akt_teil");
        s.vorschau_darstellungsart = number(atts, "art");
        s.vorschau_istipp = number(atts, "ist_tipp");
    } else if (qName == QLatin1String("inhalt")) {
        s.inhalt_headline = OutsideText::name(text(atts, "hl"));
        s.inhalt_beschreibung = OutsideText::description(text(atts, "desc"));
        s.inhalt_interpret = OutsideText::name(text(atts, "interpret"));
        s.inhalt_jahr = OutsideText::name(text(atts, "jahr"));
        s.inhalt_mitwirkende = OutsideText::description(text(atts, "mitwirkende"));
        s.inhalt_wo = OutsideText::name(text(atts, "wo"));
        s.inhalt_interpretinfos = OutsideText::description(text(atts, "interpret_info"));
    } else if (qName == QLatin1String("bild")) {
        s.bild = text(atts, "url");
        s.bildquelle = OutsideText::name(text(atts, "quelle"));
        s.bildfotograf = OutsideText::name(text(atts, "wer"));
    }
}

bool ProgrammXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    if (qName == QLatin1String("item")) {
        // The item is appended first and filled in place, so that the elements after it find it as
        // last(). When both lists are set, guideItems wins.
        if (guideItems) {
            guideItems->append(GuideItem());
            fillItem(guideItems->last(), atts);
        } else if (sendungList) {
            auto *s = new cSendung(&m_defaults);
            sendungList->append(s);
            fillItem(*s, atts);
        }
    } else if (atts.count() > 0) {
        // Parts that come before the first `item` have nothing to fill and are dropped. The test
        // for !guideItems keeps them from going to the record list while the guide list is still
        // empty.
        if (guideItems && !guideItems->isEmpty())
            fillPart(guideItems->last(), qName, atts);
        else if (!guideItems && sendungList && !sendungList->isEmpty())
            fillPart(*sendungList->last(), qName, atts);
    }
    currentText.clear();
    return true;
}

bool ProgrammXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    // The text stays after an end tag: only a start tag begins a new one.
    if (qName == QLatin1String("MorePages"))
        morePages = toSigned(currentText);
    else if (qName == QLatin1String("Page"))
        page = toSigned(currentText);
    else if (qName == QLatin1String("timestamp") && sendungTimestamp)
        *sendungTimestamp = currentText;
    return true;
}
