// A second process reading the store file while a test writes it, as the timer helper does: it
// links only the shared core library. Arguments: the file and how long to read, in milliseconds.
// Exit code 0 when every read succeeded and the row count never went down.

#include "store/SqlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString file = args.at(1);
    const qint64 duration = args.at(2).toLongLong();

    int reads = 0;
    int errors = 0;
    int lastCount = -1;
    bool shrank = false;
    QString firstError;
    {
        QSqlDatabase db = SqlConnection::open(QStringLiteral("reader"), file);
        if (!db.isOpen())
            return 3;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < duration) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from listen_time")) && q.next()) {
                const int count = q.value(0).toInt();
                if (count < lastCount)
                    shrank = true;
                lastCount = count;
            } else {
                ++errors;
                if (firstError.isEmpty())
                    firstError = q.lastError().text();
            }
            q.finish();
            if (q.exec(QStringLiteral("select key, cast(value as blob) from sys_val"))) {
                while (q.next()) { }
            } else {
                ++errors;
                if (firstError.isEmpty())
                    firstError = q.lastError().text();
            }
            ++reads;
        }
    }
    SqlConnection::remove(QStringLiteral("reader"));
    std::printf(
        "reads %d errors %d last %d %s\n", reads, errors, lastCount, qPrintable(firstError));
    return errors == 0 && !shrank && reads > 0 ? 0 : 1;
}
