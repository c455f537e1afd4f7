#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The table text of one table: a small SQL script that recreates the table's rows, the form in
// which the station catalogue travels in the dump archive.
//
//   PRAGMA foreign_keys=OFF;
//   BEGIN TRANSACTION;
//   CREATE TABLE <table> <columns>
//   INSERT INTO "<table>" VALUES('<value>','<value>',...);     one per row
//   COMMIT;
//
// Lines end with CR LF; every value is quoted with its quotes doubled, NULL is written as ''.
// A value with a line break spans several lines. The text is UTF-8.
//
// A downloaded text is never run: parse() reads it whole into row values and refuses it as a
// whole when anything in it is not exactly one of the statements above for this very table.
//
// Thread: stateless; render() uses the connection it is given on that connection's thread.
class TableText
{
public:
    // The table text of `table` with `columns` as the rest of the creation line. False (and
    // `error` set) when the rows cannot be read.
    static bool render(QSqlDatabase db, const QString &table, const QString &columns,
        QByteArray *text, QString *error);

    // Takes the values of one row; false (with `error` set) stops the reading.
    using RowSink = std::function<bool(const QStringList &values, QString *error)>;

    // Reads a table text of `table` whose rows have `columnCount` values, handing each row (in
    // text order, with exactly `columnCount` values) to `sink` when one is given. False with
    // `error` naming the first fault when the text is not a complete table text of this table or
    // the sink refused a row. The text is read statement by statement, so a check without a
    // sink holds no more than the decoded text in memory.
    static bool parse(const QString &table, int columnCount, const QByteArray &text,
        const RowSink &sink, QString *error);

    // One value as an insertion line writes it: quoted, quotes doubled.
    static QString quoted(const QString &value);
};
