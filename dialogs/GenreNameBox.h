#pragma once

#include "store/Database.h"

#include <QString>
#include <QStringList>

class ComboBox;

// The genre box of the own-station and own-podcast dialogs: the names of a genre list's genres
// without sub-genres, after a prompt entry (none when there are no names), chosen by name.
class GenreNameBox
{
public:
    // Fills the box; returns the names in their order (the box's entries from 1 on).
    static QStringList fill(ComboBox *box, Database::GenreList list, const QString &prompt);
    // Chooses the entry of `name`; a name not offered leaves the box without a choice.
    static void choose(ComboBox *box, const QStringList &names, const QString &name);
};
