#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running instance per program id, user and user data folder. The first process listens on
// a local socket in the user's runtime folder; a later start finds it there and hands over one
// text message, or merely checks that it is there.
//
// Wire form of a message: a 4-byte big-endian length followed by that many bytes of UTF-8 (at
// most MaxMessageBytes); the listening side answers with one acknowledgement byte and closes. A
// connection closed before a whole message arrived is ignored: that is how presence is probed.
//
// Ids: the player listens under its player name ("velmora-Player"), the timer helper under the
// player name followed by "Timer"; the timer helper finds the player by that name.
//
// Thread: lives on the thread that created it (normally the GUI thread); the static helpers may
// run on any thread.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxMessageBytes = 64 * 1024;
    // How long a sender waits for the acknowledgement, and how long the listening side waits
    // for a message it has begun to receive.
    static constexpr int DeliveryTimeoutMs = 5000;

    enum class Role {
        Primary, // this process listens now
        Secondary, // another process listens under the same name
        Failed, // neither: the runtime folder or the lock could not be had
    };

    explicit SingleInstance(const QString &id, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of `id`: a path in $XDG_RUNTIME_DIR (or, when that is missing, in the private
    // 0700 folder "velmora-runtime" of the user's cache folder; empty when that folder is not a
    // real folder of this user), named after the user and the user data folder, so users,
    // installations with another data folder and parallel tests never meet.
    static QString serverName(const QString &id);

    QString serverName() const { return m_serverName; }

    // The roster of `id`: a file beside the sockets, named after the user and the id alone,
    // listing the socket of every listening instance of `id` whatever its user data folder, so
    // a "quit" reaches a helper that was started with another home.
    static QString rosterName(const QString &id);
    // Puts this (listening) instance on its id's roster; it leaves the roster when it goes.
    void enrol(const QString &id);
    // The sockets on `id`'s roster that a process of this user listens on.
    static QStringList enrolled(const QString &id);

    // Connect-or-listen under a lock file beside the socket, so that starts at the same moment
    // end with exactly one listener. A socket file nobody answers on is stale and removed.
    Role claim();
    bool isPrimary() const;

    // Delivers one message to the process listening on `serverName` and waits for its
    // acknowledgement; false when nobody listens, the message is too long or no acknowledgement
    // came within the time.
    static bool sendMessage(
        const QString &serverName, const QString &message, int timeoutMs = DeliveryTimeoutMs);

    // True when a process of this user listens on `serverName`. Connects and closes again
    // without a message, which the listening side ignores.
    static bool isListening(const QString &serverName, int timeoutMs = 1000);

Q_SIGNALS:
    void messageReceived(const QString &message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    // Rewrites `id`'s roster under its lock: the listening entries, without `drop`, and with
    // `add` when given.
    static void rewriteRoster(const QString &id, const QString &drop, const QString &add);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    QString m_rosterId;
};
