#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>

// The cookies of the embedded pages, kept across runs in the cookie file ("browser.tmp" in the
// user data folder): one cookie per line in the full Set-Cookie form followed by ";". The file
// is read when the jar is made and written when it goes, through a temporary file and a rename,
// readable by the user only (the cookies are the user's logins at the service).
//
// Thread: GUI thread only.
class CookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    // The cookie file of the user data folder.
    explicit CookieJar(QObject *parent = nullptr);
    CookieJar(const QString &path, QObject *parent);
    ~CookieJar() override;

    static QString defaultPath();
    QString path() const { return m_path; }

    // Replaces the jar's content with the file's; a missing or unreadable file empties it.
    void load();
    // Writes every cookie; false when the file could not be written (the old one then stays).
    bool save() const;

    QList<QNetworkCookie> cookies() const { return allCookies(); }
    using QNetworkCookieJar::deleteCookie;
    using QNetworkCookieJar::insertCookie;

private:
    QString m_path;
};
