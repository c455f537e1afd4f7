#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace velmora::test
{

// Every row a query answers, each as its fields joined by "|"; the single row "error" when the
// statement fails, so that a comparison shows it.
QStringList sqlRows(const QSqlDatabase &db, const QString &query);

// Runs one statement; fails the running test, naming the statement, when it does not succeed.
void execOrFail(const QSqlDatabase &db, const QString &statement);

} // namespace velmora::test
