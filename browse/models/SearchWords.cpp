/*
 * Turns a search text into SQL conditions by filling templates through SqlText, and compares two
 * texts to tell whether one only tightens the other. A broadcast template is filled in two rounds:
 * broadcastWord() puts in the table and leaves a placeholder, and clause() fills that with each
 * word, so a search word is the last thing to enter the text.
 */
#include "browse/models/SearchWords.h"

#include "browse/models/SqlText.h"

#include <algorithm>

QStringList SearchWords::words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// With `earlier` "ro" and `text` "rock radio" this is true, as "rock" contains "ro"; with the two
// swapped it is false, because neither "rock" nor "radio" lies within "ro".
bool SearchWords::narrows(const QString &text, const QString &earlier)
{
    const QStringList now = words(text);
    const QStringList before = words(earlier);
    // std::all_of is true for an empty range, so without this test an empty `earlier` would count
    // as narrowed by any text.
    if (now.isEmpty() || before.isEmpty())
        return false;
    return std::all_of(before.begin(), before.end(), [&now](const QString &old) {
        return std::any_of(now.begin(), now.end(),
            [&old](const QString &word) { return word.contains(old, Qt::CaseSensitive); });
    });
}

QString SearchWords::clause(const QString &text, const QString &perWord)
{
    QStringList conditions;
    for (const QString &word : words(text))
        conditions << SqlText::fill(perWord, {SqlText::likeContains(word)});
    return conditions.join(QStringLiteral(" and "));
}

QString SearchWords::andClause(const QString &text, const QString &perWord)
{
    const QString joined = clause(text, perWord);
    return joined.isEmpty() ? QString() : QStringLiteral(" and ") + joined;
}

QString SearchWords::withoutLiveSuffix(const QString &name, Qt::CaseSensitivity cs)
{
    static const QString live = QStringLiteral(" - Live");
    if (!name.endsWith(live, cs))
        return name;
    // "Jazz - Live" becomes "Jazz". The search runs from the end, so an earlier " - Live" inside
    // the name stays.
    return name.left(name.lastIndexOf(live, -1, cs));
}

QString SearchWords::broadcastWord(const QString &table)
{
    static const QString perWord = QStringLiteral(
        "( %1.sendung_name like %2 or %1.sendung_beschreibung like %2"
        " or %1.vorschau_headline like %2 or %1.vorschau_beschreibung like %2"
        " or %1.inhalt_headline like %2 or %1.inhalt_beschreibung like %2"
        " or %1.inhalt_interpret like %2 or %1.inhalt_mitwirkende like %2"
        " or %1.inhalt_interpretinfos like %2"
        " or %1.genre in ( select id from define_sendung_genre where name like %2 )"
        " or %1.channel_id in ( select rdb_channels.id from rdb_channels JOIN rdb_stations ON"
        " rdb_stations.id=rdb_channels.station_id where rdb_stations.name like %2"
        " or rdb_channels.name like %2 or rdb_channels.id in ( select channel_id from"
        " relation_channel_user_genre where genre_id in ( select id from define_user_genre"
        " where name like %2 ) ) ) )");
    // %2 stays for clause(), which puts the word in as %1 of the result.
    return SqlText::fill(perWord, {table, QStringLiteral("%1")});
}
