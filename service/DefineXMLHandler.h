#pragma once

#include "SenderXMLHandler.h"

#include <QHash>
#include <QList>
#include <QString>

struct cDefine;

// Parser of the reference-list answers (station genres, broadcast genres, languages, countries,
// station types, stream formats; the podcast genres come in the same form) and of the version
// answer, whose `player`, `skin` and `general` elements carry their values as attributes.
//
// A list element sets the kind the following `item`, `timestamp` and field elements belong to;
// its end tag changes nothing. An `item` whose `id` is no id (not a number, negative, above 32
// bits) is logged and left out. Every destination is optional: a list or stamp the caller left
// unset is read and dropped. The kind lives in the inherited `context`, the text in the inherited
// `currentText`.
// One handler per document, used on the thread that runs the request; shares nothing.
class DefineXMLHandler : public SenderXMLHandler
{
public:
    enum DefineListKind {
        NoKind = 0,
        GenreKind = 1,
        LaenderKind = 2,
        SprachenKind = 3,
        TypenKind = 4,
        FormateKind = 5,
        SendungGenreKind = 6,
    };

    DefineXMLHandler();
    ~DefineXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;

    // Attributes of the version answer, under keys such as "player_version", "general_pid".
    QHash<QString, QString> *versionInfo = nullptr;

    QList<cDefine *> *genres = nullptr;
    QList<cDefine *> *sendungGenres = nullptr;
    QList<cDefine *> *sprachen = nullptr;
    QList<cDefine *> *laender = nullptr;
    QList<cDefine *> *typen = nullptr;
    QList<cDefine *> *formate = nullptr;

    QString *genreTime = nullptr;
    QString *sendungGenreTime = nullptr;
    QString *sprachenTime = nullptr;
    QString *laenderTime = nullptr;
    QString *typenTime = nullptr;
    QString *formateTime = nullptr;

private:
    QList<cDefine *> *listOf(int kind) const;
    QString *stampOf(int kind) const;
};
