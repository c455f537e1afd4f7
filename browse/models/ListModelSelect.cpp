/*
 * Cuts a filter model's text at semicolons and, when the first part holds the sequence marker,
 * cuts that part again at "##" into tag and statement pairs.
 */
#include "browse/models/ListModelSelect.h"

#include "browse/models/StatementSplitter.h"

ListModelSelect ListModelSelect::parse(const QString &text)
{
    ListModelSelect out;
    const QStringList parts = StatementSplitter::split(text, QStringLiteral(";"));
    out.runText = parts.value(0);
    out.episodeSelect = parts.value(1);
    out.isSequence =
        StatementSplitter::containsOutsideLiterals(out.runText, QStringLiteral("##SEQ##"));
    if (!out.isSequence)
        return out;
    QStringList pieces = StatementSplitter::split(out.runText, QStringLiteral("##"));
    // "##SEQ##a##RESULT##b" has a blank piece before its first marker; with it gone, the tags
    // stand at even places.
    pieces.removeIf([](const QString &piece) { return piece.trimmed().isEmpty(); });
    // Pairs of tag and statement; a tag left without its statement is dropped.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        out.steps << Step {pieces.at(i).trimmed(), pieces.at(i + 1)};
    return out;
}
