/*
 * Turns the service's cloud XML into cSendung items while the document is parsed. An opening
 * recording tag appends a new item to the caller's list, and closing leaf tags convert the
 * gathered text into fields of the last item there. Two flags separate tags that share a name:
 * status inside or outside a recording, id inside or outside a genre list. File entries are first
 * collected as one text and become a playlist when their list closes.
 */
#include "CloudXMLHandler.h"

#include "core/OutsideText.h"
#include "core/PlayerHelpers.h"
#include "recording/cSendung.h"

#include <QDateTime>
#include <QMap>

namespace
{

const char *const kServiceTime = "yyyyMMddhhmmss";

// Local status by service code + 8; codes outside -8..5 have no local meaning.
constexpr int kStatusByCode[14] = {14, 15, 13, 12, 11, 10, 9, 0, 4, 5, 6, 7, 8, 16};

// "0" and "12" pass; an empty text, "07", "+1" and "1a" do not.
bool isPlainPosition(const QString &text)
{
    if (text.isEmpty() || (text.size() > 1 && text.at(0) == QLatin1Char('0')))
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Beyond nine digits it no longer prints back as itself in 32 bits.
    return text.size() <= 9;
}

} // namespace

CloudXMLHandler::CloudXMLHandler(QList<cSendung *> *list)
    : ProgrammXMLHandler(list, nullptr)
{
    m_cloudDefaults.setIsCloudRecording();
}

CloudXMLHandler::~CloudXMLHandler() = default;

// Shifts the code by 8 to index the table: -8 reads entry 0 and gives 14, 0 reads entry 8 and
// gives 4. The range check comes first because the table has no entry for other codes.
int CloudXMLHandler::localStatus(int serviceCode)
{
    if (serviceCode < -8 || serviceCode > 5)
        return cSendung::GuideEntry;
    return kStatusByCode[serviceCode + 8];
}

QString CloudXMLHandler::pictureName(const QString &text)
{
    // Without a slash lastIndexOf gives -1, so the copy starts at 0 and keeps the whole text.
    const QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1String("platzhalter")) ? QString() : name;
}

QStringList CloudXMLHandler::playlistFromFileList(const QString &fileListText)
{
    // The map sorts by number, not by arrival: "2###b|||1###a|||2###c" gives a, b, as the second
    // piece for 2 finds its position taken.
    QMap<int, QString> byPosition;
    const QStringList pieces = fileListText.split(QStringLiteral("|||"), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QStringList fields = piece.split(QStringLiteral("###"));
        if (fields.size() != 2 || !isPlainPosition(fields.at(0)))
            continue;
        const int position = fields.at(0).toInt();
        if (!byPosition.contains(position))
            byPosition.insert(position, fields.at(1));
    }
    return byPosition.values();
}

cSendung *CloudXMLHandler::currentItem() const
{
    return sendungList && !sendungList->isEmpty() ? sendungList->last() : nullptr;
}

bool CloudXMLHandler::startElement(
    const QString &, const QString &localName, const QString &, const XmlAttributes &)
{
    if (localName == QLatin1String("recording")) {
        if (sendungList) {
            auto *s = new cSendung(&m_cloudDefaults);
            s->m_isCloud = true;
            // Appended at the opening tag, since the leaves that follow find their item as the
            // last in the list.
            sendungList->append(s);
        }
        inRecording = true;
    } else if (localName == QLatin1String("genreList")) {
        inGenreList = true;
    }
    // Cleared at each opening tag, so a closing leaf does not see the characters of an earlier
    // one.
    currentText.clear();
    if (localName == QLatin1String("fileList"))
        fileListText.clear();
    return true;
}

bool CloudXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    const QString &name = qName;
    const QString &text = currentText;
    if (name == QLatin1String("genreList")) {
        inGenreList = false;
        return true;
    }
    if (name == QLatin1String("recording")) {
        inRecording = false;
        return true;
    }
    // Has to be tested before the item's own status below, or the answer's result code would
    // overwrite the last recording's status.
    if (name == QLatin1String("status") && !inRecording) {
        resultStatus = toSigned(text);
        sawResultStatus = true;
        return true;
    }
    // The file list is gathered whatever the item; it only goes to an item at its end tag.
    if (name == QLatin1String("url")) {
        fileListText += text;
        return true;
    }
    // The position must come before its URL in the document: the pieces are joined as they arrive,
    // into 1###address||| once the file tag closes.
    if (name == QLatin1String("position") || name == QLatin1String("seq")) {
        fileListText += text + QStringLiteral("###");
        return true;
    }
    if (name == QLatin1String("file")) {
        fileListText += QStringLiteral("|||");
        return true;
    }

    cSendung *s = currentItem();
    if (!s)
        return true;
    if (name == QLatin1String("id")) {
        if (inGenreList)
            s->SetGenreId(int(toUnsigned(text)));
        else
            s->id = int(toUnsigned(text));
    } else if (name == QLatin1String("status")) {
        s->status = localStatus(toSigned(text));
    } else if (name == QLatin1String("startTime")) {
        const QDateTime start = QDateTime::fromString(text, QLatin1String(kServiceTime));
        s->datum =
            start.isValid() ? start.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) : QString();
    } else if (name == QLatin1String("endTime")) {
        // The start is read back from datum, so startTime has to come before endTime. From
        // 20:00:00 to 20:15:00 gives 900; an invalid time on either side gives 0.
        const QDateTime start = PlayerHelpers::getQDateTime(s->datum);
        const QDateTime end = QDateTime::fromString(text, QLatin1String(kServiceTime));
        s->dauer = start.isValid() && end.isValid() ? int(start.secsTo(end)) : 0;
    } else if (name == QLatin1String("title")) {
        s->sendung_name = OutsideText::name(text);
    } else if (name == QLatin1String("description")) {
        s->vorschau_beschreibung = OutsideText::description(text);
    } else if (name == QLatin1String("currentPart")) {
        s->vorschau_aktuellerteil = toSigned(text);
    } else if (name == QLatin1String("numberOfParts")) {
        s->vorschau_anzahlteile = toSigned(text);
    } else if (name == QLatin1String("bild")) {
        s->bild = pictureName(text);
    } else if (name == QLatin1String("bild_quelle")) {
        s->bildquelle = OutsideText::name(text);
    } else if (name == QLatin1String("bild_fotograf")) {
        s->bildfotograf = OutsideText::name(text);
    } else if (name == QLatin1String("groupId")) {
        s->m_groupId = toSigned(text);
    } else if (name == QLatin1String("channelId")) {
        s->channel_id = toSigned(text);
    } else if (name == QLatin1String("broadcast_id")) {
        s->sendung_id = toSigned(text);
    } else if (name == QLatin1String("preTime")) {
        s->m_cloudPreSeconds = toSigned(text);
    } else if (name == QLatin1String("postTime")) {
        s->m_cloudPostSeconds = toSigned(text);
    } else if (name == QLatin1String("fileList")) {
        const QStringList files = playlistFromFileList(fileListText);
        // An empty result leaves the item's playlist and loaded flag as they were.
        if (!files.isEmpty()) {
            s->m_playlist = files;
            s->m_playlistLoaded = true;
        }
    }
    return true;
}
