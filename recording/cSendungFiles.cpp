// Where a broadcast's recording files go and what they are called, when a running recording moves
// on to its next part, protection against the disk quota, and deletion of files and rows.
#include "recording/cSendung.h"

#include "service/cInternet.h"

#include "core/PlayerHelpers.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cOutputDevice.h"
#include "playback/cStreamPlayer.h"
#include "playback/engine/AudioFrameHeader.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingNotices.h"
#include "recording/fs_maintenance.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/WriteTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text);
}

QString canonical(const QString &text)
{
    return PlayerHelpers::makeCanonicalFileName(text);
}

// Whether a file can be made at `path`: created and removed again.
bool canCreate(const QString &path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    return probe.remove();
}

bool takenOnDisk(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Taken on disk, or chosen for another recording whose writer has not created it yet.
bool taken(const QString &path)
{
    return takenOnDisk(path) || MAC_FileWrite::isNameReserved(path);
}

// The WAV header the writer puts before the samples.
constexpr qint64 kWavHeaderBytes = 58;

} // namespace

// --- names --------------------------------------------------------------------------------------

QString cSendung::partSuffix(int index)
{
    return (index < 10 ? QStringLiteral("_0") : QStringLiteral("_")) + QString::number(index);
}

bool cSendung::holdsAudio(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const bool wav = info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
    return info.size() > (wav ? kWavHeaderBytes : 0);
}

namespace
{

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(p));
}

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(p));
}

// The samples of a WAV file: its chunks up to "data", whose bytes run to the end of the file.
double wavSeconds(QFile &file)
{
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return 0;
    quint32 rate = 0;
    quint32 frameBytes = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return 0;
        const quint32 size = le32(head.constData() + 4);
        if (head.startsWith("data")) {
            if (rate == 0 || frameBytes == 0)
                return 0;
            return double((file.size() - file.pos()) / frameBytes) / rate;
        }
        const qint64 next = file.pos() + qint64(size) + (size & 1);
        if (head.startsWith("fmt ")) {
            const QByteArray body = file.read(qMin<qint64>(size, 16));
            if (body.size() >= 14) {
                rate = le32(body.constData() + 4);
                frameBytes = le16(body.constData() + 12);
            }
        }
        // Other chunks are stepped over, whatever size they claim.
        if (next > file.size() || !file.seek(next))
            return 0;
    }
    return 0;
}

// The frames of a file of MP3 or ADTS packets laid end to end; a frame cut off at the end of
// the file (its writer was stopped in the middle) does not count.
double packetSeconds(QFile &file)
{
    constexpr qint64 kChunk = 1 << 20;
    double seconds = 0;
    QByteArray buffer;
    bool tagChecked = false;
    qint64 skip = 0;
    for (;;) {
        const QByteArray more = file.read(kChunk);
        const bool atEnd = more.isEmpty();
        buffer += more;
        if (!tagChecked && (buffer.size() >= 10 || atEnd)) {
            tagChecked = true;
            if (buffer.size() >= 10 && buffer.startsWith("ID3")) {
                const auto b = [&buffer](int i) { return qint64(uchar(buffer.at(i)) & 0x7F); };
                skip = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
            }
        }
        const qint64 dropped = qMin<qint64>(skip, buffer.size());
        buffer.remove(0, dropped);
        skip -= dropped;
        const auto *data = reinterpret_cast<const uint8_t *>(buffer.constData());
        qsizetype pos = 0;
        while (skip == 0 && buffer.size() - pos >= qsizetype(AudioFrameHeader::kMaxHeaderBytes)) {
            const AudioFrameHeader h =
                AudioFrameHeader::parse(data + pos, size_t(buffer.size() - pos));
            if (!h.isValid() || h.frameLength <= 0 || h.sampleRate <= 0) {
                ++pos;
                continue;
            }
            if (pos + h.frameLength > buffer.size())
                break;
            seconds += double(h.framesPerPacket) / h.sampleRate;
            pos += h.frameLength;
        }
        buffer.remove(0, pos);
        if (atEnd)
            break;
    }
    return seconds;
}

} // namespace

int cSendung::audioSeconds(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    const bool wav = file.peek(4) == "RIFF";
    return int(wav ? wavSeconds(file) : packetSeconds(file));
}

QString cSendung::GetFilenameSendung(cChannel *channel)
{
    const QString thema = GetThema();
    const QString genreName = GetGenreString();
    const QString station = channel ? channel->GetSenderName() : QString();
    const QString dash = QStringLiteral(" - ");
    if (thema.isEmpty()) {
        if (channel)
            return station + QStringLiteral(", ") + sendung_name + dash + genreName;
        return sendung_name + dash + genreName;
    }

    QString title = thema;
    const QString placeAndYear = inhalt_wo +
        (!inhalt_wo.isEmpty() && !inhalt_jahr.isEmpty() ? QStringLiteral(", ") : QString()) +
        inhalt_jahr;
    switch (vorschau_darstellungsart) {
    case 0:
        title += QStringLiteral(" (") + (channel ? station + QStringLiteral(", ") : QString()) +
            sendung_name + QStringLiteral(")");
        break;
    case 1:
        if (!inhalt_interpret.isEmpty())
            title += QStringLiteral(" (") + inhalt_interpret + QStringLiteral(")");
        if (!inhalt_jahr.isEmpty())
            title += dash + inhalt_jahr;
        break;
    case 2:
        if (!placeAndYear.isEmpty())
            title += QStringLiteral(" (") + placeAndYear + QStringLiteral(")");
        break;
    case 3:
        if (!inhalt_interpret.isEmpty())
            title += QStringLiteral(" (") + inhalt_interpret + QStringLiteral(")");
        if (!placeAndYear.isEmpty())
            title += dash + placeAndYear;
        break;
    default:
        break;
    }
    return title + dash + genreName;
}

QString cSendung::FileNameFromDBEntry(cChannel *channel)
{
    const QString station = channel ? channel->GetSenderName() : QString();
    if (sendung_id < 1) {
        QString text = sendung_name;
        if (channel)
            text += QStringLiteral("(") + station + QStringLiteral(")");
        if (genre != 0)
            text += QStringLiteral(" - ") + GetGenreString();
        return canonical(text);
    }

    QString folder;
    QString file;
    switch (IsRegelmaessigeSendung()) {
    case EveryAiring:
        folder = canonical(channel ? station + QStringLiteral(", ") + sendung_name : sendung_name);
        file = canonical(PlayerHelpers::getQDateTime(datum).toString(QStringLiteral("yyyy-MM-dd")) +
            QLatin1Char(' ') + GetFilenameSendung(channel));
        break;
    case Series: {
        QString thema = GetThema();
        thema.remove(QLatin1Char('"'));
        folder = canonical(thema.isEmpty() ? sendung_name : thema);
        const int part = vorschau_aktuellerteil == 0 ? 1 : vorschau_aktuellerteil;
        const int digits = int(QString::number(vorschau_anzahlteile).size());
        file = canonical(QStringLiteral("%1").arg(part, digits, 10, QLatin1Char('0')) +
            QLatin1Char(' ') + GetFilenameSendung(channel));
        break;
    }
    default:
        return canonical(GetFilenameSendung(channel));
    }
    if (!ownSubfolder(PlayerHelpers::getPath(PlayerHelpers::RecordingPath), folder))
        return file; // straight into the recordings folder
    return folder + QLatin1Char('/') + file;
}

bool cSendung::ownSubfolder(const QString &parent, const QString &folder)
{
    if (fs_maintenance::makeOwnFolder(parent, folder))
        return true;
    // Told once a run for each place: every part of a recording asks again.
    static QSet<QString> told;
    static QMutex toldMutex;
    const QString path = parent + folder;
    {
        QMutexLocker lock(&toldMutex);
        if (told.contains(path))
            return false;
        told.insert(path);
    }
    RecordingNotices::notify(tr("TEXT_POPUP_FOLDER_IS_LINK_TITEL"),
        tr("TEXT_POPUP_FOLDER_IS_LINK_TEXT").arg(path, parent), RecordingNotices::PopupFailure,
        nullptr);
    return false;
}

QString cSendung::CreateFileName(cChannel *channel)
{
    QString base = FileNameFromDBEntry(channel);
    const QString extension = m_settings.aufnahme_format == cRecordingSettings::Mp3
        ? QStringLiteral(".mp3")
        : QStringLiteral(".wav");
    QString folder = PlayerHelpers::getPath(PlayerHelpers::RecordingPath);
    bool fallenBack = false;
    int n = m_partIndex;
    QString path;
    for (;;) {
        path = folder + base + partSuffix(n) + extension;
        if (taken(path)) {
            ++n; // never overwrite: the next free part number names the file
            continue;
        }
        if (canCreate(path)) {
            // Held until the writer has created the file: its first packets may be a while.
            if (MAC_FileWrite::reserveName(path))
                break;
            ++n;
            continue;
        }
        if (!fallenBack) {
            // An unmounted disk may come back: the setting stays, only this recording goes to
            // the default folder.
            fallenBack = true;
            const QString unusable = folder;
            folder = PlayerHelpers::defaultFolder(PlayerHelpers::RecordingPath);
            QDir().mkpath(folder);
            const qsizetype slash = base.indexOf(QLatin1Char('/'));
            if (slash > 0 && !ownSubfolder(folder, base.left(slash)))
                base = base.mid(slash + 1);
            log(QStringLiteral("CreateFileName: ordner nicht beschreibbar ") + unusable +
                QStringLiteral(", nehme ") + folder + QStringLiteral(" id ") + QString::number(id));
            RecordingNotices::notify(tr("TEXT_POPUP_RECORDING_FOLDER_FALLBACK_TITEL"),
                tr("TEXT_POPUP_RECORDING_FOLDER_FALLBACK_TEXT").arg(folder),
                RecordingNotices::PopupFailure, nullptr);
            continue;
        }
        base.chop(1);
        if (base.isEmpty())
            break; // the writer's own failure to open it follows
    }
    AddToPlaylist(path);
    m_partPath = path;
    m_partFileOpened = false;
    log(QStringLiteral("CreateFileName ") + path + QStringLiteral(" id ") + QString::number(id));
    return path;
}

// --- parts --------------------------------------------------------------------------------------

void cSendung::nextPart()
{
    ++m_partIndex;
    const QString path = CreateFileName(Database::instance()->GetChannel(channel_id));
    if (withWriter([&path](cOutputDevice *writer) { writer->SetNewFileName(path); }))
        m_partSwitchPending = true;
    else
        MAC_FileWrite::releaseName(path); // no writer to create it
}

void cSendung::OnFileSizeChanged()
{
    if (status != RecordingNow || !m_outputDevice || m_partSwitchPending)
        return;
    const cRecordingSettings::SplitLimit limit =
        cRecordingSettings::splitLimit(m_settings.schneiden);
    bool reached = false;
    withWriter([&](cOutputDevice *writer) {
        reached =
            (limit.byTime ? writer->GetAktFileTime() : writer->GetAktFileSize()) >= limit.limit;
    });
    if (reached)
        nextPart();
}

void cSendung::OnReconnectDuringRecording()
{
    nextPart();
}

void cSendung::OnNewFileNameNeeded()
{
    // Asked for whatever the split option says: the format cannot hold more.
    if (status != RecordingNow || m_partSwitchPending)
        return;
    nextPart();
}

void cSendung::OnFileOpened(const QString &path)
{
    if (m_deleted || id == 0)
        return;
    const QString planned = m_partPath;
    m_partSwitchPending = false;
    const bool firstOfPart = !m_partFileOpened;
    m_partFileOpened = true;
    if (path == planned)
        return;
    log(QStringLiteral("FileOpened ") + path + QStringLiteral(" statt ") + planned +
        QStringLiteral(" id ") + QString::number(id));
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select count(*) from rel_sendungen_dateien where sendungen_id = :id "
                             "and dateiname = :file"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":file"), path);
    if (q.exec() && q.next() && q.value(0).toInt() > 0)
        return;
    q.finish();
    if (!planned.isEmpty() && firstOfPart) {
        // The planned name was never written: AAC packets went to their own name, or something
        // that is not this recording's took the name meanwhile.
        q.prepare(QStringLiteral("update rel_sendungen_dateien set dateiname = :file where "
                                 "sendungen_id = :id and dateiname = :planned"));
        q.bindValue(QStringLiteral(":file"), path);
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":planned"), planned);
        q.exec();
        m_partPath = path;
        m_playlistLoaded = false;
        return;
    }
    // A second file within one part (the codec changed after a reconnect).
    AddToPlaylist(path);
    m_playlistLoaded = false;
}

// --- protection ---------------------------------------------------------------------------------

bool cSendung::SchuetzeAufnahme(bool flag)
{
    geschuetzt = flag ? 0 : 1;
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("update pdb_sendungen set geschuetzt = :value where id = :id"));
    q.bindValue(QStringLiteral(":value"), geschuetzt);
    q.bindValue(QStringLiteral(":id"), id);
    const bool ok = q.exec() && q.numRowsAffected() > 0;
    if (ok)
        Database::instance()->RecordingChanged(id);
    return ok;
}

// --- deletion -----------------------------------------------------------------------------------

void cSendung::keepOnlyFiles(const QStringList &files)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(
        QStringLiteral("select dateiname from rel_sendungen_dateien where sendungen_id = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    QStringList gone;
    if (q.exec()) {
        while (q.next()) {
            const QString file = q.value(0).toString();
            if (!files.contains(file))
                gone << file;
        }
    }
    q.finish();
    q.prepare(QStringLiteral(
        "delete from rel_sendungen_dateien where sendungen_id = :id and dateiname = :file"));
    for (const QString &file : std::as_const(gone)) {
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":file"), file);
        q.exec();
    }
    m_playlistLoaded = false;
    LoadPlaylist();
}

bool cSendung::DeleteRecording()
{
    const auto refreshLists = [] { Database::instance()->announceListsChangedShortly(); };
    if (m_isCloud) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            // Requests to the service are made and answered on the GUI thread only.
            log(QStringLiteral("DeleteRecording: cloud recording %1 not removed off the GUI thread")
                    .arg(id));
            return false;
        }
        // The service removes a cloud recording; its answer arrives at OnCloudDeleteReady, which
        // tells the user and asks the lists again. Nothing is deleted here yet.
        auto *request = new cInternet;
        connect(request, &cInternet::RequestComplete, this, &cSendung::OnCloudDeleteReady);
        request->RemoveCloudRecording(QString::number(id));
        refreshLists();
        return false;
    }

    const int itemId = id;
    RecordingControl::post([itemId](RecordingControl *clock) { clock->removeRecording(itemId); });

    // A running recording is stopped first: its writer closes the file, and the stop arriving
    // afterwards must store nothing for rows that are about to go.
    m_deleted = true;
    Database *db = Database::instance();
    // The clock and the engine's reports reach the store's own object for this id.
    if (cSendung *shared = db->GetSendungFromHash(id); shared && shared != this)
        shared->m_deleted = true;
    if (cChannelPlayer *engine = db->GetChannelPlayer(id)) {
        // The engine may end the recording itself at any moment and let go of its broadcast.
        if (cSendung *recorded = engine->m_sendung.load())
            recorded->m_deleted = true;
        cStreamPlayer *player = engine->streamPlayer();
        if (player && player->m_recording) {
            player->StopRecording();
        } else {
            // Still connecting: the attempt ends, so no recording begins for rows that go.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [itemId] { Database::instance()->RemoveChannelPlayer(itemId); },
                Qt::QueuedConnection);
        }
    }

    LoadPlaylist();
    QStringList survivors;
    for (const QString &file : std::as_const(m_playlist)) {
        const QFileInfo info(file);
        // Only what the rows name, and only files: a link goes as a link, never its target.
        if (!info.exists() && !info.isSymLink())
            continue;
        if ((info.isSymLink() || info.isFile()) && QFile::remove(file))
            continue;
        log(QStringLiteral("DeleteRecording: datei nicht geloescht ") + file);
        survivors << file;
    }

    bool deleted = false;
    if (survivors.isEmpty()) {
        QSqlDatabase sql = db->connection();
        WriteTransaction transaction(sql);
        QSqlQuery q(sql);
        const QStringList statements = {
            QStringLiteral("delete from relation_sendung_wishlist where sendungen_id = :id"),
            QStringLiteral("delete from pdb_sendungen where id = :id"),
            QStringLiteral("delete from pdb_recording_settings where sendungen_id = :id"),
            QStringLiteral("delete from rel_sendungen_dateien where sendungen_id = :id"),
            QStringLiteral("delete from rel_cloud_lokale_sendung where sendungen_lokal_id = :id"),
            QStringLiteral("delete from pdb_group_recording where sendungen_id = :id"),
        };
        bool ok = transaction.isActive();
        for (const QString &statement : statements) {
            if (!ok)
                break;
            q.prepare(statement);
            q.bindValue(QStringLiteral(":id"), id);
            ok = q.exec();
        }
        q.finish();
        deleted = ok && transaction.commit();
        if (deleted) {
            m_playlist.clear();
            m_playlistTitles.clear();
        } else {
            log(QStringLiteral("DeleteRecording: zeilen nicht geloescht id ") +
                QString::number(id));
        }
        db->RecordingChanged(id);
    } else {
        // Every file that went loses its row; the ones still there keep theirs.
        keepOnlyFiles(survivors);
        db->RecordingChanged(id);
    }
    db->RemoveRecordingFromHash(id);
    refreshLists();
    return deleted;
}
