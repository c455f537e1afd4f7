/*
 * Builds SQL text from outside words in layers: likeEscaped() disarms the wildcards, likeLiteral()
 * quotes the finished pattern and adds the escape clause, and fill() sets the literal into a
 * template. The functions keep no state.
 */
#include "browse/models/SqlText.h"

// The word it's comes back as 'it''s'.
QString SqlText::quoted(const QString &word)
{
    QString out;
    out.reserve(word.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : word) {
        if (c == QChar::Null)
            continue;
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlText::likeContains(const QString &word)
{
    // The outer "%" signs are added after escaping, so they stay wildcards while those of the word
    // do not: 50% becomes '%50\%%' escape '\'.
    return likeLiteral(QLatin1Char('%') + likeEscaped(word) + QLatin1Char('%'));
}

QString SqlText::likeEscaped(const QString &word)
{
    QString out;
    out.reserve(word.size());
    for (const QChar c : word) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString SqlText::likeLiteral(const QString &pattern)
{
    return quoted(pattern) + likeEscapeClause();
}

QString SqlText::likeEscapeClause()
{
    return QStringLiteral(" escape '\\'");
}

QString SqlText::fill(const QString &sqlTemplate, const QStringList &values)
{
    QString out;
    out.reserve(sqlTemplate.size());
    const qsizetype n = sqlTemplate.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sqlTemplate.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n || !sqlTemplate.at(i + 1).isDigit()) {
            out += c;
            ++i;
            continue;
        }
        const int first = sqlTemplate.at(i + 1).digitValue();
        const bool hasSecond = i + 2 < n && sqlTemplate.at(i + 2).isDigit();
        const int two = hasSecond ? first * 10 + sqlTemplate.at(i + 2).digitValue() : -1;
        // Two digits win only if they name a value: with two values "%12" is the first value
        // followed by a "2", with twelve or more it is the twelfth.
        if (two >= 1 && two <= values.size()) {
            out += values.at(two - 1);
            i += 3;
        } else if (first >= 1 && first <= values.size()) {
            out += values.at(first - 1);
            i += 2;
        } else {
            // No value has this number, as with "%0": only the "%" is copied here, and its digits
            // follow as plain text in the next rounds.
            out += c;
            ++i;
        }
    }
    return out;
}

QString SqlText::idList(const QList<int> &ids)
{
    QStringList out;
    for (int value : ids)
        out << id(value);
    return out.join(QLatin1Char(','));
}
