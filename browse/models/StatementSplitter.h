#pragma once

#include <QString>
#include <QStringList>

// Cuts the text of a browse-list select at a separator (";" between the list select and the
// episode select, "##" between the steps of a sequence), but only where the separator lies
// outside single-quoted SQL literals: search words live in such literals (see SqlText), so a
// word holding ";" or "##" can never end a statement or start a step. Inside a literal a doubled
// quote does not end it; a literal left open runs to the end of the text.
//
// Thread: pure functions, any thread.
class StatementSplitter
{
public:
    // The pieces between the separators outside literals, empty pieces kept; one piece (the whole
    // text) when there is none.
    static QStringList split(const QString &text, const QString &separator);
    // Whether `needle` occurs outside the literals of `text`.
    static bool containsOutsideLiterals(const QString &text, const QString &needle);

private:
    // The positions where `needle` starts outside literals (matches do not overlap).
    static QList<qsizetype> positionsOutsideLiterals(const QString &text, const QString &needle);
};
