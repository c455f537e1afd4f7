/*
 * Lets the first start of a program listen on a local socket and later starts find it and hand it
 * a message. claim decides the role under a lock file: it probes the socket, and listens itself if
 * nobody answers. A message travels as a four-byte length and UTF-8 text, is answered with one
 * byte and then emitted as a signal. A listening instance can also enrol in a roster, a text file
 * of socket paths that others read to find running instances. Both ends check that the peer runs
 * under the same user.
 */
#include "core/SingleInstance.h"

#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>
#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kAck = 0x06;
constexpr int kHeaderBytes = 4;
// A start that finds the lock taken waits this long for the other start to finish its claim.
constexpr int kLockWaitMs = 10000;

// lstat does not follow links, so a symbolic link fails the directory test even when it points to
// a folder of this user.
bool isOwnDirectory(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The folder the sockets live in: the session's runtime folder, else a folder of the user's own
// in their cache folder. Never a fixed name in the shared temporary folder: another local user
// could take that name first and keep the programs from starting, or plant a socket there.
QString runtimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isOwnDirectory(runtime))
        return QFile::decodeName(runtime);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        qCWarning(lcCore) << "single instance: no cache folder for the sockets";
        return QString();
    }
    const QString fallback = cache + QStringLiteral("/velmora-runtime");
    const QByteArray path = QFile::encodeName(fallback);
    // An existing entry is no error here, since the checks below decide whether it can be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcCore) << "single instance: cannot create" << fallback;
        return QString();
    }
    // Whatever is there must be a real folder of this user (no link to elsewhere) that nobody
    // else may enter.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        qCWarning(lcCore) << "single instance:" << fallback
                          << "is not a private folder of this user";
        return QString();
    }
    // Repairs a folder of our own with wider rights: 0755 has 055 in the masked bits and is set to
    // 0700, while 0700 has none and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        qCWarning(lcCore) << "single instance: cannot make" << fallback << "private";
        return QString();
    }
    return fallback;
}

// The other end of a local connection must be a process of this user.
bool peerIsSameUser(const QLocalSocket &socket)
{
    // The kernel fills in these credentials, so the peer cannot choose them. A socket that is
    // already closed has no descriptor and counts as foreign.
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString &id, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName(id))
{
}

SingleInstance::~SingleInstance()
{
    // Stops listening before leaving the roster, so that a reader who still finds the name there
    // gets no answer and skips it.
    if (m_server)
        m_server->close();
    if (!m_rosterId.isEmpty())
        rewriteRoster(m_rosterId, m_serverName, QString());
}

// Hashes the id alone, unlike serverName, so instances with different data folders but the same id
// share one roster. Sixteen hex digits keep the path short.
QString SingleInstance::rosterName(const QString &id)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(id.toUtf8());
    return folder + QStringLiteral("/velmora-") + QString::number(::geteuid()) + QLatin1Char('-') +
        QString::fromLatin1(hash.result().toHex().left(16)) + QStringLiteral(".roster");
}

// Needs an earlier claim that made this instance primary; otherwise it does nothing. The id is
// remembered for the destructor, which takes the name out again.
void SingleInstance::enrol(const QString &id)
{
    if (!m_server || id.isEmpty())
        return;
    m_rosterId = id;
    rewriteRoster(id, QString(), m_serverName);
}

// Reads without the lock: QSaveFile puts a finished file in place of the old one, so a reader sees
// one list or the other, never half of one. Each accepted name costs a connection attempt, which
// can block.
QStringList SingleInstance::enrolled(const QString &id)
{
    const QString roster = rosterName(id);
    QFile file(roster);
    if (roster.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList listening;
    const QString folder = QFileInfo(roster).absolutePath();
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed());
        // Only sockets of our own beside the roster: a planted line cannot send us elsewhere.
        if (name.isEmpty() || QFileInfo(name).absolutePath() != folder || listening.contains(name))
            continue;
        if (isListening(name))
            listening << name;
    }
    return listening;
}

void SingleInstance::rewriteRoster(const QString &id, const QString &drop, const QString &add)
{
    const QString roster = rosterName(id);
    if (roster.isEmpty())
        return;
    // Held from reading to committing. Without it, two instances enrolling at once would both
    // start from the old list and the later write would lose the other's name.
    QLockFile lock(roster + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        qCWarning(lcCore) << "single instance: cannot take the lock" << roster;
        return;
    }
    // Since enrolled returns only names that answer, each rewrite also clears out instances that
    // ended without removing themselves.
    QStringList names = enrolled(id);
    names.removeAll(drop);
    if (!add.isEmpty() && !names.contains(add))
        names << add;
    QSaveFile file(roster);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString &name : std::as_const(names))
        file.write(name.toUtf8() + '\n');
    if (!file.commit())
        qCWarning(lcCore) << "single instance: cannot write" << roster;
}

QString SingleInstance::serverName(const QString &id)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(id.toUtf8());
    // The separator keeps the two parts apart, so that moving characters from the end of one to
    // the start of the other changes the hash. With the data folder in it, the same id under
    // another data folder gets a socket of its own.
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(PlayerHelpers::organisationFolder().toUtf8());
    return folder + QStringLiteral("/velmora-") + QString::number(::geteuid()) + QLatin1Char('-') +
        QString::fromLatin1(hash.result().toHex().left(16)) + QStringLiteral(".sock");
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_server)
        return Role::Primary;
    if (m_serverName.isEmpty())
        return Role::Failed;

    // Covers probe, removal and listen as one step. Otherwise two starts could both find nobody,
    // and the second would remove the socket the first had just opened. It is released on return;
    // from then on the listening socket itself marks the primary.
    QLockFile lock(m_serverName + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        qCWarning(lcCore) << "single instance: cannot take the lock" << m_serverName
                          << lock.error();
        return Role::Failed;
    }
    if (isListening(m_serverName))
        return Role::Secondary;

    // Nobody answers: whatever socket file is left belongs to a process that is gone.
    QLocalServer::removeServer(m_serverName);
    auto *server = new QLocalServer(this);
    // Limits access to the socket file to this user, ahead of the check made on each connection.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        qCWarning(lcCore) << "single instance: cannot listen on" << m_serverName
                          << server->errorString();
        delete server;
        return Role::Failed;
    }
    // Set only once listening has succeeded, because isPrimary, enrol and a repeated claim all
    // take a non-null server as proof of the role.
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::Primary;
}

bool SingleInstance::isPrimary() const
{
    return m_server != nullptr;
}

void SingleInstance::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(*socket)) {
            qCWarning(lcCore) << "single instance: refused a connection of another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A sender that stops half-way is dropped.
        QTimer::singleShot(DeliveryTimeoutMs, socket, [socket] { socket->abort(); });
        // Data that arrived before readyRead was connected may bring no further signal, so it is
        // read here.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Runs again whenever more bytes arrive and returns until the message is complete. "hi" comes as
// the bytes 00 00 00 02 68 69: with five of them here it still waits, with six it reads.
void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->property("velmoraDone").toBool())
        return;
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    uchar header[kHeaderBytes];
    // Peeks, so that the header is still in place when the next call starts over.
    socket->peek(reinterpret_cast<char *>(header), kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    // Checked before waiting for the body, so an oversized message is dropped on its announced
    // length instead of being gathered first.
    if (length > quint32(MaxMessageBytes)) {
        qCWarning(lcCore) << "single instance: dropped a message of" << length << "bytes";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(kHeaderBytes + length))
        return;
    socket->read(kHeaderBytes);
    const QString message = QString::fromUtf8(socket->read(length));
    // Set before anything is written: one connection carries one message, and later bytes or
    // another readyRead must not start a second.
    socket->setProperty("velmoraDone", true);
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    // Comes last, so the sender has its answer without waiting for the handlers. The answer
    // therefore means received, not acted upon.
    Q_EMIT messageReceived(message);
}

// Blocks the calling thread for about timeoutMs at most. True means the receiver read the whole
// message; false can also follow when the message arrived but its answer came too late.
bool SingleInstance::sendMessage(const QString &serverName, const QString &message, int timeoutMs)
{
    const QByteArray body = message.toUtf8();
    if (body.size() > MaxMessageBytes) {
        qCWarning(lcCore) << "single instance: message of" << body.size() << "bytes not sent";
        return false;
    }
    if (serverName.isEmpty())
        return false;
    // One deadline for connecting, writing and waiting: if connecting takes 300 of 1000 ms, 700
    // are left for the rest.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // The peer is checked before the first byte goes out, so the text does not reach a process of
    // another user.
    if (!socket.waitForConnected(int(deadline.remainingTime())) || !peerIsSameUser(socket))
        return false;

    uchar header[kHeaderBytes];
    qToBigEndian<quint32>(quint32(body.size()), header);
    socket.write(reinterpret_cast<const char *>(header), kHeaderBytes);
    socket.write(body);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    // A receiver that drops the message closes the connection without an answer, which ends this
    // wait with false.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAck;
}

// Connects and hangs up without sending anything; the other side sees an empty connection and
// discards it. The system completes a connection before the listener accepts it, so a busy
// instance counts as listening too.
bool SingleInstance::isListening(const QString &serverName, int timeoutMs)
{
    if (serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const bool ours = peerIsSameUser(socket);
    socket.abort();
    return ours;
}
