#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The guide's columns of a row of pdb_sendungen, named after their column: what a guide answer
// says of a broadcast. Both the light guide record and the full broadcast record (cSendung)
// hold them, so the parsers and writers fill either through the same names.
struct GuideColumns {
    int channel_id = 0;
    // 0 marks a manual recording that the user defined.
    int sendung_id = 0;
    int vorschau_id = 0;
    int genre = 0;
    QString homepage;
    QString datum; // "yyyy-MM-ddTHH:mm:ss"
    int dauer = 0; // seconds
    QString sendung_name;
    QString sendung_beschreibung;
    QString orig;
    QString vorschau_headline;
    QString vorschau_beschreibung;
    int vorschau_anzahlteile = 0;
    int vorschau_aktuellerteil = 0;
    int vorschau_darstellungsart = 0;
    int vorschau_istipp = 0;
    QString inhalt_headline;
    QString inhalt_beschreibung;
    QString inhalt_interpret;
    QString inhalt_jahr;
    QString inhalt_mitwirkende;
    QString inhalt_wo;
    QString inhalt_interpretinfos;
    QString bild;
    QString bildquelle;
    QString bildfotograf;
    // cSendung::Status.
    int status = 0;
};

// One programme-guide broadcast as a guide answer brings it: its guide columns and the repeat
// rule the answer gives, and nothing of a recording. A week of guide holds a hundred thousand of
// them between the parser and the writer; a cSendung (a QObject with its recording state) is
// made only for a row that is planned or shown. The writer sets status Planned when it planned
// the row.
// A plain value: copied, kept and dropped on any thread.
struct GuideItem : GuideColumns {
    // The row id, set by the writer once the answer is committed; 0 before.
    int id = 0;
    int wiederholungs_art_details = 0;
    int wiederholungs_art = 0;
    QList<int> wiederholung_tage; // 0 = Monday .. 6 = Sunday

    void SetGenreId(int genreId) { genre = genreId; }
    QString GetBildOrig() const { return bild; }
    QList<int> GetWiederholungstage() const { return wiederholung_tage; }
};

// Only implicitly shared members: a long list grows by moving its bytes, without a second copy of
// every item.
Q_DECLARE_TYPEINFO(GuideItem, Q_RELOCATABLE_TYPE);
