#pragma once

#include <QByteArray>
#include <QHash>
#include <QReadWriteLock>
#include <QString>
#include <QUrl>

// The installation settings from "velmora.ini" in the data folder: the edition's name and mode,
// the service's address and the cipher's program key and key pattern.
//
// Threads: loaded once on the GUI thread before anything else runs; after that every thread may
// read it (the values sit under a read-write lock, so a reload in a test is safe as well).
class AppConfig
{
public:
    // Stays a process-wide value: loaded before the application object (its settings decide
    // whether the program starts at all) and read by the timer helper, which has none.
    static AppConfig &instance();

    // The data folder: $VELMORA_DATA_DIR when set, else <executable folder>/../share/velmora.
    // Absolute, without a trailing separator.
    static QString dataDir();
    // The path of a file shipped in the data folder. Accepts the bundle form the callers use
    // ("../Resources/vl_db.db", "skins/x") as well as a bare name ("vl_db.db").
    static QString shippedFilePath(const QString &name);
    // "velmora.ini" in the data folder.
    static QString iniPath();

    // Reads the ini file (iniPath() unless another file is given). Returns an empty text on
    // success, otherwise a message naming the file and what is wrong with it; a failed load
    // changes nothing. On success the key pattern becomes the process-wide cipher pattern.
    QString load(const QString &path = QString());
    bool isLoaded() const;

    // Any key of the file as "group/key"; a missing key reads as empty text.
    QString value(const QString &key) const;

    QString playerName() const { return value(QStringLiteral("player/name")); }
    QString modus() const { return value(QStringLiteral("player/modus")); }
    QString useLocal() const { return value(QStringLiteral("player/use_local")); }
    QString defSkin() const { return value(QStringLiteral("player/def_skin")); }
    QString maxTester() const { return value(QStringLiteral("player/MAX_TESTER")); }
    QString browserUrl() const { return value(QStringLiteral("browser/URL")); }
    QString browserSplash() const { return value(QStringLiteral("browser/splash")); }
    QString serviceHost() const { return value(QStringLiteral("service/host")); }
    // "https" when service/scheme says so, else "http".
    QString serviceScheme() const;
    // The file's service/port; without one 80 for http, 443 for https.
    int servicePort() const;
    // An address on the service's web server: scheme, host, port and `path`.
    QUrl serviceUrl(const QString &path) const;

    // The 16 raw bytes of the program key (empty before a successful load). Never log it.
    QByteArray cipherKey() const;
    // The two pattern bytes, first byte first (empty before a successful load).
    QByteArray cipherPattern() const;

private:
    AppConfig() = default;

    mutable QReadWriteLock m_lock;
    QHash<QString, QString> m_values;
    QByteArray m_key;
    QByteArray m_pattern;
    int m_port = 80;
    bool m_https = false;
    bool m_loaded = false;
};
