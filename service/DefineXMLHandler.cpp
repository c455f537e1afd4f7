/*
 * Sorts the records of a reference-list answer into one list per kind by remembering which list
 * element came last. kindOf turns a start tag into a kind, startElement keeps it in context, and
 * listOf and stampOf lead from that kind to the caller's targets when items, fields and stamps
 * follow. Text gathered in currentText is assigned at end tags to the last record of the current
 * list. The version answer takes another path: its values are copied from attributes at the start
 * tag.
 */
#include "DefineXMLHandler.h"

#include "store/cDefine.h"

#include <limits>

namespace
{

// The comparison is exact, case included. NoKind tells startElement that the tag opens no list, so
// the current kind stays as it was.
int kindOf(const QString &element)
{
    if (element == QLatin1String("Genre"))
        return DefineXMLHandler::GenreKind;
    if (element == QLatin1String("Laender"))
        return DefineXMLHandler::LaenderKind;
    if (element == QLatin1String("Sprachen"))
        return DefineXMLHandler::SprachenKind;
    if (element == QLatin1String("Typen"))
        return DefineXMLHandler::TypenKind;
    if (element == QLatin1String("Formate"))
        return DefineXMLHandler::FormateKind;
    if (element == QLatin1String("SendungGenre"))
        return DefineXMLHandler::SendungGenreKind;
    return DefineXMLHandler::NoKind;
}

// Which attributes of the version answer are kept, and under which key.
struct VersionAttribute {
    const char *element;
    const char *attribute;
    const char *key;
};

// An element may own several rows, so startElement walks the whole table: one `skin` tag matches
// four rows and stores four keys.
const VersionAttribute kVersionAttributes[] = {
    {"player", "version", "player_version"},
    {"player", "status", "player_status"},
    {"player", "update", "player_update"},
    {"player", "infourl", "player_infourl"},
    {"player", "infosize", "player_infosize"},
    {"skin", "version", "skin_version"},
    {"skin", "status", "skin_status"},
    {"skin", "update", "skin_update"},
    {"skin", "addyurl", "skin_addyurl"},
    {"general", "PId", "general_pid"},
    {"general", "ServerTime", "general_servertime"},
};

} // namespace

DefineXMLHandler::DefineXMLHandler() = default;

DefineXMLHandler::~DefineXMLHandler() = default;

// Null means both "no kind yet" and "destination not set by the caller", so callers need a single
// check.
QList<cDefine *> *DefineXMLHandler::listOf(int kind) const
{
    switch (kind) {
    case GenreKind:
        return genres;
    case LaenderKind:
        return laender;
    case SprachenKind:
        return sprachen;
    case TypenKind:
        return typen;
    case FormateKind:
        return formate;
    case SendungGenreKind:
        return sendungGenres;
    default:
        return nullptr;
    }
}

QString *DefineXMLHandler::stampOf(int kind) const
{
    switch (kind) {
    case GenreKind:
        return genreTime;
    case LaenderKind:
        return laenderTime;
    case SprachenKind:
        return sprachenTime;
    case TypenKind:
        return typenTime;
    case FormateKind:
        return formateTime;
    case SendungGenreKind:
        return sendungGenreTime;
    default:
        return nullptr;
    }
}

bool DefineXMLHandler::startElement(
    const QString &, const QString &, const QString &qName, const XmlAttributes &atts)
{
    const int kind = kindOf(qName);
    if (kind != NoKind) {
        context = kind;
    } else if (qName == QLatin1String("item")) {
        m_recordIdBad = false;
        // Without a list no record is made, and endElement then drops the fields of this item by
        // the same lookup.
        if (QList<cDefine *> *list = listOf(context))
            list->append(new cDefine);
    } else if (versionInfo) {
        for (const VersionAttribute &a : kVersionAttributes) {
            if (qName == QLatin1String(a.element))
                versionInfo->insert(QLatin1String(a.key), atts.value(QLatin1String(a.attribute)));
        }
    }
    currentText.clear();
    return true;
}

bool DefineXMLHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (context == NoKind)
        return true;
    // Handled before the test for an empty list, so that a list without items still delivers its
    // stamp.
    if (qName == QLatin1String("timestamp")) {
        if (QString *stamp = stampOf(context))
            *stamp = currentText;
        return true;
    }
    QList<cDefine *> *list = listOf(context);
    if (!list || list->isEmpty())
        return true;
    // The record was appended at the `item` start tag, so it exists before its fields arrive, in
    // whatever order they come. A bad id is only marked at `id` and dealt with at the end of
    // `item`; until then the later fields need this record to write to.
    cDefine *entry = list->last();
    quint32 id = 0;
    if (qName == QLatin1String("item"))
        dropRecordWithBadId(list, "list entry");
    else if (qName == QLatin1String("id"))
        entry->id = takeRecordId(std::numeric_limits<quint32>::max(), &id) ? id : 0;
    else if (qName == QLatin1String("name"))
        entry->name = currentText;
    else if (qName == QLatin1String("name_eng"))
        entry->name_eng = currentText;
    else if (qName == QLatin1String("sequence"))
        entry->sequence = toUnsigned(currentText);
    else if (qName == QLatin1String("rel"))
        entry->rel = currentText;
    // The buffer keeps its text at end tags; the next start tag empties it.
    return true;
}
