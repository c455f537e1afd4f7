#pragma once

#include "ProgrammXMLHandler.h"

#include <QString>
#include <QStringList>

class cSendung;

// Parser of the service's cloud answers (the planned and finished lists and the detail of one
// recording): one new cloud item per `recording` element, appended to the caller's list, whose
// leaves fill the item most recently opened; a `status` outside every recording is the answer's
// result code. The service's status codes become local cSendung::Status values, its times
// ("yyyyMMddhhmmss", local wall-clock) the item's datum and dauer, a picture address its file
// name, and a file list the item's m_playlist (in position order). Nothing is written to the
// store here: the writer stores each item's file list together with its row, once the answer has
// proven whole and successful.
// One handler per document, used on the thread that runs the request; shares nothing.
class CloudXMLHandler : public ProgrammXMLHandler
{
public:
    explicit CloudXMLHandler(QList<cSendung *> *list);
    ~CloudXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;

    // The service's status code of a recording as a local cSendung::Status (0 for unknown codes).
    static int localStatus(int serviceCode);
    // The picture's file name: the part after the last "/", empty for a placeholder picture.
    static QString pictureName(const QString &text);
    // The URLs of a file list text ("pos###url|||..."), ordered by position; pieces with another
    // shape or a position that is not a plain decimal number are dropped, as are later pieces of
    // a position already taken.
    static QStringList playlistFromFileList(const QString &fileListText);

    bool inGenreList = false;
    bool inRecording = false;
    int resultStatus = 0;
    // Whether the answer carried its result code at all: an answer without one proves nothing.
    bool sawResultStatus = false;
    QString fileListText;

private:
    cSendung *currentItem() const;
    cRecordingSettings m_cloudDefaults;
};
