#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The guide's columns of a row of pdb_sendungen, named after their column: what a guide answer
// says of a broadcast. Both the light guide row and the full broadcast record (cSendung) hold
// them, so the parsers and writers fill either through the same names.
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
    int wiederholungs_art_details = 0;
    int wiederholungs_art = 0;
    QList<int> wiederholung_tage; // 0 = Monday .. 6 = Sunday
    // cSendung::Status; the row's state, not one of the guide's columns.
    int status = 0;

    // The stored text of the repeat weekdays ("0,2,4") and back. Reading drops empty parts and
    // takes a part that is no number as 0.
    static QString daysText(const QList<int> &days);
    static QList<int> parseDays(const QString &text);

    // Where a column stands in a write: part of the key a guide answer is matched by (sendung_id,
    // datum, orig), or one of the columns the guide brings for that key.
    enum class Role { Key, Content };

    // The guide's columns, each once, in one order: `column(name, role, value)` for each, the
    // value an int or a QString (texts as they are, null ones included). Every writer of the
    // guide's columns (the guide and web-search writers, the cloud writer, a record's own save)
    // takes its names and values from here.
    template<class Visit> void forEachColumn(Visit &&column) const
    {
        column("channel_id", Role::Content, channel_id);
        column("sendung_id", Role::Key, sendung_id);
        column("orig", Role::Key, orig);
        column("vorschau_id", Role::Content, vorschau_id);
        column("genre", Role::Content, genre);
        column("datum", Role::Key, datum);
        column("dauer", Role::Content, dauer);
        column("sendung_name", Role::Content, sendung_name);
        column("sendung_beschreibung", Role::Content, sendung_beschreibung);
        column("vorschau_headline", Role::Content, vorschau_headline);
        column("vorschau_beschreibung", Role::Content, vorschau_beschreibung);
        column("vorschau_anzahlteile", Role::Content, vorschau_anzahlteile);
        column("vorschau_aktuellerteil", Role::Content, vorschau_aktuellerteil);
        column("vorschau_darstellungsart", Role::Content, vorschau_darstellungsart);
        column("vorschau_istipp", Role::Content, vorschau_istipp);
        column("inhalt_headline", Role::Content, inhalt_headline);
        column("inhalt_beschreibung", Role::Content, inhalt_beschreibung);
        column("inhalt_interpret", Role::Content, inhalt_interpret);
        column("inhalt_jahr", Role::Content, inhalt_jahr);
        column("inhalt_mitwirkende", Role::Content, inhalt_mitwirkende);
        column("inhalt_wo", Role::Content, inhalt_wo);
        column("inhalt_interpretinfos", Role::Content, inhalt_interpretinfos);
        column("bild", Role::Content, bild);
        column("bildquelle", Role::Content, bildquelle);
        column("bildfotograf", Role::Content, bildfotograf);
        column("wiederholungs_art", Role::Content, wiederholungs_art);
        column("wiederholungs_art_details", Role::Content, wiederholungs_art_details);
        column("wiederholung_tage", Role::Content, daysText(wiederholung_tage));
        column("homepage", Role::Content, homepage);
    }
};

// One programme-guide broadcast as a guide answer brings it and the guide writer stores it: its
// guide columns and the repeat rule the answer gives, and nothing of a recording. A week of guide
// holds a hundred thousand of them between the parser and the writer; a cSendung (a QObject with
// its recording state) is made only for a row that is planned or shown. The planner sets status
// Planned when the write planned the row.
// A plain value: copied, kept and dropped on any thread.
struct GuideItem : GuideColumns {
    // The row id, set by the writer once the answer is committed; 0 before.
    int id = 0;

    void SetGenreId(int genreId) { genre = genreId; }
    QString GetBildOrig() const { return bild; }
    QList<int> GetWiederholungstage() const { return wiederholung_tage; }
};

// Only implicitly shared members: a long list grows by moving its bytes, without a second copy of
// every item.
Q_DECLARE_TYPEINFO(GuideItem, Q_RELOCATABLE_TYPE);
