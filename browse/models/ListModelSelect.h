#pragma once

#include <QList>
#include <QString>

// The text a filter model hands to a result list, taken apart. Three forms:
//  - plain: one select whose first column is the item id;
//  - list and episodes: the list select, ";", and an episode select with one "?" that is run per
//    row with the row's id;
//  - sequence: "##SEQ##" before the first ";", then pairs of a tag and a statement, each
//    introduced by "##TAG##": "SEQ" statements run for their effect, the "RESULT" one gives the
//    rows.
// The text is cut only outside single-quoted literals (StatementSplitter), so the search words
// inside them never change the form.
//
// Thread: a plain value, any thread.
class ListModelSelect
{
public:
    struct Step {
        QString tag;
        QString statement;
    };

    static ListModelSelect parse(const QString &text);

    // The part before the first ";" (the whole text when there is none).
    QString runText;
    // The part after the first ";", empty when there is none.
    QString episodeSelect;
    // Whether the run text is a sequence; its steps then follow in order.
    bool isSequence = false;
    QList<Step> steps;
};
