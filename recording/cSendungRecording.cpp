// The recording steps of a broadcast: planning it on the recording clock, starting an engine of
// its own when the start comes, attaching the writer once the stream runs, stopping, and storing
// what was recorded. Everything here runs on the GUI thread; the engines report queued.
#include "recording/cSendung.h"

#include "core/PlayerHelpers.h"
#include "playback/ServiceReports.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayer.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingNotices.h"
#include "recording/ShutdownCountdown.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text);
}

QString idText(int id)
{
    return QString::number(id);
}

cSendung::EngineFactory &engineFactory()
{
    static cSendung::EngineFactory factory;
    return factory;
}

} // namespace

void cSendung::setEngineFactory(EngineFactory factory)
{
    engineFactory() = std::move(factory);
}

// --- planning -----------------------------------------------------------------------------------

void cSendung::DoRecording()
{
    status = Planned;
    Save(true);
    StartTimer();
    if (sendung_id != 0)
        ServiceReports::sendRecordingPlanned(sendung_id, vorschau_id);
}

void cSendung::StartTimer()
{
    log(QStringLiteral("cSendung::StartTimer() ID:") + idText(id));
    Database *db = Database::instance();
    if (db->GetChannelPlayer(id)) {
        // Re-arming while the engine connects or records would start a second one.
        log(QStringLiteral("cSendung::StartTimer() engine laeuft schon ID:") + idText(id));
        return;
    }
    const QDateTime begin = PlayerHelpers::getQDateTime(datum);
    m_start = begin.addSecs(-cRecordingSettings::overtimeSeconds(m_settings.anfang_verlaengern));
    m_stop = begin.addSecs(dauer).addSecs(
        cRecordingSettings::overtimeSeconds(m_settings.ende_verlaengern));
    if (!m_stop.isValid() || m_stop < ServiceClock::now()) {
        log(QStringLiteral("cSendung::StartTimer() sendung schon vorbei...abbruch"));
        return;
    }
    m_failedStarts = 0;
    if (status == RecordingNow)
        return;
    // The clock works on the cached record; a dialog's own copy hands its times over.
    cSendung *cached = db->GetSendung(id);
    if (cached && cached != this) {
        cached->m_start = m_start;
        cached->m_stop = m_stop;
        cached->m_failedStarts = 0;
    }
    const int itemId = id;
    RecordingControl::post([itemId](RecordingControl *clock) { clock->addRecording(itemId); });
    log(QStringLiteral("cSendung::StartTimer() Start:") + PlayerHelpers::getStringTime(m_start) +
        QStringLiteral(" Stop:") + PlayerHelpers::getStringTime(m_stop) + QStringLiteral(" ID ") +
        idText(id));
}

void cSendung::AbortTimer(bool cancel)
{
    log(QStringLiteral("AbortTimer ID:") + idText(id));
    const int itemId = id;
    RecordingControl::post([itemId](RecordingControl *clock) { clock->removeRecording(itemId); });
    Database::instance()->RemoveChannelPlayer(id);
    if (cancel) {
        status = GuideEntry;
        Save(true);
    }
}

void cSendung::ForgetDeletedPlan(int id)
{
    RecordingControl::post([id](RecordingControl *clock) {
        clock->removeRecording(id);
        Database *db = Database::instance();
        cSendung *cached = db->GetSendungFromHash(id);
        if (cached)
            cached->m_deleted = true;
        if (cChannelPlayer *engine = db->GetChannelPlayer(id)) {
            // Still connecting: once the stream came up a writer would be attached to a row
            // that is gone, with no stop entry and nothing in any list to end it.
            log(QStringLiteral("regel beendet, aufnahme wird nicht gestartet id ") + idText(id));
            if (cached)
                disconnect(engine, nullptr, cached, nullptr);
            // The engine thread may let go of its recording at any moment: read the pointer once.
            if (cSendung *running = engine->m_sendung.load())
                running->m_deleted = true;
            db->RemoveChannelPlayer(id);
        }
        db->RemoveRecordingFromHash(id);
    });
}

// --- starting -----------------------------------------------------------------------------------

cChannelPlayer *cSendung::startEngine()
{
    cChannelPlayer *engine = engineFactory() ? engineFactory()() : new cChannelPlayer(true);
    engine->setSelfDestruct(true);
    engine->init();
    Database::instance()->AddChannelPlayer(id, engine);
    // From here on the registry holds the only reference.
    engine->Release();
    return engine;
}

void cSendung::playOnEngine(cChannelPlayer *engine)
{
    connect(engine, &cChannelPlayer::StatusChanged, this, &cSendung::WaitForReadyForRecording,
        Qt::QueuedConnection);
    cChannel *channel = Database::instance()->GetChannel(channel_id);
    if (!channel)
        log(QStringLiteral("sender nicht gefunden, aufnahme nicht moeglich id ") + idText(id));
    log(QStringLiteral("abspielen starten"));
    engine->PlayChannel(channel);
}

bool cSendung::StartRecording()
{
    log(QStringLiteral("calling OnStartRecordTimer id ") + idText(id));
    if (Database::instance()->GetChannelPlayer(id)) {
        log(QStringLiteral("engine laeuft schon id ") + idText(id));
        return true;
    }
    startEngine();
    OnStartRecordTimer();
    return true;
}

void cSendung::OnStartRecordTimer()
{
    log(QStringLiteral("OnStartRecordTimer id ") + idText(id));
    cChannelPlayer *engine = Database::instance()->GetChannelPlayer(id);
    if (!engine) {
        log(QStringLiteral("alarm...kein channel player..."));
        return;
    }
    playOnEngine(engine);
}

void cSendung::WaitForReadyForRecording(int code)
{
    Database *db = Database::instance();
    cChannelPlayer *engine = db->GetChannelPlayer(id);
    // A report of an engine already replaced or released was queued before it went.
    if (sender() && sender() != engine)
        return;
    if (m_deleted) {
        // Deleted while it connected: nothing may be recorded for it any more.
        if (engine) {
            disconnect(engine, nullptr, this, nullptr);
            db->RemoveChannelPlayer(id);
        }
        return;
    }

    switch (code) {
    case 3:
    case 4:
    case 11: {
        ++m_failedStarts;
        // A station that is down for a while may come back during its airing: the attempts go
        // on until the planned end, and only then is the recording given up.
        if (airingOver()) {
            log(QStringLiteral("verbindungsfehler! aufnahme nicht möglich, sender nihct "
                               "erreichbar! id") +
                idText(id));
            AbortTimer(false);
            if (m_resumed)
                MarkRecordingIncomplete(); // what the earlier parts hold stays recorded
            else
                markAiringFailed();
            return;
        }
        if (code == 11)
            return; // the engine reconnects by itself, with its own pauses
        log(QStringLiteral("verbindungsfehler! aufnahme nicht möglich, nochmal versuchen... id") +
            idText(id));
        if (engine) {
            disconnect(engine, nullptr, this, nullptr);
            db->RemoveChannelPlayer(id);
        }
        // The engine gave up; a new one follows after the pause a reconnect would make.
        QPointer<cSendung> self(this);
        QTimer::singleShot(cChannelPlayer::retryPauseMs(m_failedStarts), this, [self] {
            if (!self || self->m_deleted || Database::instance()->GetChannelPlayer(self->id))
                return;
            if (self->airingOver()) {
                log(QStringLiteral("verbindungsfehler! aufnahme nicht möglich, sender nihct "
                                   "erreichbar! id") +
                    idText(self->id));
                self->AbortTimer(false);
                self->markAiringFailed();
                return;
            }
            self->playOnEngine(self->startEngine());
        });
        return;
    }

    case 0: {
        if (!engine)
            return;
        // From here on the engine handles its own reconnects.
        disconnect(engine, nullptr, this, nullptr);
        engine->m_sendung = this;
        cStreamPlayer *player = engine->streamPlayer();
        if (player && player->m_recording) {
            log(QStringLiteral("aufnahme läuft schon...id ") + idText(id));
            return;
        }
        if (!player) {
            log(QStringLiteral("kein stream player, aufnahme nicht moeglich id ") + idText(id));
            return;
        }
        log(QStringLiteral("aufnahme start id ") + idText(id));
        MAC_FileWrite *writer = PrepareAutoRecording(db->GetChannel(channel_id));
        m_recordingBegun = ServiceClock::now();
        engine->StartRecording(writer);
        db->RecordingChanged(id);
        const int itemId = id;
        RecordingControl::post(
            [itemId](RecordingControl *clock) { clock->addRecordingStop(itemId); });
        return;
    }

    default:
        log(QStringLiteral("noch kein AUDIO_BEGIN_REPLAY id") + idText(id));
        return;
    }
}

bool cSendung::airingOver() const
{
    return m_stop.isValid() && ServiceClock::now() >= m_stop;
}

MAC_FileWrite *cSendung::PrepareAutoRecording(cChannel *channel)
{
    RefreshSettings();
    m_partSwitchPending = false;
    const QString path = CreateFileName(channel);
    const QByteArray localPath = QFile::encodeName(path);
    MAC_FileWrite *writer = nullptr;
    if (m_settings.aufnahme_format != cRecordingSettings::Mp3) {
        writer = new MAC_FileWrite(localPath.constData(), MAC_FileWrite::FormatWav);
    } else {
        const cRecordingSettings::Mp3Parameters mp3 =
            cRecordingSettings::mp3Parameters(m_settings.format_setting);
        writer = new MAC_FileWrite(localPath.constData(), MAC_FileWrite::FormatMp3, mp3.bitrateKbit,
            mp3.sampleRate, mp3.variableBitrate);
    }
    m_outputDevice = writer;
    status = RecordingNow;
    Save(true);
    Database::instance()->RecordingChanged(id);
    ConnectOutputDevice(writer, false);
    return writer;
}

MAC_FileWrite *cSendung::PrepareRecording()
{
    cChannel *channel = channel_id != 0 ? Database::instance()->GetChannel(channel_id) : nullptr;
    // Without a station (a stream address) the name the caller gave stands for it.
    const QString source = channel ? channel->GetSenderName() : sendung_name;
    m_recordingBegun = ServiceClock::now();
    // Named after its own start, on the clock its length is counted by: not after whatever
    // moment the item handed in was made.
    datum = PlayerHelpers::getStringTime(m_recordingBegun);
    sendung_name = source + QStringLiteral(", ") + PlayerHelpers::prepareTime(datum);
    m_partIndex = 0;
    // Inserted as recording at once, so the store's cache never takes the new row for one that
    // an earlier run left behind.
    status = RecordingNow;
    return PrepareAutoRecording(channel);
}

void cSendung::ConnectOutputDevice(cOutputDevice *device, bool splitAlways)
{
    if (!device)
        return;
    // The writer reports from the engine's thread; the broadcast's state is the GUI thread's.
    const auto type = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    if (splitAlways || m_settings.schneiden != cRecordingSettings::SplitNone)
        connect(device, &cOutputDevice::FileSizeChanged, this, &cSendung::OnFileSizeChanged, type);
    connect(device, &cOutputDevice::Error, this, &cSendung::OnOutputDeviceError, type);
    connect(device, &cOutputDevice::NewFileNameNeeded, this, &cSendung::OnNewFileNameNeeded, type);
    connect(device, &cOutputDevice::FileOpened, this, &cSendung::OnFileOpened, type);
}

bool cSendung::withWriter(const std::function<void(cOutputDevice *)> &call)
{
    cOutputDevice *device = m_outputDevice;
    if (!device)
        return false;
    cChannelPlayer *engine = Database::instance()->GetChannelPlayer(id);
    cStreamPlayer *player = engine ? engine->streamPlayer() : nullptr;
    if (!player)
        return false;
    QMutexLocker lock(&player->m_recordingMutex);
    if (player->m_recordingDevice != device)
        return false;
    call(device);
    return true;
}

// --- stopping -----------------------------------------------------------------------------------

bool cSendung::OnStopRecordTimer(bool fromClock)
{
    log(QStringLiteral("OnStopRecordTimer id ") + idText(id));
    const int itemId = id;
    if (!fromClock) {
        // The user ended it: the planned stop must not come back later and find nothing.
        RecordingControl::post(
            [itemId](RecordingControl *clock) { clock->removeRecording(itemId); });
    }
    Database *db = Database::instance();
    cChannelPlayer *engine = db->GetChannelPlayer(id);
    if (!engine) {
        log(QStringLiteral("kein player zum beenden .... geht nicht!!! id") + idText(id));
        return false;
    }
    cStreamPlayer *player = engine->streamPlayer();
    const bool recording = player && player->m_recording;
    if (recording) {
        log(QStringLiteral("aufnahme beenden id ") + idText(id));
        // The engine reports 8, stores the result and leaves the registry.
        player->StopRecording();
    } else {
        // Still connecting: nothing was written, the attempt just ends.
        log(QStringLiteral("aufnahme beenden vor dem start id ") + idText(id));
        disconnect(engine, nullptr, this, nullptr);
        db->RemoveChannelPlayer(id);
    }
    if (fromClock && recording && GetRunterfahrenNachAufnahme()) {
        log(QStringLiteral("rechner runterfahren in 10 sekunden id") + idText(id));
        // Never while another recording runs or is about to start: the clock waits for the
        // last one.
        RecordingControl::post(
            [itemId](RecordingControl *clock) { clock->shutdownAfterRecordings(itemId); });
    }
    return true;
}

void cSendung::StoreStoppedRecording()
{
    if (id == 0 || status == Recorded || m_deleted)
        return;
    const QDateTime now = ServiceClock::now();
    int length = m_recordingBegun.isValid() ? int(m_recordingBegun.secsTo(now)) : 0;
    m_outputDevice = nullptr;
    m_partSwitchPending = false;

    // Parts asked for but never opened, and files the writer opened but wrote no audio into,
    // leave no row behind.
    LoadPlaylist();
    QStringList withAudio;
    for (const QString &file : std::as_const(m_playlist)) {
        if (holdsAudio(file)) {
            withAudio << file;
        } else if (QFileInfo(file).isFile()) {
            QFile::remove(file);
        }
    }
    if (withAudio != m_playlist)
        keepOnlyFiles(withAudio);

    if (withAudio.isEmpty()) {
        log(QStringLiteral("StoreStoppedRecording: keine datei mit audio, nicht aufgenommen id ") +
            idText(id));
        markAiringFailed();
        return;
    }
    // The station went away during the airing and had not come back when it ended: the files
    // hold less than the time from start to stop.
    const cChannelPlayer *engine = Database::instance()->GetChannelPlayer(id);
    if (engine && engine->streamLost()) {
        MarkRecordingIncomplete();
        Database::instance()->RecordingChanged(id);
        return;
    }
    if (m_resumed) {
        // Its parts span two runs of the program: the time since this run's part began is not
        // the recording's length, what its files hold is.
        qint64 held = 0;
        for (const QString &file : std::as_const(withAudio))
            held += audioSeconds(file);
        length = int(held);
        m_resumed = false;
    }

    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("update pdb_sendungen set dauer = :dauer, status = :status where "
                             "id = :id"));
    q.bindValue(QStringLiteral(":dauer"), length);
    q.bindValue(QStringLiteral(":status"), int(Recorded));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec() || q.numRowsAffected() < 1) {
        // Its row went meanwhile (deleted while it stopped): nothing to store it in.
        log(QStringLiteral("StoreStoppedRecording: keine zeile mehr id ") + idText(id));
        return;
    }
    status = Recorded;
    dauer = length;
    Database::instance()->RecordingChanged(id);
    // The options become the recording's own row, also when it only had the defaults.
    if (m_settings.sendungen_id != id)
        m_settings.Load(id);
    m_settings.Save();
}

void cSendung::MarkRecordingIncomplete()
{
    if (id == 0 || m_deleted)
        return;
    m_outputDevice = nullptr;
    m_partSwitchPending = false;
    m_resumed = false;
    LoadPlaylist();
    qint64 seconds = 0;
    for (const QString &file : std::as_const(m_playlist))
        seconds += audioSeconds(file);
    log(QStringLiteral("aufnahme unvollstaendig: %1 von %2 sekunden aufgenommen id ")
            .arg(seconds)
            .arg(dauer) +
        idText(id));
    status = Recorded;
    dauer = int(seconds);
    Save(true);
    if (m_settings.sendungen_id != id)
        m_settings.Load(id);
    m_settings.Save();
}

bool cSendung::airingStillRuns()
{
    const QDateTime begin = PlayerHelpers::getQDateTime(datum);
    if (!begin.isValid() || dauer <= 0)
        return false;
    if (m_settings.sendungen_id != id)
        m_settings.Load(id);
    const QDateTime from =
        begin.addSecs(-cRecordingSettings::overtimeSeconds(m_settings.anfang_verlaengern));
    const QDateTime end = begin.addSecs(dauer).addSecs(
        cRecordingSettings::overtimeSeconds(m_settings.ende_verlaengern));
    const QDateTime now = ServiceClock::now();
    return from <= now && now < end;
}

void cSendung::ResumeLeftBehind()
{
    if (id == 0 || m_deleted || status != RecordingNow)
        return;
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral(
        "select coalesce(max(index_nr) + 1, 0) from rel_sendungen_dateien where sendungen_id = ?"));
    q.addBindValue(id);
    m_partIndex = q.exec() && q.next() ? q.value(0).toInt() : 0;
    q.finish();
    m_resumed = true;
    m_outputDevice = nullptr;
    m_partSwitchPending = false;
    m_failedStarts = 0;
    m_playlistLoaded = false;
    if (m_settings.sendungen_id != id)
        m_settings.Load(id);
    const QDateTime begin = PlayerHelpers::getQDateTime(datum);
    m_start = begin.addSecs(-cRecordingSettings::overtimeSeconds(m_settings.anfang_verlaengern));
    m_stop = begin.addSecs(dauer).addSecs(
        cRecordingSettings::overtimeSeconds(m_settings.ende_verlaengern));
    log(QStringLiteral("aufnahme unterbrochen, wird mit teil %1 fortgesetzt id ").arg(m_partIndex) +
        idText(id));
    const int itemId = id;
    RecordingControl::post([itemId](RecordingControl *clock) { clock->addRecording(itemId); });
}

void cSendung::SettleLeftBehindRecordings()
{
    Database *db = Database::instance();
    QList<int> ids;
    QSqlQuery q(db->connection());
    if (q.exec(QStringLiteral("select id from pdb_sendungen where status = 3"))) {
        while (q.next())
            ids << q.value(0).toInt();
    }
    q.finish();
    for (int rowId : std::as_const(ids)) {
        if (db->GetChannelPlayer(rowId))
            continue; // this run records it
        cSendung *left = db->GetSendung(rowId);
        // A cached record may be older than its row.
        if (!left || !left->LoadData(ModeLocal, rowId) || left->status != RecordingNow)
            continue;
        if (left->airingStillRuns())
            left->ResumeLeftBehind();
        else
            left->MarkRecordingIncomplete();
    }
}

void cSendung::markAiringFailed()
{
    log(QStringLiteral("aufnahme fehlgeschlagen, eine regel bleibt bestehen id ") + idText(id));
    status = GuideEntry;
    saveRow(true, false);
}

bool cSendung::GetRunterfahrenNachAufnahme()
{
    if (m_settings.sendungen_id == 0)
        RefreshSettings();
    return m_settings.runterfahren != 0;
}

void cSendung::OnOutputDeviceError(int code)
{
    cChannelPlayer *engine = Database::instance()->GetChannelPlayer(id);
    if (!engine)
        return;
    if (code == 2)
        RecordingNotices::notify(tr("TEXT_POPUP_FILE_ERROR_TITEL"),
            tr("TEXT_POPUP_FILE_ERROR_TEXT"), RecordingNotices::PopupNotice, nullptr);
    else
        RecordingNotices::notify(tr("TEXT_POPUP_UNKNOWN_ERROR_TITEL"),
            tr("TEXT_POPUP_UNKNOWN_ERROR_TEXT"), RecordingNotices::PopupNotice, nullptr);
    if (cStreamPlayer *player = engine->streamPlayer())
        player->StopRecording();
}

// --- overlap ------------------------------------------------------------------------------------

bool cSendung::hasCollision()
{
    if (m_isCloud)
        return status == CloudOverlap;
    if (m_collision != -1)
        return m_collision == 1;
    if (status == GuideEntry)
        return false;
    m_collision = 0;
    // A span runs from the start to a minute before the end, both ends included: broadcasts
    // back to back, or overlapping by less than a minute, do not collide.
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral(
        "select count(*) from pdb_sendungen a, pdb_sendungen b where a.id = :id and b.id <> a.id "
        "and b.status in (1, 3) and ("
        "datetime(b.datum) between datetime(a.datum) and "
        "  datetime(a.datum, printf('%+d seconds', a.dauer - 60)) "
        "or datetime(b.datum, printf('%+d seconds', b.dauer - 60)) between datetime(a.datum) and "
        "  datetime(a.datum, printf('%+d seconds', a.dauer - 60)) "
        "or datetime(a.datum) between datetime(b.datum) and "
        "  datetime(b.datum, printf('%+d seconds', b.dauer - 60)) "
        "or datetime(a.datum, printf('%+d seconds', a.dauer - 60)) between datetime(b.datum) and "
        "  datetime(b.datum, printf('%+d seconds', b.dauer - 60)))"));
    q.bindValue(QStringLiteral(":id"), id);
    if (q.exec() && q.next() && q.value(0).toInt() > 0)
        m_collision = 1;
    return m_collision == 1;
}
