#pragma once

#include <QString>
#include <QStringList>

// The one way a word from outside (a search text) enters SQL text. The statements of the browse
// lists are built as text, because they are handed on and split before they run; binding is not
// possible there, so this class keeps every outside word inside one string literal it can never
// leave.
//
// Rules for callers: fill every placeholder of a template with fill() first and put words in
// last; never call QString::arg (which rescans what it inserted) on text that holds a word; ids go
// in through id(), as integers.
//
// Thread: pure functions, any thread.
class SqlText
{
public:
    // A string literal holding `word`: single quotes doubled, NUL characters dropped (SQLite would
    // end the text there).
    static QString quoted(const QString &word);
    // The LIKE pattern "%word%" as a literal with its ESCAPE clause: a "%", "_" or "\\" inside
    // `word` is that very character, never a wildcard ("x like " + likeContains(w)).
    static QString likeContains(const QString &word);
    // `word` with "%", "_" and "\\" escaped for a pattern that likeLiteral() closes.
    static QString likeEscaped(const QString &word);
    // A LIKE pattern made with likeEscaped() as a literal with its ESCAPE clause.
    static QString likeLiteral(const QString &pattern);
    // The ESCAPE clause likeEscaped() patterns need, for patterns bound as values.
    static QString likeEscapeClause();
    // Replaces every "%N" of `sqlTemplate` (N from 1 to the number of values, one or two digits,
    // the longest that names a value) by values[N-1], in one pass: inserted text is never looked
    // at again. A "%" followed by anything else stays as it is.
    static QString fill(const QString &sqlTemplate, const QStringList &values);
    // An id as decimal text.
    static QString id(qint64 value) { return QString::number(value); }
    // Ids as a comma-separated list of decimals (for "in ( ... )").
    static QString idList(const QList<int> &ids);
};
