/*
 * Sends each line, with its control characters escaped, to the debug output and, once file logging
 * is on, appends it with a time stamp to a file that is opened and closed for every line. A single
 * instance is made on first use and never deleted. The atomic flag lets writeToFile() return
 * without locking while file logging is off; m_mutex guards the file object. Play events take a
 * separate path: logData() inserts them into the database.
 */
#include "store/Log.h"

#include "core/LogCategories.h"
#include "store/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QTextStream>
#include <QtDebug>

#include <algorithm>

namespace
{
// Guards the creation of the one instance when the first lines come from several threads.
QBasicMutex globalLogMutex;
std::atomic<Log *> logging_instance {nullptr};
} // namespace

Log *Log::instance()
{
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished Log behind it, so the usual call needs no lock.
    Log *log = logging_instance.load(std::memory_order_acquire);
    if (log)
        return log;
    QMutexLocker lock(&globalLogMutex);
    // Another thread may have made the instance while this one waited for the mutex, hence the
    // second look. Relaxed order is enough here because the mutex already orders the two threads.
    log = logging_instance.load(std::memory_order_relaxed);
    if (!log) {
        // Kept for the whole run: lines may still come from threads that outlive main().
        log = new Log;
        logging_instance.store(log, std::memory_order_release);
    }
    return log;
}

// The log table is created with the store's other tables: in the diagnostic mode the log starts
// before the store is open.
Log::Log() = default;

Log::~Log() = default;

QString Log::logFilePath()
{
    return QDir::toNativeSeparators(QDir::homePath()) + QDir::separator() +
        QStringLiteral("velmora.log");
}

bool Log::modusWantsFileLog(const QString &modus)
{
    return modus == QLatin1String("DEBUG") || modus == QLatin1String("debug");
}

void Log::writeToFileEnabled()
{
    // The flag is set before the file object exists, but both under the mutex: a writer that
    // already sees the flag waits here and then finds m_file set.
    QMutexLocker lock(&m_mutex);
    m_fileLogging.store(true);
    m_file = std::make_unique<QFile>(logFilePath());
}

QString Log::escaped(const QString &text)
{
    auto needsEscape = [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph;
    };
    // Most text needs no escape and is returned as it came, without building a new string.
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!needsEscape(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x100)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        }
    }
    return out;
}

int Log::writeToFile(const QString &line, bool restart)
{
    // Outside text in a line (a name, an address) must not add lines of its own.
    const QString text = escaped(line);
    qCDebug(lcLog) << text;
    if (!m_fileLogging.load())
        return Written;

    QMutexLocker lock(&m_mutex);
    if (!m_file)
        return Written;
    qCDebug(lcLog) << "writeToFile" << text;

    // A file that does not exist yet counts as removed, so a restart on the first run goes on to
    // create it.
    if (restart && m_file->exists() && !m_file->remove())
        return RestartFailed;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append))
        return OpenFailed;

    QTextStream out(m_file.get());
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        << QLatin1Char(' ') << text << QStringLiteral("\r\n");
    if (m_file->error() != QFileDevice::NoError) {
        m_file->close();
        m_file->unsetError();
        return WriteFailed;
    }
    out.flush();
    // The line may still sit in the stream's or the file's buffer, so both are flushed before
    // success is reported. The outcome is taken here because unsetError() below clears the file's
    // error.
    const bool failed = out.status() != QTextStream::Ok || !m_file->flush() ||
        m_file->error() != QFileDevice::NoError;
    m_file->close();
    m_file->unsetError();
    return failed ? WriteFailed : Written;
}

void Log::logData(const QString &name)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    // The stamp follows the system's short date and time formats, so its text differs between
    // locales and need not sort by time.
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
        locale.toString(now.time(), QLocale::ShortFormat);
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("insert into logging_data (name,timestamp) values (?,?)"));
    q.addBindValue(name);
    q.addBindValue(stamp);
    q.exec();
}
