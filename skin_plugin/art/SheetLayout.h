#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One defined resource of the sheet as the layout file lists it.
struct SheetEntry {
    int id = 0;
    QRect rect;
    QString kind; // "five", "anim:N", "piece" or "plain"
    QStringList recipe; // the art generator's drawing recipe, split at blanks
    QString use; // where the program uses it (for people)

    // Frames side by side: 5 for "five", N for "anim:N", else 1.
    int frames() const;
};

// Reads the layout file of the sheet (art/layout.txt): one entry per line,
// "id x y width height kind recipe... | use"; '#' starts a comment line.
//
// Thread: any.
class SheetLayout
{
public:
    // Returns an empty text on success, else the file's name, the line and what is wrong.
    static QString read(const QString &path, QList<SheetEntry> *entries);
};
