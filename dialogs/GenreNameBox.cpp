#include "dialogs/GenreNameBox.h"

#include "core/LogCategories.h"
#include "store/Database.h"
#include "widgets/ComboBox.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList GenreNameBox::fill(ComboBox *box, const QString &select, const QString &prompt)
{
    QStringList names;
    QSqlQuery q(Database::instance()->connection());
    if (q.exec(select)) {
        while (q.next())
            names << q.value(0).toString();
    } else {
        qCWarning(lcDialogs) << "genre box: the genres cannot be read:" << q.lastError().text();
    }
    if (!names.isEmpty()) {
        box->addItem(prompt);
        box->addItems(names);
    }
    return names;
}

void GenreNameBox::choose(ComboBox *box, const QStringList &names, const QString &name)
{
    const int position = int(names.indexOf(name));
    box->setCurrentIndex(position >= 0 ? position + 1 : -1);
}
