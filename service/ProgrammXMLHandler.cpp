#include "ProgrammXMLHandler.h"

#include "recording/cSendung.h"

#include <QDate>
#include <QTime>

ProgrammXMLHandler::ProgrammXMLHandler(QList<cSendung *> *list, QString *timestamp)
    : sendungList(list)
    , sendungTimestamp(timestamp)
{
}

ProgrammXMLHandler::~ProgrammXMLHandler() = default;

QString ProgrammXMLHandler::guideDatum(const QString &value)
{
    if (value.size() != 12)
        return QString();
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
    if (value.isEmpty())
        return days;
    const QStringList parts = value.split(QLatin1Char(','));
    for (const QString &part : parts)
        days << toSigned(part);
    return days;
}

bool ProgrammXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    auto number = [&atts](const char *name) { return toSigned(atts.value(QLatin1String(name))); };
    auto text = [&atts](const char *name) { return atts.value(QLatin1String(name)); };

    if (qName == QLatin1String("item")) {
        if (sendungList) {
            auto *s = new cSendung(&m_defaults);
            sendungList->append(s);
            if (atts.count() > 0) {
                s->channel_id = number("ch_id");
                s->sendung_id = number("send_id");
                s->orig = text("orig");
                s->vorschau_id = number("vor_id");
                s->SetGenreId(number("genre"));
            }
        }
    } else if (atts.count() > 0 && sendungList && !sendungList->isEmpty()) {
        cSendung *s = sendungList->last();
        if (qName == QLatin1String("zeit")) {
            const QString datum = text("datum");
            auto known = m_datums.constFind(datum);
            if (known == m_datums.constEnd())
                known = m_datums.insert(datum, guideDatum(datum));
            s->datum = *known;
            s->dauer = number("dauer");
        } else if (qName == QLatin1String("sendung")) {
            s->sendung_name = text("name");
            s->sendung_beschreibung = text("desc");
            s->wiederholungs_art = number("rep_art");
            s->wiederholungs_art_details = number("rep_art_details");
            s->homepage = text("web_link");
            const QString days = text("rep_tage");
            auto known = m_days.constFind(days);
            if (known == m_days.constEnd())
                known = m_days.insert(days, guideDays(days));
            s->wiederholung_tage = *known;
        } else if (qName == QLatin1String("vorschau")) {
            s->vorschau_headline = text("hl");
            s->vorschau_beschreibung = text("desc");
            s->vorschau_anzahlteile = number("anz_teile");
            s->vorschau_aktuellerteil = number("akt_teil");
            s->vorschau_darstellungsart = number("art");
            s->vorschau_istipp = number("ist_tipp");
        } else if (qName == QLatin1String("inhalt")) {
            s->inhalt_headline = text("hl");
            s->inhalt_beschreibung = text("desc");
            s->inhalt_interpret = text("interpret");
            s->inhalt_jahr = text("jahr");
            s->inhalt_mitwirkende = text("mitwirkende");
            s->inhalt_wo = text("wo");
            s->inhalt_interpretinfos = text("interpret_info");
        } else if (qName == QLatin1String("bild")) {
            s->bild = text("url");
            s->bildquelle = text("quelle");
            s->bildfotograf = text("wer");
        }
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
