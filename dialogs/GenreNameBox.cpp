/*
 * Fills a genre box and selects by name, using the returned list to find the position in the box.
 */
#include "dialogs/GenreNameBox.h"

#include "core/LogCategories.h"
#include "widgets/ComboBox.h"

QStringList GenreNameBox::fill(ComboBox *box, Database::GenreList list, const QString &prompt)
{
    QStringList names;
    QString error;
    if (!Database::instance()->GenreNamesWithoutSubGenres(list, &names, &error))
        qCWarning(lcDialogs) << "genre box: the genres cannot be read:" << error;
    if (!names.isEmpty()) {
        box->addItem(prompt);
        box->addItems(names);
    }
    return names;
}

void GenreNameBox::choose(ComboBox *box, const QStringList &names, const QString &name)
{
    const int position = int(names.indexOf(name));
    // The prompt shifts each name by one: the name at list position 2 is box entry 3.
    box->setCurrentIndex(position >= 0 ? position + 1 : -1);
}
