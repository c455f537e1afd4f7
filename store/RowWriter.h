#pragma once

#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

// Stores keyed rows the way the catalogue writers take the service's lists: the insert runs
// first, and when it fails because the row exists, the update with the same values replaces it.
// Both statements are prepared once and name the same placeholders.
//
// Thread: used on the thread that owns the connection, inside the caller's transaction.
class RowWriter
{
public:
    using Values = QVector<QPair<QString, QVariant>>;

    RowWriter(const QSqlDatabase &db, const QString &insertSql, const QString &updateSql);

    // Whether both statements could be prepared; write() fails otherwise.
    bool isPrepared() const { return m_prepared; }

    // Inserts the row, or updates it when its key is stored already. True when one of the two
    // stored it; false when neither did (the insert failed and no row had the key, or the update
    // failed), with the reason in errorText().
    bool write(const Values &values);

    QString errorText() const { return m_error; }

    // Lets go of both statements, so that the transaction can end.
    void finish();

private:
    QSqlQuery m_insert;
    QSqlQuery m_update;
    bool m_prepared = false;
    QString m_error;
};
