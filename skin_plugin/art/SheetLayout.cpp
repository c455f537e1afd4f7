/*
 * Turns the layout text file into checked entries. read() takes one line at a time and stops at
 * the first mistake with its place; frames() interprets an entry's kind, both for the width test
 * here and for the painting code.
 */
#include "SheetLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

int SheetEntry::frames() const
{
    if (kind == QLatin1String("five"))
        return 5;
    // "anim:8" gives 8. A number too large for int parses as 0 and is raised to 1, so dividing by
    // the result is always possible.
    if (kind.startsWith(QLatin1String("anim:")))
        return qMax(1, kind.mid(5).toInt());
    return 1;
}

// The caller's list is replaced only after the whole file has passed; on an error it keeps its old
// content.
QString SheetLayout::read(const QString &path, QList<SheetEntry> *entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression kinds(QStringLiteral("^(five|piece|plain|anim:[1-9][0-9]*)$"));
    QList<SheetEntry> result;
    QSet<int> seen;
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const auto fail = [&](const QString &what) {
            return QStringLiteral("%1:%2: %3").arg(path, QString::number(lineNumber), what);
        };
        // The first bar ends the fields; later bars belong to the use text.
        const int bar = trimmed.indexOf(QLatin1Char('|'));
        const QStringList fields =
            trimmed.left(bar < 0 ? trimmed.size() : bar).split(blanks, Qt::SkipEmptyParts);
        if (fields.size() < 7)
            return fail(QStringLiteral("expected id x y width height kind recipe"));
        SheetEntry entry;
        bool ok[5] = {};
        entry.id = fields[0].toInt(&ok[0]);
        entry.rect = QRect(fields[1].toInt(&ok[1]), fields[2].toInt(&ok[2]),
            fields[3].toInt(&ok[3]), fields[4].toInt(&ok[4]));
        // toInt() yields 0 for bad text, so failures must be caught before the range test.
        for (bool b : ok) {
            if (!b)
                return fail(QStringLiteral("id and rectangle must be numbers"));
        }
        if (entry.id < 0 || entry.rect.width() <= 0 || entry.rect.height() <= 0)
            return fail(QStringLiteral("negative id or empty rectangle"));
        if (seen.contains(entry.id))
            return fail(QStringLiteral("id %1 is listed twice").arg(entry.id));
        entry.kind = fields[5];
        if (!kinds.match(entry.kind).hasMatch())
            return fail(QStringLiteral("unknown kind \"%1\"").arg(entry.kind));
        // Frames need equal whole widths: for "five", 100 gives 20 each and 102 is refused.
        if (entry.rect.width() % entry.frames() != 0)
            return fail(
                QStringLiteral("width %1 does not split into %2 frames")
                    .arg(QString::number(entry.rect.width()), QString::number(entry.frames())));
        // At least seven fields are present, so the recipe has at least one word.
        entry.recipe = fields.mid(6);
        entry.use = bar < 0 ? QString() : trimmed.mid(bar + 1).trimmed();
        seen.insert(entry.id);
        result << entry;
    }
    *entries = result;
    return QString();
}
