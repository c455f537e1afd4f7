#include "store/TableText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QVariant>

namespace
{

const QString LineEnd = QStringLiteral("\r\n");
const QString PragmaLine = QStringLiteral("PRAGMA foreign_keys=OFF;");
const QString BeginLine = QStringLiteral("BEGIN TRANSACTION;");
const QString CommitLine = QStringLiteral("COMMIT;");

// Table names go into statement text; only plain identifiers are accepted.
bool isPlainName(const QString &table)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(table).hasMatch();
}

// The start of a statement for a log line, its line breaks shown as such.
QString excerpt(const QString &statement)
{
    QString shown = statement.left(80);
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return shown;
}

// Joins the lines of the text into statements and hands each to `take` as it is complete. A
// statement ends at the end of a line that ends with ";" outside a quoted value, so a value
// whose own line ends with ";" or "');" never ends its insertion early; the line breaks inside a
// value are kept exactly as they are in the text (a bare LF stays a bare LF). Empty lines and lines
// beginning with "DROP" between statements are left out. False when `take` refuses a statement or
// the text ends inside a statement (an unclosed value, a statement without its ";").
bool joinStatements(
    const QString &text, const std::function<bool(const QString &)> &take, QString *error)
{
    QString current;
    bool inLiteral = false;
    const qsizetype size = text.size();
    qsizetype from = 0;
    // The line break that ended the previous line, as the text has it.
    QStringView previousBreak;
    while (from <= size) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = size;
        QStringView line = QStringView(text).mid(from, end - from);
        QStringView lineBreak = QStringView(text).mid(end, end < size ? 1 : 0);
        from = end + 1;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
            lineBreak = QStringView(text).mid(end - 1, end < size ? 2 : 1);
        }
        const QStringView joint = previousBreak;
        previousBreak = lineBreak;
        if (!inLiteral && current.isEmpty()) {
            if (line.isEmpty() || line.startsWith(QLatin1String("DROP")))
                continue;
        } else {
            current += joint;
        }
        current += line;
        for (const QChar c : line) {
            if (c == QLatin1Char('\''))
                inLiteral = !inLiteral;
        }
        if (!inLiteral && line.endsWith(QLatin1Char(';'))) {
            if (!take(current))
                return false;
            current.clear();
        }
    }
    if (!current.isEmpty()) {
        *error = (inLiteral ? QStringLiteral("the text ends inside a value: ")
                            : QStringLiteral("the text ends inside a statement: ")) +
            excerpt(current);
        return false;
    }
    return true;
}

// Reads `INSERT INTO "<table>" VALUES('v1','v2',...);` and nothing else.
bool parseInsert(const QString &statement, const QString &prefix, int columnCount,
    QStringList *values, QString *error)
{
    const int n = int(statement.size());
    int i = int(prefix.size());
    for (;;) {
        if (i >= n || statement.at(i) != QLatin1Char('\'')) {
            *error = QStringLiteral("a value is not a quoted text: ") + excerpt(statement);
            return false;
        }
        ++i;
        QString value;
        for (;;) {
            const int quote = int(statement.indexOf(QLatin1Char('\''), i));
            if (quote < 0) {
                *error = QStringLiteral("an unclosed value: ") + excerpt(statement);
                return false;
            }
            value += QStringView(statement).mid(i, quote - i);
            i = quote + 1;
            if (i < n && statement.at(i) == QLatin1Char('\'')) {
                value += QLatin1Char('\'');
                ++i;
                continue;
            }
            break;
        }
        values->append(value);
        if (i < n && statement.at(i) == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (i < n && statement.at(i) == QLatin1Char(')')) {
            ++i;
            break;
        }
        *error = QStringLiteral("unexpected text after a value: ") + excerpt(statement);
        return false;
    }
    if (QStringView(statement).mid(i) != QLatin1String(";")) {
        *error = QStringLiteral("text after the insertion: ") + excerpt(statement);
        return false;
    }
    if (values->size() != columnCount) {
        *error = QStringLiteral("%1 values where the table has %2 columns: ")
                     .arg(values->size())
                     .arg(columnCount) +
            excerpt(statement);
        return false;
    }
    return true;
}

} // namespace

QString TableText::quoted(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool TableText::render(
    QSqlDatabase db, const QString &table, const QString &columns, QByteArray *text, QString *error)
{
    if (!isPlainName(table)) {
        *error = QStringLiteral("no table name: ") + excerpt(table);
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from ") + table)) {
        *error = q.lastError().text();
        return false;
    }
    const QString insertStart =
        QStringLiteral("INSERT INTO \"") + table + QStringLiteral("\" VALUES(");
    QString out = PragmaLine + LineEnd + BeginLine + LineEnd + QStringLiteral("CREATE TABLE ") +
        table + QLatin1Char(' ') + columns + LineEnd;
    const int columnCount = q.record().count();
    while (q.next()) {
        out += insertStart;
        for (int c = 0; c < columnCount; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            out += quoted(q.isNull(c) ? QString() : q.value(c).toString());
        }
        out += QStringLiteral(");") + LineEnd;
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    out += CommitLine + LineEnd;
    *text = out.toUtf8();
    return true;
}

bool TableText::parse(const QString &table, int columnCount, const QByteArray &text,
    const RowSink &sink, QString *error)
{
    if (!isPlainName(table) || columnCount <= 0) {
        *error = QStringLiteral("no table to read into: ") + excerpt(table);
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError()) {
        *error = QStringLiteral("the text is not UTF-8");
        return false;
    }

    const QString insertPrefix =
        QStringLiteral("INSERT INTO \"") + table + QStringLiteral("\" VALUES(");
    const QString createPrefix = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (");
    bool begun = false;
    bool committed = false;
    QStringList values;
    auto take = [&](const QString &statement) {
        if (committed) {
            *error = QStringLiteral("a statement after the commit: ") + excerpt(statement);
            return false;
        }
        if (statement == PragmaLine)
            return true;
        if (statement == BeginLine) {
            if (begun) {
                *error = QStringLiteral("a second begin");
                return false;
            }
            begun = true;
            return true;
        }
        if (statement == CommitLine) {
            if (!begun) {
                *error = QStringLiteral("a commit without a begin");
                return false;
            }
            committed = true;
            return true;
        }
        // The creation line is recognised and never run: the table exists with the program's
        // own definition.
        if (statement.startsWith(createPrefix) && statement.endsWith(QLatin1String(");")) &&
            statement.count(QLatin1Char(';')) == 1 && !statement.contains(QLatin1Char('\n')) &&
            !statement.contains(QLatin1Char('\r')))
            return true;
        if (statement.startsWith(insertPrefix)) {
            if (!begun) {
                *error = QStringLiteral("an insertion before the begin");
                return false;
            }
            values.clear();
            if (!parseInsert(statement, insertPrefix, columnCount, &values, error))
                return false;
            return !sink || sink(values, error);
        }
        *error = QStringLiteral("a statement that a table text of %1 does not hold: ").arg(table) +
            excerpt(statement);
        return false;
    };
    if (!joinStatements(decoded, take, error))
        return false;
    if (!committed) {
        *error = QStringLiteral("the text has no commit");
        return false;
    }
    return true;
}
