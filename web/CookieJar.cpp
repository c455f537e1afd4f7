/*
 * Fills a Qt cookie jar from a text file when constructed and writes it back when destroyed; in
 * between, changes stay in memory unless save() is called.
 */
#include "CookieJar.h"

#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"

#include <QDebug>
#include <QFile>
#include <QNetworkCookie>
#include <QSaveFile>

CookieJar::CookieJar(QObject *parent)
    : CookieJar(defaultPath(), parent)
{
}

CookieJar::CookieJar(const QString &path, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_path(path)
{
    load();
}

CookieJar::~CookieJar()
{
    save();
}

QString CookieJar::defaultPath()
{
    return PlayerHelpers::getPath(0) + QStringLiteral("browser.tmp");
}

void CookieJar::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setAllCookies({});
        return;
    }
    setAllCookies(QNetworkCookie::parseCookies(file.readAll()));
}

bool CookieJar::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCDebug(lcWeb) << "cookie file not writable:" << m_path;
        return false;
    }
    // Before any cookie is written: the file holds the user's sessions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Session cookies are written as well, so a login without an expiry date also survives a
    // restart.
    for (const QNetworkCookie &cookie : allCookies()) {
        file.write(cookie.toRawForm(QNetworkCookie::Full));
        file.write(";\n");
    }
    // Failed writes surface here too, which is why the single writes go unchecked; the old file is
    // replaced only when this succeeds.
    if (!file.commit()) {
        qCDebug(lcWeb) << "cookie file not written:" << m_path;
        return false;
    }
    return true;
}
