#include "playback/engine/MAC_HTTPRead.h"

#include "core/LogCategories.h"
#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/StreamAddress.h"
#include "playback/engine/AudioStreamParser.h"

#include <curl/curl.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPair>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>

namespace
{

// Above this much unread data the transfer pauses until the reader catches up, so a stream
// that arrives faster than it is played (a fast server, a paced speaker) never piles up.
constexpr int kMaxPendingBytes = 256 * 1024;
// curl's own receive buffer: with the pause above, all a reader ever holds of a stream.
constexpr long kCurlBufferBytes = 64 * 1024;

// The transfer's socket, closed on exec like every descriptor of the program: a program started
// meanwhile must not hold the station's connection.
curl_socket_t openSocket(void *, curlsocktype, curl_sockaddr *address)
{
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The descriptors the process holds, each with what it refers to (a number alone may have
// been freed and taken again meanwhile, the listing's own one for instance).
QList<QPair<int, QString>> openDescriptors()
{
    QList<QPair<int, QString>> held;
    const QString folder = QStringLiteral("/proc/self/fd/");
    const QStringList entries =
        QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &entry : entries)
        held.append({entry.toInt(), QFile::symLinkTarget(folder + entry)});
    return held;
}

// libcurl gives every multi handle a socket pair for curl_multi_wakeup() without close-on-exec,
// and has no way to ask for it: what came new with the handle is marked afterwards. Marking a
// descriptor another thread opened meanwhile does no harm, every descriptor of ours is meant to
// be closed on exec.
CURLM *newMultiHandle()
{
    const QList<QPair<int, QString>> before = openDescriptors();
    CURLM *multi = curl_multi_init();
    for (const auto &held : openDescriptors()) {
        if (held.first <= 2 || before.contains(held))
            continue;
        const int flags = ::fcntl(held.first, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(held.first, F_SETFD, flags | FD_CLOEXEC);
    }
    return multi;
}

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct MAC_HTTPRead::Connection {
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    curl_slist *aliases = nullptr;
    QByteArray pending;
    int pendingPos = 0;
    bool paused = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    // A server that announces "icy-metaint" interleaves metadata blocks with the audio even
    // when none was asked for: every metaInt audio bytes a length byte (in units of 16) and
    // that many bytes of text follow. They are taken out here, before anything parses or
    // records the bytes.
    qint64 metaInt = 0;
    qint64 audioUntilMeta = 0;
    qint64 metaLeft = 0;

    static size_t header(char *data, size_t size, size_t count, void *user)
    {
        auto *c = static_cast<Connection *>(user);
        const size_t bytes = size * count;
        const QByteArray line = QByteArray(data, int(bytes)).trimmed();
        // Each answer of a redirect chain starts with its status line and has its own headers.
        if (line.startsWith("HTTP/") || line.startsWith("ICY ")) {
            c->metaInt = 0;
            c->audioUntilMeta = 0;
            c->metaLeft = 0;
        } else if (line.toLower().startsWith("icy-metaint:")) {
            bool ok = false;
            const qint64 value = line.mid(12).trimmed().toLongLong(&ok);
            if (ok && value > 0 && value <= 16 * 1024 * 1024) {
                c->metaInt = value;
                c->audioUntilMeta = value;
            }
        }
        return bytes;
    }

    void takeAudio(const char *data, size_t bytes)
    {
        if (metaInt <= 0) {
            pending.append(data, int(bytes));
            return;
        }
        while (bytes > 0) {
            if (metaLeft > 0) {
                const size_t skip = size_t(qMin<qint64>(metaLeft, qint64(bytes)));
                metaLeft -= qint64(skip);
                data += skip;
                bytes -= skip;
            } else if (audioUntilMeta == 0) {
                metaLeft = qint64(static_cast<unsigned char>(*data)) * 16;
                audioUntilMeta = metaInt;
                ++data;
                --bytes;
            } else {
                const size_t take = size_t(qMin<qint64>(audioUntilMeta, qint64(bytes)));
                pending.append(data, int(take));
                audioUntilMeta -= qint64(take);
                data += take;
                bytes -= take;
            }
        }
    }

    ~Connection()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (aliases)
            curl_slist_free_all(aliases);
    }

    static size_t write(char *data, size_t size, size_t count, void *user)
    {
        auto *c = static_cast<Connection *>(user);
        const size_t bytes = size * count;
        if (c->pending.size() - c->pendingPos > kMaxPendingBytes) {
            c->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        c->takeAudio(data, bytes);
        return bytes;
    }

    void perform()
    {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                done = true;
                result = msg->data.result;
                if (result != CURLE_OK)
                    qCDebug(lcPlayback) << "HTTPRead transfer ended:" << curl_easy_strerror(result);
            }
        }
    }
};

MAC_HTTPRead::MAC_HTTPRead(QObject *parent)
    : MAC_Streamer(parent)
    , mReadBuffer(kReadBufferSize)
{
    initCurlOnce();
}

MAC_HTTPRead::~MAC_HTTPRead()
{
    Reset();
}

bool MAC_HTTPRead::Open(const char *address)
{
    if (!address) {
        qCDebug(lcPlayback) << "HTTPRead Error Open:Url";
        return false;
    }
    if (mAudioFileStream) {
        qCDebug(lcPlayback) << "HTTPRead Error Open:audioFileStream";
        return false;
    }
    const QString text = QString::fromLocal8Bit(address).trimmed();
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        qCDebug(lcPlayback) << "HTTPRead Error Open:Url" << StreamAddress::forLog(text);
        return false;
    }
    const QByteArray encoded = url.toEncoded();

    auto connection = std::make_unique<Connection>();
    connection->easy = curl_easy_init();
    connection->multi = newMultiHandle();
    if (!connection->easy || !connection->multi) {
        qCDebug(lcPlayback) << "Error CFReadStreamCreateForHTTPRequest";
        return false;
    }
    CURL *e = connection->easy;
    connection->aliases = curl_slist_append(nullptr, "ICY 200");
    bool ok = curl_easy_setopt(e, CURLOPT_URL, encoded.constData()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTP200ALIASES, connection->aliases) == CURLE_OK;
    // An error page is not audio: end the transfer instead of parsing its body.
    ok = ok && curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kCurlBufferBytes) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Connection::write) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, connection.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Connection::header) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HEADERDATA, connection.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &openSocket) == CURLE_OK;
    if (!ok) {
        qCDebug(lcPlayback) << "Error CFReadStreamSetProperty";
        return false;
    }
    if (curl_multi_add_handle(connection->multi, e) != CURLM_OK) {
        qCDebug(lcPlayback) << "Error CFReadStreamOpen";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mReadStream = std::move(connection);
    }
    mAudioFileStream = std::make_unique<AudioStreamParser>(
        this, &Stream_InPropertyListenerProc, &Stream_PacketsProc);
    qCDebug(lcPlayback) << "Open URL Okay";
    return true;
}

bool MAC_HTTPRead::OpenURL(const char *address, int)
{
    mOpenOutcome = OpenNotTried;
    if (!Open(address))
        return false;
    Init();
    AdjustBuffer(0, 0);
    if (mAudioPlay)
        mAudioPlay->OnStatus(CAudioPlay::StatusConnecting);

    QElapsedTimer idle;
    idle.start();
    for (;;) {
        if (mStop || mReadyToProducePackets || mDecoder.isFailed())
            break;
        if (mAudioPlay && mAudioPlay->owner() && mAudioPlay->owner()->StopRequested())
            break;
        const int n = readSome(kPollMs);
        if (n < 0)
            break;
        if (n == 0) {
            if (idle.elapsed() >= mIdleLimitMs) {
                qCDebug(lcPlayback) << "+++++++++++++++++++++++++++++++++ HTTPRead "
                                       "TimeOut...+++++++++++++++++++++++++++++++++"
                                    << mIdleLimitMs;
                break;
            }
            continue;
        }
        const int rc = mAudioFileStream->ParseBytes(mReadBuffer.data(), quint32(n));
        // Silence is counted while waiting for the network only, not while a device takes its
        // time with the samples.
        idle.restart();
        if (rc != AudioStreamParser::NoError) {
            qCDebug(lcPlayback) << "HTTPRead: the stream is not audio";
            break;
        }
    }
    if (mReadyToProducePackets && !mStop) {
        mOpenOutcome = OpenReady;
        return true;
    }
    mOpenOutcome = answeredWithSuccess() ? OpenNotAudio : OpenNoAnswer;
    if (mDecoder.isFailed() && !mStop && mAudioPlay)
        mAudioPlay->OnStatus(CAudioPlay::StatusUndecodable);
    closeConnection();
    return false;
}

bool MAC_HTTPRead::answeredWithSuccess() const
{
    if (!mReadStream || !mReadStream->easy)
        return false;
    long code = 0;
    if (curl_easy_getinfo(mReadStream->easy, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return false;
    return code >= 200 && code < 300;
}

void MAC_HTTPRead::Start()
{
    qCDebug(lcPlayback) << "STATUS_STREAMINIT +++++++++++++";
    if (mAudioPlay)
        mAudioPlay->OnStatus(CAudioPlay::StatusReading);
    QElapsedTimer idle;
    idle.start();
    while (!shouldLeaveLoop()) {
        if (holdsWhilePaused()) {
            QThread::msleep(kPausedPollMs);
            idle.restart();
            continue;
        }
        const int n = readSome(kPlayingPollMs);
        if (n < 0) {
            mEndOfStream = true;
            break;
        }
        if (n == 0) {
            // A stream that stalls without closing ends like a read error, so the player can
            // reconnect instead of waiting forever.
            if (idle.elapsed() >= mIdleLimitMs) {
                qCDebug(lcPlayback) << "HTTPRead: no data for" << mIdleLimitMs << "ms";
                mEndOfStream = true;
                break;
            }
            continue;
        }
        if (mAudioFileStream->ParseBytes(mReadBuffer.data(), quint32(n)) !=
            AudioStreamParser::NoError)
            qCDebug(lcPlayback) << "Error:AudioFileStreamParseBytes";
        idle.restart();
    }
    const bool resetting = mAudioPlay && mAudioPlay->mResetting;
    const bool destroying = mAudioPlay && mAudioPlay->mDestroying;
    qCDebug(lcPlayback) << "Loop End HTTPREAD Reset Close Stop Error EOF" << resetting << destroying
                        << bool(mStop) << bool(mFormatUnusable) << bool(mEndOfStream);
    if (mEndOfStream && !mStop && !resetting && !destroying && mAudioFileStream) {
        // The last whole frame and what the decoder still holds belong to the recording and
        // the speaker too.
        mAudioFileStream->Flush();
        mDecoder.Drain();
    }
    closeConnection();
}

void MAC_HTTPRead::Reset()
{
    Stop();
    mDecoder.Close(false);
    Init();
    closeConnection();
    mReadyToProducePackets = false;
    mBitRate = 0;
}

bool MAC_HTTPRead::shouldLeaveLoop() const
{
    if (mAudioPlay && (mAudioPlay->mResetting || mAudioPlay->mDestroying))
        return true;
    return mStop || mFormatUnusable || mEndOfStream || !mReadStream;
}

qint64 MAC_HTTPRead::knownLength() const
{
    if (!mReadStream)
        return -1;
    curl_off_t length = -1;
    if (curl_easy_getinfo(mReadStream->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) !=
        CURLE_OK)
        return -1;
    return length > 0 ? qint64(length) : -1;
}

bool MAC_HTTPRead::holdsWhilePaused() const
{
    if (!mAudioPlay || !mAudioPlay->mPaused || !mReadStream)
        return false;
    if (mStreamPlayer && mStreamPlayer->IsRecording())
        return false;
    return knownLength() > 0;
}

int MAC_HTTPRead::readSome(int waitMs)
{
    if (!mReadStream)
        return -1;
    Connection &c = *mReadStream;
    if (c.pendingPos >= c.pending.size()) {
        c.pending.clear();
        c.pendingPos = 0;
        if (c.paused) {
            c.paused = false;
            curl_easy_pause(c.easy, CURLPAUSE_CONT);
        }
        if (!c.done) {
            c.perform();
            if (c.pending.isEmpty() && !c.done) {
                curl_multi_poll(c.multi, nullptr, 0, waitMs, nullptr);
                c.perform();
            }
        }
    }
    const int available = c.pending.size() - c.pendingPos;
    if (available > 0) {
        const int n = qMin(available, kReadBufferSize);
        std::memcpy(mReadBuffer.data(), c.pending.constData() + c.pendingPos, size_t(n));
        c.pendingPos += n;
        return n;
    }
    return c.done ? -1 : 0;
}

void MAC_HTTPRead::wakeReader()
{
    std::lock_guard<std::mutex> lock(mWakeMutex);
    if (mReadStream)
        curl_multi_wakeup(mReadStream->multi);
}

void MAC_HTTPRead::closeConnection()
{
    std::unique_ptr<Connection> going;
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        going = std::move(mReadStream);
    }
    going.reset();
    mAudioFileStream.reset();
}

void MAC_HTTPRead::Stream_InPropertyListenerProc(
    void *reader, AudioStreamParser *parser, int property)
{
    auto *r = static_cast<MAC_HTTPRead *>(reader);
    if (property != AudioStreamParser::ReadyToProducePackets) {
        qCDebug(lcPlayback) << "*********** Stream Property ************" << property;
        return;
    }
    qCDebug(lcPlayback) << "*********** Stream Property ************ "
                           "kAudioFileStreamProperty_ReadyToProducePackets";
    r->mDataFormat[0] = parser->DataFormat();
    qCDebug(lcPlayback) << "Stream ASBD data format Sample Rate. Channels mFramesPacket"
                        << r->mDataFormat[0].mSampleRate << r->mDataFormat[0].mChannelsPerFrame
                        << r->mDataFormat[0].mFramesPerPacket;
    const quint32 bitRate = parser->BitRateValue();
    if (bitRate > 0) {
        r->mBitRate = bitRate;
        if (r->mStreamPlayer)
            r->mStreamPlayer->SetBitrate(int(bitRate / 1000));
        // A file served over HTTP (a podcast episode) says its size: its length follows from
        // the bit rate, so the player shows the total time as soon as the first frame is read.
        // A live stream has no size.
        const qint64 size = r->knownLength();
        if (size > 0)
            r->mDurationSeconds = double(size) * 8.0 / double(bitRate);
    }
    r->mChannelLayout = parser->ChannelMask();
    r->mChannelLayoutSize = r->mDataFormat[0].mChannelsPerFrame;
    qCDebug(lcPlayback) << "No Cookie found..";
    r->mMagicCookie.clear();
    r->mMagicCookieSize = 0;
    r->AdjustBuffer(0, 0);
    r->InitOutputDecoder();
    if (!r->mDecoder.isFailed())
        r->mReadyToProducePackets = true;
}

void MAC_HTTPRead::Stream_PacketsProc(void *reader, quint32 bytes, quint32 packets,
    const void *data, const AudioPacketDescription *descs)
{
    auto *r = static_cast<MAC_HTTPRead *>(reader);
    if (!r->mReadyToProducePackets || bytes == 0)
        return;
    const quint32 bitRate = r->mAudioFileStream ? r->mAudioFileStream->BitRateValue() : 0;
    if (bitRate > 0 && bitRate / 1000 != r->mBitRate / 1000) {
        r->mBitRate = bitRate;
        if (r->mStreamPlayer)
            r->mStreamPlayer->SetBitrate(int(bitRate / 1000));
    }
    if (r->mDecoder.isFailed())
        return;
    r->Decode(bytes, packets, data, descs);
    r->mLastPlayedSeconds = r->mPlayedSeconds;
    if (r->mDecoder.isFailed())
        return;
    r->AddDataStreamBuffer(static_cast<const char *>(data), bytes, packets, descs, KeyPackets);
}
