/*
 * Holds the one global pointer through which the list models reach the browse screen, and the
 * answers given while no screen is installed.
 */
#include "browse/models/BrowseScreenHooks.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace
{

// Not owned: whoever installs hooks must install others or null before destroying them.
BrowseScreenHooks *g_installed = nullptr;

bool anyRow(const QString &select)
{
    // A select that fails counts as no row.
    QSqlQuery q(Database::instance()->connection());
    return q.exec(select) && q.next();
}

} // namespace

BrowseScreenHooks *BrowseScreenHooks::current()
{
    // The default object is created on the first call and stays until the program ends, so
    // current() has an object to return even before the first install().
    static BrowseScreenHooks defaults;
    return g_installed ? g_installed : &defaults;
}

void BrowseScreenHooks::install(BrowseScreenHooks *hooks)
{
    g_installed = hooks;
}

void BrowseScreenHooks::showFirstHelp(FilterManager::Group) { }

void BrowseScreenHooks::showLeereListPopup(FilterManager::Group) { }

void BrowseScreenHooks::hideLeereListPopup() { }

QString BrowseScreenHooks::getSkinDependNaviSelect(FilterManager::Group)
{
    return QString();
}

QString BrowseScreenHooks::skinParameter(const QString &)
{
    return QString();
}

QList<int> BrowseScreenHooks::skinChannelIds()
{
    QList<int> out;
    // The virtual skinParameter() supplies the text, so an installed screen changes the result
    // without overriding this method. "12, x,,7" gives 12 and 7; an empty parameter splits into
    // one empty part and gives an empty list.
    const QStringList parts = skinParameter(QStringLiteral("channel_list")).split(QLatin1Char(','));
    for (const QString &part : parts) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            out << id;
    }
    return out;
}

QString BrowseScreenHooks::navigationItemText()
{
    return QString();
}

QString BrowseScreenHooks::navigationParentText()
{
    return QString();
}

bool BrowseScreenHooks::hasProgrammDefined()
{
    // Each test is one row at most; the tables may be large.
    return anyRow(QStringLiteral(
               "select id from pdb_periodical_recording where eintrag_typ = 3 limit 1")) ||
        anyRow(QStringLiteral("select id from pdb_sendungen where status = 1 limit 1"));
}

bool BrowseScreenHooks::hasRecordings()
{
    return anyRow(QStringLiteral("select id from pdb_sendungen where status in (3, 2) limit 1"));
}
