#pragma once

#include <QString>
#include <QStringList>

// The search line's text as the filter models read it: words split at blanks (several blanks
// count as one, a text of blanks has no word), each word turned into one condition of a
// per-word template, the conditions joined by " and " so that every word must match.
//
// Thread: pure functions, any thread.
class SearchWords
{
public:
    static QStringList words(const QString &text);
    // Whether every word of `earlier` lies within some word of `text` (same case): then each
    // row that matches `text` also matches `earlier`, so the rows found for `earlier` hold all
    // rows of `text`. A text without words implies nothing.
    static bool narrows(const QString &text, const QString &earlier);
    // One condition per word: every "%1" of `perWord` becomes the word's LIKE literal "%word%"
    // (through SqlText, so the word can never leave its literal). Empty without words.
    static QString clause(const QString &text, const QString &perWord);
    // " and " + clause, or empty: for selects that append the clause directly.
    static QString andClause(const QString &text, const QString &perWord);
    // The per-word condition over a broadcast row of `table` (its nine texts, its genre's name,
    // its station's, channel's and the channel's user categories' names).
    static QString broadcastWord(const QString &table);
    // `name` without its last " - Live" when it ends with it (how combined station names are
    // shown in the filter trees).
    static QString withoutLiveSuffix(
        const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive);
};
