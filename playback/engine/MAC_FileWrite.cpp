#include "playback/engine/MAC_FileWrite.h"

#include "core/LogCategories.h"
#include "playback/engine/MAC_Streamer.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QStorageInfo>
#include <QtEndian>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void putLE32(char *p, quint32 v)
{
    qToLittleEndian(v, reinterpret_cast<uchar *>(p));
}

void putLE16(char *p, quint16 v)
{
    qToLittleEndian(v, reinterpret_cast<uchar *>(p));
}

// Every writer alive, for syncOpenFiles(). Lock order: the registry, then a writer's file.
QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<MAC_FileWrite *> &registry()
{
    static QSet<MAC_FileWrite *> writers;
    return writers;
}

void enrol(MAC_FileWrite *writer)
{
    QMutexLocker lock(&registryMutex());
    registry().insert(writer);
}

QMutex &reservedMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &reservedNames()
{
    static QSet<QString> names;
    return names;
}

QString reservationKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Names beside a taken one before the writer gives up.
constexpr int kMaxNameTries = 1000;

} // namespace

MAC_FileWrite::MAC_FileWrite(const char *path, int format, int bitrate, int samplerate, bool vbr)
    : mFormat(format)
    , mBitrate(bitrate)
    , mSampleRate(samplerate)
    , mVbr(vbr)
    , mPath(path ? QFile::decodeName(path) : QString())
{
    Init();
    m_dataKey = KeyPackets;
    enrol(this);
}

MAC_FileWrite::MAC_FileWrite(const char *path, int format)
    : mFormat(format)
    , mPath(path ? QFile::decodeName(path) : QString())
{
    Init();
    m_dataKey = format == FormatWav ? KeyPcm : KeyPackets;
    enrol(this);
}

MAC_FileWrite::~MAC_FileWrite()
{
    // Normally the engine has closed the file already (detaching comes first); a WAV file
    // left open would keep placeholder sizes.
    {
        QMutexLocker lock(&registryMutex());
        registry().remove(this);
    }
    QMutexLocker lock(&mFileMutex);
    closeFile();
    releaseName(mPath);
    {
        // A next name asked for and never taken up.
        QMutexLocker nameLock(&mNameMutex);
        if (mSwitchPending)
            releaseName(mPendingName);
    }
}

bool MAC_FileWrite::isWriting(const QString &path)
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    QMutexLocker registryLock(&registryMutex());
    for (MAC_FileWrite *writer : std::as_const(registry())) {
        if (writer->mFileOpen.load() &&
            QFileInfo(writer->GetAktFilePath()).absoluteFilePath() == wanted)
            return true;
    }
    return false;
}

int MAC_FileWrite::syncOpenFiles()
{
    QMutexLocker registryLock(&registryMutex());
    int synced = 0;
    for (MAC_FileWrite *writer : std::as_const(registry())) {
        QMutexLocker lock(&writer->mFileMutex);
        if (!writer->mFile.isOpen())
            continue;
        if (writer->mFormat == FormatWav && writer->m_format &&
            !writer->writeWavHeader(quint64(writer->mSize.load())))
            qCDebug(lcPlayback) << "MAC_FileWrite: the WAV header of" << writer->mFile.fileName()
                                << "could not be written";
        if (::fdatasync(writer->mFile.handle()) != 0)
            qCDebug(lcPlayback) << "MAC_FileWrite: cannot sync" << writer->mFile.fileName();
        ++synced;
    }
    return synced;
}

void MAC_FileWrite::SetCPlay(CAudioPlay *audioPlay)
{
    mAudioPlay = audioPlay;
}

void MAC_FileWrite::Init()
{
    QMutexLocker lock(&mFileMutex);
    closeFile();
    mPacketsWritten = 0;
    mFramesWritten = 0;
    mSwitchPending = false;
    mFailed = false;
    mAskedForNextPart = false;
    mPartHasFile = false;
}

void MAC_FileWrite::Reset()
{
    DeInit();
    Init();
}

void MAC_FileWrite::WaitForDeviceFinished() { }

void MAC_FileWrite::DeInit()
{
    qCDebug(lcPlayback) << "Close File Device" << mPath;
    QMutexLocker lock(&mFileMutex);
    closeFile();
    releaseName(mPath);
    mPath.clear();
}

qint64 MAC_FileWrite::GetAktFileSize()
{
    return mSize;
}

qint64 MAC_FileWrite::GetAktFileTime()
{
    return mLength;
}

void MAC_FileWrite::SetNewFileName(QString name)
{
    QMutexLocker lock(&mNameMutex);
    if (mSwitchPending && mPendingName != name)
        releaseName(mPendingName); // replaced before it was taken up
    mPendingName = name;
    mSwitchPending = true;
}

QString MAC_FileWrite::GetAktFilePath() const
{
    QMutexLocker lock(&mNameMutex);
    return mUsedPath;
}

bool MAC_FileWrite::reserveName(const QString &path)
{
    QMutexLocker lock(&reservedMutex());
    const QString key = reservationKey(path);
    if (reservedNames().contains(key))
        return false;
    reservedNames().insert(key);
    return true;
}

bool MAC_FileWrite::isNameReserved(const QString &path)
{
    QMutexLocker lock(&reservedMutex());
    return reservedNames().contains(reservationKey(path));
}

void MAC_FileWrite::releaseName(const QString &path)
{
    if (path.isEmpty())
        return;
    QMutexLocker lock(&reservedMutex());
    reservedNames().remove(reservationKey(path));
}

bool MAC_FileWrite::nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink() || isNameReserved(path);
}

QString MAC_FileWrite::freePathFor(const QString &planned, const QString &extension) const
{
    const QFileInfo info(planned);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QString candidate = base + extension;
    for (int n = 1; nameTaken(candidate) && n < 10000; ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + extension;
    return candidate;
}

bool MAC_FileWrite::openNewFile(QString &path)
{
    const QFileInfo planned(path);
    const QString base = planned.path() + QLatin1Char('/') + planned.completeBaseName();
    const QString extension =
        planned.suffix().isEmpty() ? QString() : QLatin1Char('.') + planned.suffix();
    QString candidate = path;
    for (int n = 1;; ++n) {
        mFile.setFileName(candidate);
        // NewOnly creates exclusively (O_EXCL): a link at the name, even one leading nowhere,
        // fails like a file there does, and nothing is ever truncated.
        if (!QFileInfo(candidate).isSymLink() &&
            mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            // What was created must be what the name shows: a regular file, not reached
            // through anything.
            struct stat opened;
            struct stat named;
            if (::fstat(mFile.handle(), &opened) == 0 &&
                ::lstat(QFile::encodeName(candidate).constData(), &named) == 0 &&
                S_ISREG(named.st_mode) && opened.st_dev == named.st_dev &&
                opened.st_ino == named.st_ino) {
                path = candidate;
                return true;
            }
            mFile.close();
            qCDebug(lcPlayback) << "MAC_FileWrite:" << candidate << "changed while it was created";
        } else if (!(QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) ||
            mKeepFileName) {
            // Nothing there, yet it cannot be made (a folder not writable): no name beside helps.
            qCDebug(lcPlayback) << "MAC_FileWrite: cannot create" << candidate
                                << mFile.errorString();
            return false;
        } else {
            // Someone else's file or link: never written through; the next name beside it.
            qCDebug(lcPlayback) << "MAC_FileWrite:" << candidate << "is taken, trying the next";
        }
        while (n <= kMaxNameTries &&
            nameTaken(candidate = base + QLatin1Char('_') + QString::number(n) + extension))
            ++n;
        if (n > kMaxNameTries)
            return false;
    }
}

void MAC_FileWrite::fail(const QString &why)
{
    qCDebug(lcPlayback) << "MAC_FileWrite:" << why;
    mFailed = true;
    Q_EMIT Error(2);
}

void MAC_FileWrite::OpenFile()
{
    if (mPath.isEmpty()) {
        qCDebug(lcPlayback) << "Error Write File empty Filepath...";
        return;
    }
    mSize = 0;
    mLength = 0;
    mLastLength = 0;
    if (mFile.isOpen())
        return;
    if (!m_streamer) {
        qCDebug(lcPlayback) << "MAC_FileWrite: no source yet";
        return;
    }
    m_format = &m_streamer->mDataFormat[m_dataKey == KeyPcm ? 1 : 0];

    QString path = mPath;
    if (mFormat == FormatWav) {
        const AudioFormatDescription &f = *m_format;
        if (f.mFormatID != AudioFormatId::LinearPcm || f.mBytesPerFrame == 0 ||
            f.mSampleRate <= 0) {
            fail(QStringLiteral("no samples to store as WAV"));
            return;
        }
    } else if (m_format->mFormatID == AudioFormatId::Aac) {
        // AAC packets cannot form an MP3 file; they are a valid ADTS file as they are.
        if (!mKeepFileName)
            path = freePathFor(mPath, QStringLiteral(".aac"));
    } else if (m_format->mFormatID == AudioFormatId::Mp3 && mPartHasFile && !mKeepFileName) {
        // Back to MP3 after AAC within one part: never overwrite what this part already wrote.
        path = freePathFor(mPath, QStringLiteral(".mp3"));
    } else if (m_format->mFormatID != AudioFormatId::Mp3) {
        fail(QStringLiteral("this stream's packets cannot be stored as MP3: %1").arg(mPath));
        return;
    }

    // Unbuffered: the time-shift file is read while it grows.
    const bool created = openNewFile(path);
    // The name was this writer's to create: from here on the file on disk holds it.
    releaseName(mPath);
    if (!created) {
        fail(QStringLiteral("cannot create %1").arg(path));
        return;
    }
    if (mFormat == FormatWav && !writeWavHeader(0)) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, mFile.errorString()));
        mFile.close();
        return;
    }
    s_openFiles.fetch_add(1);
    {
        QMutexLocker lock(&mNameMutex);
        mUsedPath = path;
    }
    mFileOpen = true;
    mNextSpaceCheck = 0;
    mOpenedFormatId = m_format->mFormatID;
    mPartHasFile = true;
    if (mFormat == FormatMp3 && mBitrate > 0)
        qCDebug(lcPlayback) << "MP3 Bitrate Set to:" << mBitrate;
    Q_EMIT FileOpened(path);
}

bool MAC_FileWrite::writeWavHeader(quint64 dataBytes)
{
    const AudioFormatDescription &f = *m_format;
    const quint32 frames = quint32(dataBytes / f.mBytesPerFrame);
    const quint32 data = quint32(dataBytes);
    char h[kWavHeaderSize];
    std::memcpy(h, "RIFF", 4);
    putLE32(h + 4, quint32(kWavHeaderSize - 8) + data);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    putLE32(h + 16, 18);
    const bool isFloat = f.mFormatFlags & AudioFormatFlag::IsFloat;
    putLE16(h + 20, isFloat ? 3 : 1);
    putLE16(h + 22, quint16(f.mChannelsPerFrame));
    putLE32(h + 24, quint32(f.mSampleRate));
    putLE32(h + 28, quint32(f.mSampleRate) * f.mBytesPerFrame);
    putLE16(h + 32, quint16(f.mBytesPerFrame));
    putLE16(h + 34, quint16(f.mBitsPerChannel));
    putLE16(h + 36, 0);
    // Samples that are not integers need the frame count in a "fact" chunk.
    std::memcpy(h + 38, "fact", 4);
    putLE32(h + 42, 4);
    putLE32(h + 46, frames);
    std::memcpy(h + 50, "data", 4);
    putLE32(h + 54, data);
    if (!mFile.seek(0))
        return false;
    const bool written = mFile.write(h, kWavHeaderSize) == kWavHeaderSize;
    if (written)
        mHeaderSize = qint64(dataBytes);
    // The samples go on where they ended, whatever became of the header.
    return mFile.seek(kWavHeaderSize + qint64(dataBytes)) && written;
}

void MAC_FileWrite::closeFile()
{
    if (!mFile.isOpen())
        return;
    if (mFormat == FormatWav && m_format && !writeWavHeader(quint64(mSize.load())))
        qCDebug(lcPlayback) << "MAC_FileWrite: the WAV header of" << mFile.fileName()
                            << "could not be written";
    mFile.close();
    mFileOpen = false;
    s_openFiles.fetch_sub(1);
}

bool MAC_FileWrite::boundForbids(qint64 bytes)
{
    const qint64 after = mSize.load() + bytes;
    if (mMaxBytes > 0 && after > mMaxBytes)
        return true;
    if (mKeepFreeBytes <= 0 || after < mNextSpaceCheck)
        return false;
    constexpr qint64 kSpaceCheckStep = 1 << 20;
    mNextSpaceCheck = after + kSpaceCheckStep;
    QStorageInfo volume(QFileInfo(mFile.fileName()).absolutePath());
    volume.refresh();
    // The next mebibyte is written before the next look: it must fit above the reserve too.
    return volume.isValid() && volume.bytesAvailable() - kSpaceCheckStep - bytes < mKeepFreeBytes;
}

void MAC_FileWrite::AddData()
{
    QMutexLocker fileLock(&mFileMutex);
    if (mFailed)
        return;
    if (mSwitchPending) {
        QString name;
        {
            QMutexLocker lock(&mNameMutex);
            name = mPendingName;
            mSwitchPending = false;
        }
        DeInit();
        mPath = name;
        mPacketsWritten = 0;
        mFramesWritten = 0;
        mSize = 0;
        mLength = 0;
        mLastLength = 0;
        mAskedForNextPart = false;
        mPartHasFile = false;
    }
    if (mFile.isOpen() && mFormat == FormatMp3 && !mKeepFileName && m_streamer &&
        m_streamer->mDataFormat[0].mFormatID != mOpenedFormatId) {
        // The station answered on another stream in another codec after a reconnect: the
        // packets cannot share a file, so they go on in a file of their own beside it.
        qCDebug(lcPlayback) << "MAC_FileWrite: the stream's codec changed, starting a new file";
        closeFile();
        mPacketsWritten = 0;
        mFramesWritten = 0;
    }
    if (!mFile.isOpen()) {
        OpenFile();
        if (mFailed || !mFile.isOpen())
            return;
    }
    if (!m_data || m_dataSize == 0)
        return;

    if (mFormat == FormatWav && kWavHeaderSize + mSize.load() + qint64(m_dataSize) > mWavMaxSize) {
        // The format's sizes are 32-bit; no part may come near that.
        closeFile();
        fail(QStringLiteral("%1 reached its largest size without a next name").arg(mUsedPath));
        return;
    }

    if (boundForbids(qint64(m_dataSize))) {
        qCDebug(lcPlayback) << "MAC_FileWrite:" << mUsedPath << "reached its size bound at"
                            << mSize.load() << "bytes; kept as it is";
        closeFile();
        mFailed = true; // writes nothing more, but it is no error of the recording
        mBounded = true;
        Q_EMIT SizeBoundReached();
        return;
    }

    const qint64 before = mFile.pos();
    const qint64 written = mFile.write(m_data, qint64(m_dataSize));
    if (written != qint64(m_dataSize)) {
        // A short write would leave half a frame in the file: take it back and stop.
        mFile.resize(before);
        mFile.seek(before);
        closeFile();
        fail(QStringLiteral("cannot write %1: %2").arg(mUsedPath, mFile.errorString()));
        return;
    }
    mPacketsWritten += m_packetCount;
    mSize += qint64(m_dataSize);

    const AudioFormatDescription &f = *m_format;
    if (mFormat == FormatWav) {
        mFramesWritten += m_dataSize / f.mBytesPerFrame;
    } else if (m_packetDescriptions) {
        for (quint32 i = 0; i < m_packetCount; ++i) {
            const quint32 frames = m_packetDescriptions[i].mVariableFramesInPacket;
            mFramesWritten += frames ? frames : f.mFramesPerPacket;
        }
    } else {
        mFramesWritten += quint64(m_packetCount) * qMax<quint32>(1, f.mFramesPerPacket);
    }
    if (f.mSampleRate > 0)
        mLength = qint64(double(mFramesWritten) / f.mSampleRate);
    if (mFormat == FormatWav && mSize.load() - mHeaderSize >= kWavHeaderEveryBytes &&
        !writeWavHeader(quint64(mSize.load())))
        qCDebug(lcPlayback) << "MAC_FileWrite: the WAV header of" << mUsedPath
                            << "could not be brought up to date";
    if (mLength > mLastLength) {
        mLastLength = mLength;
        Q_EMIT FileSizeChanged();
    }
    if (mFormat == FormatWav && !mAskedForNextPart && kWavHeaderSize + mSize.load() >= mWavAskAt) {
        mAskedForNextPart = true;
        Q_EMIT NewFileNameNeeded();
    }
}
