/*
 * Runs SQL for tests on the caller's connection, turning rows into strings to compare, or failing
 * the running test.
 */
#include "SqlRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace velmora::test
{

QStringList sqlRows(const QSqlDatabase &db, const QString &query)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(query))
        return {QStringLiteral("error")};
    while (q.next()) {
        QStringList fields;
        // NULL becomes an empty string here, so the two look alike in the result.
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void execOrFail(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    QVERIFY2(q.exec(statement), qPrintable(statement));
}

} // namespace velmora::test
