/*
 * Scans SQL text once from left to right, tracking whether the position is inside a quoted
 * literal. Splitting and the containment test both rest on that one scan, so they agree on what
 * counts as outside.
 */
#include "browse/models/StatementSplitter.h"

QList<qsizetype> StatementSplitter::positionsOutsideLiterals(
    const QString &text, const QString &needle)
{
    QList<qsizetype> out;
    // An empty needle would match everywhere and move `i` by nothing, so the loop would never end.
    if (needle.isEmpty())
        return out;
    bool inLiteral = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (inLiteral) {
            if (c == QLatin1Char('\'')) {
                // A doubled quote is a quote inside the literal, not its end.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('\''))
                    ++i;
                else
                    inLiteral = false;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            inLiteral = true;
            ++i;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(needle)) {
            out << i;
            i += needle.size();
            continue;
        }
        ++i;
    }
    return out;
}

// Splitting "a;'b;c';d" at ";" finds positions 1 and 7 and gives "a", "'b;c'" and "d".
QStringList StatementSplitter::split(const QString &text, const QString &separator)
{
    QStringList pieces;
    qsizetype start = 0;
    for (const qsizetype at : positionsOutsideLiterals(text, separator)) {
        pieces << text.mid(start, at - start);
        start = at + separator.size();
    }
    pieces << text.mid(start);
    return pieces;
}

bool StatementSplitter::containsOutsideLiterals(const QString &text, const QString &needle)
{
    return !positionsOutsideLiterals(text, needle).isEmpty();
}
