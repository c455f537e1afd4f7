/*
 * Turns button presses, chosen sources and engine reports into calls on one current channel player
 * and into changes of the player bar. A new source goes through stopAndReplace(), which settles a
 * running recording and puts a fresh engine in place; OnPlayButton() then starts what m_playTyp
 * and the matching id or playlist name. Engine signals come back to OnStatus(), which also moves
 * on in the playlist. Pausing a live station hands its engine to m_timeshiftPlayer, where it goes
 * on writing a file that a new current engine plays later.
 */
#include "playback/PlayerControl.h"

#include "core/AppConfig.h"
#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "playback/PlayerBar.h"
#include "playback/cChannel.h"
#include "playback/cChannelPlayer.h"
#include "playback/cStreamPlayer.h"
#include "playback/cWavOutput.h"
#include "playback/engine/MAC_FileWrite.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <QtDebug>

#include <algorithm>

namespace
{
// Set by the constructor and cleared by the destructor; instance(), existing() and
// delete_instance() all go through it.
PlayerControl *g_control = nullptr;

bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Negative times show as zero, and 3725 seconds give 01:02:05. The hours are padded to two digits
// but not cut, so 100 hours show three.
QString timeText(int seconds)
{
    const int s = qMax(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

// --- the singleton ------------------------------------------------------------------------------

PlayerControl::PlayerControl(cWavOutput *speaker)
    : m_speaker(speaker)
{
    g_control = this;
    // What a crashed run left behind is of no use to anybody.
    removeTimeshiftFiles();
    if (cChannel *recent = cChannel::GetRecentChannel()) {
        const bool own = recent->GetChannelType() == 1;
        // The offset lets one number tell an own station from a catalogue station that has the
        // same id.
        m_channelId = recent->id + (own ? cChannel::OwnStationOffset : 0);
        if (own)
            delete recent; // own stations come as a copy of their own
    }
    connect(&m_bufferTimer, &QTimer::timeout, this, &PlayerControl::OnBufferTimer);
    m_openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

PlayerControl::~PlayerControl()
{
    // The pointer is cleared only if it still names this control.
    if (g_control == this)
        g_control = nullptr;
    if (m_timeshiftFile.size() >= 2 && QFile::exists(m_timeshiftFile))
        QFile::remove(m_timeshiftFile);
}

PlayerControl *PlayerControl::instance(cWavOutput *speaker)
{
    if (!g_control) {
        new PlayerControl(speaker);
        // The constructor has set g_control but made no engine. This call makes the first one,
        // with the speaker attached, through the same path that replaces an engine destroyed from
        // outside.
        g_control->OnGlobalPlayerDestroyed();
    } else if (speaker && !g_control->m_speaker) {
        // A speaker given later fills an empty place but does not replace one; engines made from
        // here on get it.
        g_control->m_speaker = speaker;
    }
    return g_control;
}

PlayerControl *PlayerControl::existing()
{
    return g_control;
}

void PlayerControl::delete_instance()
{
    PlayerControl *control = g_control;
    if (!control)
        return;
    // The time-shift goes first, while its engine and writer can still be reached through the
    // control.
    control->endTimeshift();
    if (cChannelPlayer *engine = control->m_channelPlayer) {
        // Without this the engine's destroyed signal would reach OnGlobalPlayerDestroyed(), which
        // would make a new engine for a control that is going away.
        disconnect(engine, nullptr, control, nullptr);
        control->detachSpeaker(engine);
        engine->stop_playing();
        engine->Release();
    }
    delete control;
}

void PlayerControl::KillChannelPlayer(cChannelPlayer *player)
{
    delete player;
}

void PlayerControl::KillSender()
{
    delete sender();
}

QString PlayerControl::timeshiftFolder()
{
    // Unset and empty count the same and lead to .cache in the home folder. The folder is created
    // on each call, so callers can write to the path at once.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    // Named like the user data folder, whose player name the installation settings give.
    const QString folder = cache + QStringLiteral("/velmora GmbH/") +
        AppConfig::instance().playerName() + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

int PlayerControl::removeTimeshiftFiles()
{
    QDir folder(timeshiftFolder());
    int removed = 0;
    // The pattern matches the names startTimeshift() gives its files; others in the folder stay.
    // The result counts the files really removed, not those found.
    const QStringList names =
        folder.entryList({QStringLiteral("playfile_*.mp3")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        removed += folder.remove(name) ? 1 : 0;
    return removed;
}

cChannelPlayer *PlayerControl::channelPlayer() const
{
    return m_channelPlayer;
}

cChannelPlayer *PlayerControl::timeshiftPlayer() const
{
    return m_timeshiftPlayer;
}

// --- the main view ------------------------------------------------------------------------------

PlayerBar *PlayerControl::bar()
{
    return PlayerBar::installed();
}

void PlayerControl::select(int id)
{
    bar()->changeSelection(id, PlayerBar::Select);
}

void PlayerControl::deselect(int id)
{
    bar()->changeSelection(id, PlayerBar::Deselect);
}

void PlayerControl::keepOnlySelection(int id)
{
    bar()->changeSelection(id, PlayerBar::KeepOnlySelection);
}

cStreamPlayer *PlayerControl::userRecording() const
{
    cChannelPlayer *engine = m_channelPlayer;
    // Both pointers name the same engine for a moment in startTimeshift(), after the hand-over and
    // before makeEngine(). The engine must then be judged by the second test, or a time-shift file
    // would pass for a recording of the user's.
    if (engine && engine != m_timeshiftPlayer) {
        cStreamPlayer *stream = engine->streamPlayer();
        if (stream && stream->m_recording)
            return stream;
    }
    // Paused during a recording, the station goes on into its recording on the time-shift
    // engine, beside the time-shift writer; without that writer beside it, the engine's
    // recording is the time-shift file itself.
    cChannelPlayer *paused = m_timeshiftPlayer;
    if (paused && m_timeshiftWriter) {
        cStreamPlayer *stream = paused->streamPlayer();
        if (stream && stream->m_recording)
            return stream;
    }
    return nullptr;
}

void PlayerControl::showRecordingState()
{
    if (userRecording())
        select(RecordButton);
    else
        deselect(RecordButton);
}

void PlayerControl::setButtonState(int id, int state)
{
    bar()->setButtonState(id, state);
}

void PlayerControl::setLabel(int id, const QString &text)
{
    bar()->setLabelText(id, text);
}

void PlayerControl::setAnim(int labelId)
{
    bar()->setLabelAnimated(labelId, true);
}

void PlayerControl::removeAnim(int labelId)
{
    bar()->setLabelAnimated(labelId, false);
}

void PlayerControl::disconnectTimebar()
{
    bar()->setTimebarSeeking(false);
}

void PlayerControl::disableTimebar()
{
    bar()->setTimebarEnabled(false);
    disconnectTimebar();
}

// --- start-up -----------------------------------------------------------------------------------

void PlayerControl::init()
{
    // The window lays out the start state a moment after it shows: a source chosen meanwhile
    // (its look, its station) stays as it is.
    if (m_playTypChosen)
        return;
    // This also sets m_playTypChosen, so a second init() changes nothing.
    setPlayTyp(Live);
    if (cChannel *recent = cChannel::GetRecentChannel()) {
        const bool own = recent->GetChannelType() == 1;
        m_channelId = recent->id + (own ? cChannel::OwnStationOffset : 0);
        setLabel(NameLabel, PlayerHelpers::unicodeToString(recent->GetSenderName()));
        if (own)
            delete recent;
    }
    OnBitrateChanged(0);
    OnTimeChangedQueued(0, 0);
    if (m_channelId != 0)
        bar()->showItemPanel(m_channelId, m_playTyp);
}

// --- engines ------------------------------------------------------------------------------------

void PlayerControl::attachSpeaker(cChannelPlayer *engine)
{
    // Without a speaker, or with an engine that has no stream player yet, nothing is attached and
    // nothing is reported.
    if (!engine || !m_speaker)
        return;
    if (cStreamPlayer *player = engine->streamPlayer())
        player->SetOutputDevice(m_speaker);
}

void PlayerControl::detachSpeaker(cChannelPlayer *engine)
{
    if (!engine || !m_speaker)
        return;
    // Taken from the engine before it is shut down, so that no chunk reaches a closed speaker.
    engine->RemoveOutputDevice(m_speaker);
    m_speaker->DeInit();
}

cChannelPlayer *PlayerControl::makeEngine()
{
    auto *engine = new cChannelPlayer(false);
    // Connected before init(), so the signal cannot be missed, and queued, so the slot runs from
    // the event loop, when this engine is already the current one. The speaker is attached there
    // and not here.
    connect(engine, &cChannelPlayer::InitDone, this, &PlayerControl::onChannelPlayerInitDone,
        Qt::QueuedConnection);
    engine->init();
    setChannelPlayer(engine);
    return engine;
}

cChannelPlayer *PlayerControl::replaceChannelPlayer()
{
    // The previous engine comes back with its reference still held, and the caller has to release
    // it. It has lost the speaker by then, but it is not stopped here.
    QMutexLocker lock(&mutex_PlayerControl);
    // The timer asks the current engine for its progress, and what it was started for belongs to
    // the previous one.
    m_bufferTimer.stop();
    cChannelPlayer *previous = m_channelPlayer;
    detachSpeaker(previous);
    makeEngine();
    return previous;
}

void PlayerControl::onChannelPlayerInitDone()
{
    QMutexLocker lock(&mutex_PlayerControl);
    auto *engine = qobject_cast<cChannelPlayer *>(sender());
    // An engine may be replaced before its queued report arrives. Attaching the speaker to it then
    // would let an engine play that is no longer the current one.
    if (!engine || engine != m_channelPlayer)
        return;
    disconnect(engine, &cChannelPlayer::InitDone, nullptr, nullptr);
    attachSpeaker(engine);
}

void PlayerControl::setChannelPlayer(cChannelPlayer *engine)
{
    if (cChannelPlayer *old = m_channelPlayer) {
        // A null receiver cuts these signals off from every receiver, not just from this control;
        // the status connection is made again below.
        disconnect(old, &cChannelPlayer::StatusChanged, nullptr, nullptr);
        disconnect(old, &cChannelPlayer::TimeChanged, nullptr, nullptr);
        disconnect(old, &cChannelPlayer::BitrateChanged, nullptr, nullptr);
        disconnect(old, &cChannelPlayer::TitleChanged, nullptr, nullptr);
        // The old engine may be deleted at any later time, and that must not bring a new engine
        // into being.
        disconnect(old, &QObject::destroyed, this, &PlayerControl::OnGlobalPlayerDestroyed);
        // An engine that goes on recording in the background or under a pause still reports
        // the end of its recording (8), after which the record button shows what still runs;
        // its other codes change nothing.
        connect(old, &cChannelPlayer::StatusChanged, this, &PlayerControl::OnStatus,
            Qt::UniqueConnection);
    }
    m_channelPlayer = engine;
    if (!engine)
        return;
    connect(engine, &cChannelPlayer::StatusChanged, this, &PlayerControl::OnStatus,
        Qt::UniqueConnection);
    // The time is connected twice: OnTimeChanged() notes the newest value, and the queued
    // OnTimeChangedQueued() draws it unless a newer one has been noted meanwhile.
    connect(engine, &cChannelPlayer::TimeChanged, this, &PlayerControl::OnTimeChanged,
        Qt::UniqueConnection);
    connect(engine, &cChannelPlayer::TimeChanged, this, &PlayerControl::OnTimeChangedQueued,
        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(engine, &cChannelPlayer::BitrateChanged, this, &PlayerControl::OnBitrateChanged,
        Qt::UniqueConnection);
    connect(engine, &cChannelPlayer::TitleChanged, this, &PlayerControl::OnTitleChanged,
        Qt::UniqueConnection);
    // If the current engine is deleted from elsewhere, the slot puts another in its place, so the
    // control does not stay without one.
    connect(engine, &QObject::destroyed, this, &PlayerControl::OnGlobalPlayerDestroyed,
        Qt::UniqueConnection);
}

void PlayerControl::OnGlobalPlayerDestroyed()
{
    auto *engine = new cChannelPlayer(false);
    engine->init();
    attachSpeaker(engine);
    setChannelPlayer(engine);
}

// --- common steps -------------------------------------------------------------------------------

void PlayerControl::endTimeshift()
{
    // Whatever the state: a time-shift file that played to its end (state 0) still has its
    // engine and file, which must not outlive the next stop or source.
    if (!m_timeshiftPlayer)
        return;
    // Has to come before m_timeshiftPlayer is cleared, since the writer is detached through that
    // engine's stream player.
    dropTimeshiftWriter();
    QPointer<cChannelPlayer> engine = m_timeshiftPlayer;
    // Deferred to the event loop, because this can run inside a report from an engine (status 2 in
    // OnStatus()). The timer is bound to the engine, so nothing is called if the engine has gone
    // by then.
    QTimer::singleShot(0, engine.data(), [engine] {
        if (engine)
            engine->slotDelete();
    });
    // Cleared at once and not in the deferred step, so a pause that follows immediately can set a
    // new engine here.
    m_timeshiftPlayer = nullptr;
    // Unlinked while its writer may still hold it: the writer finishes into nothing.
    if (!m_timeshiftFile.isEmpty())
        QFile::remove(m_timeshiftFile);
    m_timeshiftFile.clear();
    removeTimeshiftFiles();
}

void PlayerControl::dropTimeshiftWriter()
{
    // Set only when the time-shift file is written beside a recording. Otherwise the file is the
    // engine's own recording, and there is nothing to drop here.
    cOutputDevice *writer = m_timeshiftWriter;
    m_timeshiftWriter = nullptr;
    if (!writer)
        return;
    // The engine is still held here, so its stream player is too; the detach closes the file
    // under the engine's device lock, after which nothing writes to it any more.
    if (cStreamPlayer *stream = m_timeshiftPlayer ? m_timeshiftPlayer->streamPlayer() : nullptr)
        stream->RemoveOutputDevice(writer);
    delete writer;
}

bool PlayerControl::stopAndReplace()
{
    // The question comes before anything is stopped. If the user keeps a recording that runs on
    // the current engine, that engine has already been swapped for a new one on return, so the
    // stop below does not reach the recording.
    if (!checkContinueRecording())
        return false;
    if (m_channelPlayer)
        m_channelPlayer->stop_playing();
    endTimeshift();
    setStatus(Stopped);
    // The rate of what played before is not that of what comes.
    OnBitrateChanged(0);
    // The stopped engine is not used again: the next source starts on a fresh one, whose speaker
    // follows with its InitDone.
    if (cChannelPlayer *previous = replaceChannelPlayer())
        previous->Release();
    return true;
}

void PlayerControl::restart()
{
    // Gives the next play a fresh engine without asking about a recording and without ending a
    // time-shift; the play button does the latter itself before it calls this.
    if (cChannelPlayer *previous = replaceChannelPlayer()) {
        // Set before the stop, so that the flag already holds when the engine ends.
        previous->setSelfDestruct(true);
        previous->stop_playing();
        previous->Release();
    }
    // OnPlayButton() starts a source from its default branch. If the status stayed Playing, the
    // call that follows a restart would merely select the button.
    setStatus(Stopped);
}

void PlayerControl::dropLists()
{
    m_playlist.reset();
    m_titles.reset();
}

void PlayerControl::setPlaylist(const QStringList *files, const QStringList *titles)
{
    // The old lists are freed before the new ones are copied, so the arguments must not point at
    // m_playlist or m_titles themselves. Null titles leave m_titles null, which lets
    // OnTitleChanged() take the titles the engine reports.
    dropLists();
    if (files)
        m_playlist = std::make_unique<QStringList>(*files);
    if (titles)
        m_titles = std::make_unique<QStringList>(*titles);
}

void PlayerControl::enableBackForward()
{
    const int count = m_playlist ? int(m_playlist->size()) : 0;
    if (count == 0)
        return;
    // With three entries, index 0 allows only Forward, index 1 both and index 2 only Back; a
    // single entry allows neither. An empty list returned above and left the buttons as they were.
    bar()->setButtonEnabled(BackButton, m_playIndex > 0 && count > 1);
    bar()->setButtonEnabled(ForwardButton, m_playIndex < count - 1 && count > 1);
}

// --- sources ------------------------------------------------------------------------------------

void PlayerControl::playChannel(int id)
{
    if (!stopAndReplace())
        return;
    m_channelId = id;
    setPlayTyp(Live);
    // True means that the window starts the play once its splash page has gone; starting here as
    // well would play twice.
    if (!bar()->playAfterSplash())
        OnPlayButton();
}

void PlayerControl::playSendung(
    int id, const QStringList *files, const QStringList *titles, int startIndex)
{
    playItem(Database::instance()->GetSendung(id, false), id, files, titles, startIndex);
}

void PlayerControl::playCloudSendung(
    int id, const QStringList *files, const QStringList *titles, int startIndex)
{
    playItem(Database::instance()->GetCloudSendung(id, false), id, files, titles, startIndex);
}

void PlayerControl::playItem(
    cSendung *item, int id, const QStringList *files, const QStringList *titles, int startIndex)
{
    m_sendungId = id;
    if (item)
        _playSendung(item, files, titles, startIndex);
}

void PlayerControl::_playSendung(
    cSendung *item, const QStringList *files, const QStringList *titles, int startIndex)
{
    // The popup of the check may outlive a cached item's refresh.
    QPointer<cSendung> guard(item);
    if (!stopAndReplace() || !guard)
        return;
    if (files) {
        setPlaylist(files, titles);
    } else {
        const QStringList parts = item->GetPlaylist();
        setPlaylist(&parts, nullptr);
    }
    if (m_playlist->isEmpty())
        return;
    const int count = int(m_playlist->size());
    // An index outside the list selects the last part: with four parts, -1 and 4 both give 3.
    m_playIndex = (startIndex >= count || startIndex < 0) ? count - 1 : startIndex;
    // setPlayTyp() has no layout for cloud items, so the labels and buttons stay as the previous
    // source left them.
    if (item->m_isCloud)
        m_playTyp = CloudRecording;
    else
        setPlayTyp(Broadcast);
    if (!bar()->playAfterSplash())
        OnPlayButton();
}

void PlayerControl::playPodcast(int podcastId, int index)
{
    if (!stopAndReplace())
        return;
    m_podcastId = podcastId;
    cPodcast *podcast = Database::instance()->GetPodcast(podcastId);
    if (!podcast)
        return;
    // A podcast fresh from the store has not read its episodes yet.
    podcast->LoadFolgenCached();
    const QStringList files = podcast->GetPlaylist();
    const QStringList titles = podcast->playlistTitles;
    setPlaylist(&files, &titles);
    // Not checked here: playPodcastEntry() tests it against the list and shows a failure when it
    // lies outside.
    m_playIndex = index;
    setPlayTyp(PodcastEpisode);
    OnPlayButton();
}

void PlayerControl::playURL(const QString &url, const QString &title)
{
    if (!stopAndReplace())
        return;
    const QStringList files {url};
    const QStringList titles {title};
    // A single address is stored as a list of one, so OnPlayButton() and the record button find
    // its address and title there.
    setPlaylist(&files, &titles);
    m_playIndex = 0;
    setPlayTyp(StreamAddress);
    if (!bar()->playAfterSplash())
        OnPlayButton();
}

// --- play ---------------------------------------------------------------------------------------

void PlayerControl::OnPlayButton()
{
    qCDebug(lcPlayback) << "PlayerControl::OnPlayButton id" << m_channelId;
    m_title.clear();
    switch (m_status) {
    case Playing:
    case TimeshiftPlaying:
        select(PlayButton);
        break;
    case Paused:
        // Other sources halt in place and go on in the same engine. A paused live station has run
        // on meanwhile, so what was missed is played from the time-shift file.
        if (m_playTyp != Live) {
            setStatus(Playing);
            if (m_channelPlayer)
                m_channelPlayer->resume_playing();
        } else {
            playTimeshiftFile();
        }
        deselect(PauseButton);
        keepOnlySelection(PlayButton);
        break;
    case TimeshiftPaused:
        resumeTimeshift();
        select(PlayButton);
        break;
    // Nothing plays or is paused here, so the chosen source is started anew on the current engine.
    // The callers that want a restart have set Stopped before.
    default:
        OnTimeChangedQueued(0, 0);
        switch (m_playTyp) {
        case Live: {
            // No station chosen yet (a fresh start): nothing to play or to fetch.
            if (!m_channelId) {
                setButtonState(PlayButton, 0);
                break;
            }
            cChannel *station = Database::instance()->GetChannel(m_channelId);
            if (station) {
                bar()->showItemPanel(m_channelId, m_playTyp);
                setLabel(NameLabel, PlayerHelpers::unicodeToString(station->GetSenderName()));
            }
            // A station the store does not know is treated like one without streams: the window is
            // asked to fetch it, and the status stays as it is.
            if (station && !station->GetStreams().isEmpty()) {
                // Titles left from a playlist would make OnTitleChanged() ignore those the station
                // sends.
                m_titles.reset();
                if (m_channelPlayer)
                    m_channelPlayer->PlayChannel(station);
                station->AddToRecentSenderList();
                select(PlayButton);
                setStatus(Playing);
                setButtonState(PauseButton, 0);
            } else {
                bar()->fetchStationAndPlay(m_channelId);
            }
            break;
        }
        case Broadcast:
        case CloudRecording:
            playSendungEntry();
            break;
        case PodcastEpisode:
            playPodcastEntry();
            break;
        case StreamAddress:
            if (m_playlist && !m_playlist->isEmpty()) {
                setLabel(
                    NameLabel, m_titles && !m_titles->isEmpty() ? m_titles->first() : QString());
                if (m_channelPlayer)
                    m_channelPlayer->PlayUrl(m_playlist->first(), true);
                bar()->showItemPanel(0, m_playTyp);
                setButtonState(PauseButton, 0);
                setStatus(Playing);
            }
            break;
        default: // a local file of its own is never played from here
            break;
        }
        break;
    }
    qCDebug(lcPlayback) << "PlayerControl::OnPlayButton - exit";
}

void PlayerControl::playSendungEntry()
{
    Database *db = Database::instance();
    cSendung *item = m_playTyp == CloudRecording ? db->GetCloudSendung(m_sendungId, false)
                                                 : db->GetSendung(m_sendungId, false);
    if (!item) {
        setButtonState(PlayButton, 0);
        return;
    }
    // The question and the file dialog below may run an event loop in which the item is deleted;
    // the guard is tested after each of them.
    QPointer<cSendung> guard(item);
    setLabel(NameLabel, PlayerHelpers::unicodeToString(item->GetTitel()));
    if (m_titles && m_playIndex >= 0 && m_playIndex < m_titles->size()) {
        m_title = m_titles->at(m_playIndex);
        setLabel(StatusLabel, m_title);
    }
    if (!m_playlist)
        m_playlist = std::make_unique<QStringList>();
    if (item->status == cSendung::RecordingNow) {
        // The part being written is played as it grows; earlier parts as files.
        *m_playlist = item->GetPlaylist();
        if (m_playlist->isEmpty())
            return;
        m_playIndex = qBound(0, m_playIndex, int(m_playlist->size()) - 1);
        const QString entry = m_playlist->at(m_playIndex);
        // Only the last part is still growing: with three parts, index 2 is read as a stream,
        // while 0 and 1 are finished files.
        if (m_playIndex == m_playlist->size() - 1)
            m_channelPlayer->PlayLocalStream(entry);
        else
            m_channelPlayer->PlayLocalFile(entry);
    } else {
        if (m_playlist->isEmpty())
            return;
        m_playIndex = qBound(0, m_playIndex, int(m_playlist->size()) - 1);
        const QString entry = m_playlist->at(m_playIndex);
        // The entries of a cloud item are addresses, so no file is looked for; a local part has to
        // exist on disk before it is played.
        if (m_playTyp == CloudRecording || isFile(entry)) {
            if (m_playTyp == CloudRecording)
                m_channelPlayer->PlayUrl(entry);
            else
                m_channelPlayer->PlayLocalFile(entry);
            bar()->showItemPanel(m_sendungId, m_playTyp);
        } else {
            setButtonState(PlayButton, 0);
            // The value 1 deletes the recording and 0 leads to the search. A question that goes
            // away unanswered gives 0 as well, so nothing is deleted without a choice.
            const int answer = askQuestion(tr("TEXT_POPUP_RECFILE_FAIL_TITEL"),
                tr("TEXT_POPUP_RECFILE_FAIL_TEXT"), 1, tr("TEXT_POPUP_RECFILE_FAIL_DELETE"), 0,
                tr("TEXT_POPUP_RECFILE_FAIL_SEARCH"));
            if (!guard)
                return;
            if (answer != 0) {
                item->DeleteRecording();
                return;
            }
            const QString caption = tr("TEXT_POPUP_RECFILE_FILEDIALOG_TITEL");
            const QString folder = PlayerHelpers::getPath(PlayerHelpers::RecordingPath);
            const QString filter = tr("TEXT_NAVI_RECORD") + QStringLiteral(" (*.mp3 *.wav)");
            // A chooser set in m_chooseFiles takes precedence over the bar's dialog.
            QStringList chosen = m_chooseFiles ? m_chooseFiles(nullptr, caption, folder, filter)
                                               : bar()->chooseFiles(caption, folder, filter);
            // Names that are not existing files are dropped, so a cancelled dialog and a useless
            // choice both end in the empty list tested next.
            chosen.erase(std::remove_if(chosen.begin(), chosen.end(),
                             [](const QString &name) { return !isFile(name); }),
                chosen.end());
            // The engine is tested along with the item, since it too may have gone while the
            // dialog was open.
            if (chosen.isEmpty() || !guard || !m_channelPlayer)
                return;
            item->SetPlaylist(chosen);
            dropLists();
            // Read back from the item and not taken from the choice, so the control plays the list
            // the item now gives.
            m_playlist = std::make_unique<QStringList>(item->GetPlaylist());
            m_playIndex = 0;
            if (m_playlist->isEmpty())
                return;
            m_channelPlayer->PlayLocalFile(m_playlist->first());
            bar()->showItemPanel(m_sendungId, m_playTyp);
        }
    }
    // The tail of every play of an item.
    enableBackForward();
    setStatus(Playing);
    setButtonState(PauseButton, 0);
    // A cloud item is the service's: its rows are not the local broadcast of the same id.
    if (guard && !item->m_isCloud && item->status == cSendung::Recorded &&
        item->schon_gehoert == 0) {
        // The mark is written once: a later play finds 1 and saves nothing. A recording still
        // running is not marked, as its status differs.
        item->schon_gehoert = 1;
        item->Save(false);
    }
}

void PlayerControl::playPodcastEntry()
{
    cPodcast *podcast = Database::instance()->GetPodcast(m_podcastId);
    if (!podcast)
        return;
    setLabel(NameLabel, PlayerHelpers::unicodeToString(podcast->titel));
    if (m_titles && m_playIndex >= 0 && m_playIndex < m_titles->size()) {
        m_title = m_titles->at(m_playIndex);
        setLabel(StatusLabel, m_title);
    }
    const int count = m_playlist ? int(m_playlist->size()) : 0;
    // This catches an index playPodcast() took over unchecked, as well as an empty list. It comes
    // before the episode is marked as heard.
    if (m_playIndex < 0 || m_playIndex >= count) {
        bar()->showFailure(
            tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE"), tr("TEXT_POPUP_PODCAST_PLAY_FAIL_TEXT"));
        return;
    }
    podcast->SetSchonGehoert(m_playIndex);
    bar()->refreshLists();
    const QString entry = m_playlist->at(m_playIndex);
    // A downloaded episode is played from disk; an entry that is no existing file is taken as an
    // address.
    if (isFile(entry))
        m_channelPlayer->PlayLocalFile(entry);
    else
        m_channelPlayer->PlayUrl(entry);
    bar()->showItemPanel(m_podcastId, m_playTyp);
    enableBackForward();
    setButtonState(PauseButton, 0);
    Database::instance()->AddPodcastUsage(m_podcastId);
    setStatus(Playing);
}

void PlayerControl::OnStopButton()
{
    if (m_channelPlayer)
        m_channelPlayer->stop_playing();
    endTimeshift();
    setStatus(Stopped);
}

// --- state --------------------------------------------------------------------------------------

void PlayerControl::setStatus(int status)
{
    // Sources that can be sought in get a live time bar and return here. The others fall through:
    // the bar is disabled, except for Paused, which keeps its look and just stops passing moves
    // on.
    if (status == Playing &&
        (m_playTyp == Broadcast || m_playTyp == LocalFile || m_playTyp == PodcastEpisode)) {
        bar()->setTimebarEnabled(true);
        bar()->setTimebarSeeking(true);
        m_status = Playing;
        return;
    }
    if (status != Paused)
        bar()->setTimebarEnabled(false);
    disconnectTimebar();
    if (status == Stopped) {
        bar()->resetTimebar();
        deselect(PauseButton);
    }
    m_status = status;
}

void PlayerControl::setPlayTyp(playtyp type)
{
    // Tells init() that a source has been chosen, so a late start-up layout does not overwrite it.
    m_playTypChosen = true;
    m_playTyp = type;
    PlayerBar *shown = bar();
    if (type == Broadcast || type == LocalFile || type == PodcastEpisode) {
        shown->setLabelVisible(BitrateLabel, false);
        shown->setLabelVisible(TotalLabel, true);
        shown->setButtonVisible(RecordButton, false);
        shown->setButtonVisible(BackButton, true);
        shown->setButtonVisible(ForwardButton, true);
    } else if (type == Live || type == StreamAddress) {
        shown->setLabelVisible(BitrateLabel, true);
        shown->setLabelVisible(TotalLabel, false);
        shown->setButtonVisible(RecordButton, true);
        shown->setButtonVisible(BackButton, false);
        shown->setButtonVisible(ForwardButton, false);
    }
}

// --- buttons ------------------------------------------------------------------------------------

void PlayerControl::on_btn_pressed()
{
    // The button is known by a property of the sending object. A direct call has no sender, and a
    // sender without the property is ignored.
    const QVariant id = sender() ? sender()->property("buttonId") : QVariant();
    if (id.isValid())
        pressButton(id.toInt());
}

void PlayerControl::pressButton(int id)
{
    switch (id) {
    case PlayButton:
        // A paused file or address goes on where it stood; without this branch the restart below
        // would play it from the beginning.
        if (m_playTyp != Live && m_status == Paused) {
            if (m_channelPlayer)
                m_channelPlayer->resume_playing();
            setStatus(Playing);
            deselect(PauseButton);
            break;
        }
        // The stop button leaves the index just past the end, so playing after a stop begins with
        // the first entry.
        if (m_playlist && m_playIndex >= m_playlist->size())
            m_playIndex = 0;
        // Pressing play on a live station under time-shift gives up the delayed playback and goes
        // back to what the station sends now.
        endTimeshift();
        restart();
        if (!bar()->playAfterSplash())
            OnPlayButton();
        break;
    case StopButton:
        // Moved past the last entry before the engine stops: the end report (2) that may follow
        // then finds no next entry and does not play on. With three entries the index becomes 3.
        if (m_playlist)
            m_playIndex = int(m_playlist->size());
        if (m_channelPlayer)
            m_channelPlayer->stop_playing();
        endTimeshift();
        setStatus(Stopped);
        removeAnim(StatusLabel);
        break;
    case RecordButton: {
        const bool playing = m_status == Playing || m_status == TimeshiftPlaying;
        // One button starts and stops. The recording found may run on the time-shift engine, so it
        // is stopped through its own stream and not through the current engine.
        if (cStreamPlayer *recording = userRecording()) {
            recording->StopRecording();
        } else if (playing && m_channelPlayer && m_playTyp == Live && m_channelId != 0) {
            auto *item = new cSendung();
            item->channel_id = m_channelId;
            item->datum = PlayerHelpers::getStringTime(QDateTime::currentDateTime());
            m_channelPlayer->StartRecordingWithDB(item);
        } else if (playing && m_channelPlayer && m_playTyp == StreamAddress && m_playlist &&
            !m_playlist->isEmpty()) {
            // A stream address belongs to no station: the recording takes the address's own
            // name (its title, else the address).
            auto *item = new cSendung();
            item->channel_id = 0;
            const QString title = m_titles && !m_titles->isEmpty() ? m_titles->first() : QString();
            item->sendung_name = title.trimmed().isEmpty() ? m_playlist->first() : title;
            item->datum = PlayerHelpers::getStringTime(QDateTime::currentDateTime());
            m_channelPlayer->StartRecordingWithDB(item);
        }
        // The button flipped itself on the click; it shows what really happens.
        showRecordingState();
        break;
    }
    case MuteButton:
        if (m_speaker)
            m_speaker->m_equilizer.m_mute = !m_speaker->m_equilizer.m_mute.load();
        break;
    case LogoButton: {
        // The address comes from the skin, so only web schemes are passed on to the desktop. A
        // skin without this entry gives an empty address, which is not valid, and nothing opens.
        const QUrl url(bar()->skinParam(QStringLiteral("MAIN-LogoHompage")));
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            m_openUrl(url);
        break;
    }
    case HelpButton: {
        // Only the page the installation ships, as a local file.
        const QString page = AppConfig::shippedFilePath(QStringLiteral("vl3_help/home.htm"));
        if (!page.isEmpty() && isFile(page))
            m_openUrl(QUrl::fromLocalFile(page));
        break;
    }
    case MinimizeButton:
        bar()->minimizeWindow();
        setButtonState(MinimizeButton, 0);
        break;
    case BrowseScreenButton:
        bar()->toggleBrowseScreen();
        break;
    case CloseButton:
        Log::instance()->writeToFile(QStringLiteral("user terminated"), false);
        bar()->closeWindow();
        break;
    case PauseButton:
        onPause();
        showRecordingState();
        break;
    case BackButton:
        // After a stop in a list of three the index is 3, so Back plays the last entry (2), and
        // Forward below does nothing.
        if (m_playlist && m_playlist->size() >= 2 && m_playIndex >= 1) {
            --m_playIndex;
            restart();
            OnPlayButton();
        }
        break;
    case ForwardButton:
        if (m_playlist && m_playlist->size() >= 2 && m_playIndex < m_playlist->size() - 1) {
            ++m_playIndex;
            restart();
            OnPlayButton();
        }
        break;
    default:
        bar()->skinButton(id);
        break;
    }
}

// --- pause and time-shift -----------------------------------------------------------------------

void PlayerControl::onPause()
{
    // Files and addresses are paused in the engine itself; just a live station needs a file to
    // hold what it sends meanwhile.
    if (m_playTyp != Live) {
        if (m_status == Paused) {
            if (m_channelPlayer)
                m_channelPlayer->resume_playing();
            setStatus(Playing);
        } else {
            if (m_channelPlayer)
                m_channelPlayer->pause_playing();
            disconnectTimebar();
            m_status = Paused;
        }
        return;
    }
    // For a live station the first pause starts the time-shift, and the next press plays its file.
    // Further presses pause and resume that playback, while the station's own engine goes on
    // writing.
    switch (m_status) {
    case TimeshiftPaused:
        resumeTimeshift();
        break;
    case TimeshiftPlaying:
        if (m_channelPlayer)
            m_channelPlayer->pause_playing();
        disableTimebar();
        m_status = TimeshiftPaused;
        keepOnlySelection(PauseButton);
        break;
    case Paused:
        playTimeshiftFile();
        deselect(PauseButton);
        break;
    default:
        startTimeshift();
        break;
    }
}

void PlayerControl::playTimeshiftFile()
{
    // From the moment of the pause on, while the paused station goes on growing the file.
    disableTimebar();
    m_status = TimeshiftPlaying;
    // The current engine is the one startTimeshift() made after it moved the station's engine
    // aside. The file is opened as a local stream because it is still growing.
    if (m_channelPlayer)
        m_channelPlayer->PlayLocalStream(m_timeshiftFile);
}

void PlayerControl::resumeTimeshift()
{
    if (m_channelPlayer)
        m_channelPlayer->resume_playing();
    disableTimebar();
    m_status = TimeshiftPlaying;
    deselect(PauseButton);
}

void PlayerControl::startTimeshift()
{
    disconnectTimebar();
    m_status = Paused;
    // A time-shift may be left over from an earlier pause. Its writer goes first, while its engine
    // can still be reached; the engine itself follows from the event loop.
    if (m_timeshiftPlayer) {
        dropTimeshiftWriter();
        QPointer<cChannelPlayer> older = m_timeshiftPlayer;
        QTimer::singleShot(0, older.data(), [older] {
            if (older)
                older->slotDelete();
        });
        m_timeshiftPlayer = nullptr;
    }
    if (m_timeshiftFile.size() >= 2 && QFile::exists(m_timeshiftFile))
        QFile::remove(m_timeshiftFile);

    // The engine changes its role, not its reference: makeEngine() below overwrites
    // m_channelPlayer without a release, and the reference now belongs to m_timeshiftPlayer.
    m_timeshiftPlayer = m_channelPlayer;
    // The station's engine goes on silently, and the speaker becomes free for the engine that will
    // play the file.
    detachSpeaker(m_timeshiftPlayer);

    const QString folder = timeshiftFolder();
    QString path;
    // A name in use is removed but not reused: if playfile_0.mp3 exists, it is deleted and
    // playfile_1.mp3 is tried next. The new writer thus does not share a name with a file just
    // unlinked.
    for (int n = 0;; ++n) {
        path = folder + QStringLiteral("playfile_%1.mp3").arg(n);
        if (!QFile::exists(path))
            break;
        QFile::remove(path);
    }
    m_timeshiftFile = path;
    auto *writer = new MAC_FileWrite(QFile::encodeName(path).constData(), 1, 0, 0, false);
    // An AAC station is kept as ADTS under this name: the reader goes by content.
    writer->SetKeepFileName(true);
    writer->SetSizeBound(m_timeshiftMaxBytes, m_timeshiftKeepFree);
    // The message takes its own copy of the path, because m_timeshiftFile may already be cleared
    // or changed when the queued call runs.
    connect(
        writer, &MAC_FileWrite::SizeBoundReached, this,
        [path] {
            Log::instance()->writeToFile(
                QStringLiteral("time-shift file reached its size bound, kept as it is: ") + path);
        },
        Qt::QueuedConnection);
    cStreamPlayer *stream = m_timeshiftPlayer ? m_timeshiftPlayer->streamPlayer() : nullptr;
    if (stream && stream->m_recording) {
        // A recording of this station runs on the engine and keeps its own writer to its end:
        // the time-shift file is written beside it.
        stream->SetOutputDevice(writer);
        m_timeshiftWriter = writer;
    } else if (stream) {
        // The file becomes the engine's own recording here, and m_timeshiftWriter stays null. By
        // that userRecording() knows that this is no recording of the user's.
        m_timeshiftPlayer->StartRecording(writer);
    } else {
        delete writer; // nothing plays that could be written
    }

    // Comes last, because it replaces m_channelPlayer, which the steps above still needed. The new
    // engine stays idle until playTimeshiftFile() gives it the file.
    makeEngine();
    keepOnlySelection(PauseButton);
}

// --- recordings ---------------------------------------------------------------------------------

void PlayerControl::stopRecording(int broadcastId)
{
    if (broadcastId == 0)
        return;
    cChannelPlayer *engine = Database::instance()->GetChannelPlayer(broadcastId);
    if (!engine)
        return;
    // The current engine plays on, and a paused one goes on filling the time-shift file.
    if (engine == m_channelPlayer || engine == m_timeshiftPlayer) {
        if (cStreamPlayer *stream = engine->streamPlayer())
            stream->StopRecording();
        showRecordingState();
    } else {
        // An engine that is neither current nor paused serves nothing but its recording, so it is
        // stopped as a whole.
        engine->stop_playing();
    }
}

int PlayerControl::askQuestion(const QString &title, const QString &text, int yesValue,
    const QString &yes, int noValue, const QString &no)
{
    return bar()->askQuestion(title, text, yesValue, yes, noValue, no);
}

void PlayerControl::quickNotice(const QString &title, const QString &text)
{
    bar()->showQuickNotice(title, text);
}

bool PlayerControl::checkContinueRecording()
{
    cStreamPlayer *stream = userRecording();
    // Without a recording of the user's the change goes ahead unasked; a time-shift file does not
    // count as one.
    if (!stream)
        return true;
    // A recording that goes on under a pause runs on the time-shift engine: the change ends the
    // time-shift, whose release leaves that engine recording on its recording's own reference,
    // so keeping it needs nothing more.
    const bool paused = !m_channelPlayer || m_channelPlayer->streamPlayer() != stream;
    // No lock is held across the question: its event loop may run anything, a replaced or
    // destroyed engine included, so the current engine is read again afterwards. The answer
    // "stop" is about the engine that was asked about, wherever it went meanwhile.
    const QPointer<cChannelPlayer> askedAbout =
        paused ? m_timeshiftPlayer.data() : m_channelPlayer.data();
    // The value 1 keeps the recording and 0 stops it, so a question that goes away unanswered ends
    // it. The source change goes ahead either way.
    const int answer =
        askQuestion(tr("TEXT_POPUP_STATIONCHANGE_TITEL"), tr("TEXT_POPUP_STATIONCHANGE_TEXT_KORAL"),
            1, tr("TEXT_POPUP_RECON"), 0, tr("TEXT_POPUP_RECSTOP"));
    if (answer != 0) {
        quickNotice(tr("TEXT_POPUP_STATIONCHANGE_OK_TITEL"),
            tr("TEXT_POPUP_STATIONCHANGE_OK_RECON_TEXT_KORAL"));
        // The recording's own reference keeps the engine writing in the background.
        if (!paused) {
            if (cChannelPlayer *previous = replaceChannelPlayer())
                previous->Release();
        }
    } else {
        quickNotice(tr("TEXT_POPUP_STATIONCHANGE_OK_TITEL"),
            tr("TEXT_POPUP_STATIONCHANGE_OK_RECSTOP_TEXT"));
        // The engine asked about may have been deleted during the question; then there is nothing
        // left to stop.
        if (cStreamPlayer *recording = askedAbout ? askedAbout->streamPlayer() : nullptr)
            recording->StopRecording();
    }
    deselect(RecordButton);
    return true;
}

// --- engine reports -----------------------------------------------------------------------------

QString PlayerControl::errorText(int status) const
{
    // Status 3 selects the play texts, and other codes the source texts; OnStatus() calls this for
    // 3 and 4. Kinds without a case of their own get the station's wording.
    const bool play = status == 3;
    switch (m_playTyp) {
    case Broadcast:
    case LocalFile:
        return play ? tr("TEXT_STATUS_ERROR_PLAY_LOCALFILE")
                    : tr("TEXT_STATUS_ERROR_SOURCE_LOCALFILE");
    case PodcastEpisode:
        return play ? tr("TEXT_STATUS_ERROR_PLAY_PODCAST") : tr("TEXT_STATUS_ERROR_SOURCE_PODCAST");
    default:
        return play ? tr("TEXT_STATUS_ERROR_PLAY_STATION") : tr("TEXT_STATUS_ERROR_SOURCE_STATION");
    }
}

void PlayerControl::advancePlaylist(bool alsoStop)
{
    // The caller has to make sure that a next entry exists: from index 1 in a list of four, entry
    // 2 is played.
    ++m_playIndex;
    if (m_channelPlayer)
        m_channelPlayer->stop_playing();
    endTimeshift();
    // Needed before OnPlayButton(), which starts a new entry only when the status is neither
    // playing nor paused.
    setStatus(Stopped);
    if (cChannelPlayer *previous = replaceChannelPlayer()) {
        previous->setSelfDestruct(true);
        if (alsoStop)
            previous->stop_playing();
        previous->Release();
    }
    OnPlayButton();
}

void PlayerControl::OnStatus(int status)
{
    // Replaced engines stay connected, so the sender decides. A direct call has no sender and
    // counts as a report about the current engine.
    auto *from = qobject_cast<cChannelPlayer *>(sender());
    if (from && from != m_channelPlayer) {
        if (status == 8)
            showRecordingState();
        return;
    }
    switch (status) {
    case 0:
        setLabel(StatusLabel, tr("TEXT_STATUS_START"));
        setAnim(StatusLabel);
        select(PlayButton);
        deselect(StopButton);
        break;
    case 1:
        m_bufferTimer.stop();
        OnTitleChanged(m_title);
        // Only Stopped turns into Playing: a start reported during a time-shift or a pause must
        // not overwrite that state.
        if (m_status == Stopped)
            setStatus(Playing);
        break;
    case 2: {
        qCDebug(lcPlayback) << "AUDIO_STOP....";
        // An end report that finds the lock taken is dropped and not waited for, so one end cannot
        // move the list on twice while it is being handled.
        if (!m_endMutex.tryLock())
            break;
        if (m_playTyp == Broadcast) {
            // A recording still running may have begun another part since the play started. The
            // list is read again, so that playback goes on into it and does not end at the last
            // part known before.
            cSendung *item = Database::instance()->GetSendung(m_sendungId, false);
            if (item && item->status == cSendung::RecordingNow)
                m_playlist = std::make_unique<QStringList>(item->GetPlaylist());
        }
        if (m_playlist && !m_playlist->isEmpty() && m_playIndex < m_playlist->size() - 1) {
            advancePlaylist(true);
        } else {
            deselect(PlayButton);
            removeAnim(StatusLabel);
            // A time-shift file played to its end is of no further use.
            endTimeshift();
            setStatus(Stopped);
        }
        m_endMutex.unlock();
        qCDebug(lcPlayback) << "AUDIO_STOP....processed";
        break;
    }
    case 3:
    case 4:
        qCDebug(lcPlayback) << "AUDIO_STOP_ERROR";
        // An episode that cannot be played is skipped for the next one. On the last episode, and
        // for other sources, the error is shown and the playlist stays where it is.
        if (m_playTyp == PodcastEpisode && m_playlist && !m_playlist->isEmpty() &&
            m_playIndex < m_playlist->size() - 1) {
            advancePlaylist(false);
            break;
        }
        m_bufferTimer.stop();
        setLabel(StatusLabel, errorText(status));
        deselect(PlayButton);
        removeAnim(StatusLabel);
        break;
    case 5:
        setLabel(StatusLabel, tr("TEXT_STATUS_BUFFER"));
        // Polls the fill level from now on; status 1, an error, a new engine or a progress of -1
        // ends the polling.
        m_bufferTimer.start(kBufferTimerMs);
        setAnim(StatusLabel);
        break;
    case 6:
    case 11:
        // A connection being made has no rate yet; the one it replaces is gone.
        OnBitrateChanged(0);
        setLabel(StatusLabel, tr("TEXT_STATUS_CONNECT"));
        setAnim(StatusLabel);
        break;
    case 7:
    case 8:
        // The time-shift writer reports 7 too, while its engine is still the current one.
        showRecordingState();
        break;
    default:
        break;
    }
}

void PlayerControl::OnTimeChanged(int akt_time, int)
{
    m_pendingTime = akt_time;
}

void PlayerControl::OnTimeChangedQueued(int akt_time, int max_time)
{
    // If 5 and 6 have both been noted before the queued calls run, the call for 5 is skipped and
    // the one for 6 draws. The value -1 means that none is waiting, so direct calls get through.
    if (m_pendingTime >= 0 && m_pendingTime != akt_time)
        return; // a newer time is on its way
    setLabel(ElapsedLabel, timeText(akt_time));
    setLabel(TotalLabel, timeText(max_time));
    m_pendingTime = -1;
}

void PlayerControl::OnBitrateChanged(int bitrate)
{
    setLabel(BitrateLabel, QString::number(bitrate) + QLatin1Char(' ') + tr("TEXT_KBIT"));
}

void PlayerControl::OnTitleChanged(QString title)
{
    // With a title list the entry's own title stays, and what the engine reports is ignored.
    if (!m_titles)
        m_title = title;
    setLabel(StatusLabel, m_title);
    removeAnim(StatusLabel);
}

float PlayerControl::gainForVolume(int volume)
{
    // Two straight lines meet at kDefaultVolume: 0 gives silence, half the default 0.5, the
    // default itself 1.0 and 100 gives 2.0. Values outside the range are cut, so 120 acts like
    // 100. The default has to be above 0, as it is a divisor.
    const int v = std::clamp(volume, 0, 100);
    if (v <= kDefaultVolume)
        return float(v) / float(kDefaultVolume);
    return 1.0f + float(v - kDefaultVolume) / float(100 - kDefaultVolume);
}

void PlayerControl::OnVolumeChanged(int volume)
{
    // Saved as it came, without the clamp, and also when no speaker is there to take the gain.
    Database::instance()->SetDBSettings(
        QStringLiteral("lastVolume"), QString::number(volume), true);
    if (m_speaker)
        m_speaker->m_equilizer.m_gain = gainForVolume(volume);
}

void PlayerControl::OnTimebarChange(int new_time)
{
    if (m_channelPlayer)
        m_channelPlayer->SeekTo(new_time);
}

void PlayerControl::OnBufferTimer()
{
    cStreamPlayer *stream = m_channelPlayer ? m_channelPlayer->streamPlayer() : nullptr;
    const int progress = stream ? stream->getBufferProgress() : -1;
    // Both a missing stream and an engine that reports -1 end the polling. A progress of 0 shows
    // the text without a percentage, while 40 adds ": 40%".
    if (progress == -1) {
        m_bufferTimer.stop();
        return;
    }
    QString text = tr("TEXT_STATUS_BUFFER");
    if (progress > 0)
        text += QStringLiteral(": ") + QString::number(progress) + QLatin1Char('%');
    // Once the timer has been stopped, another status may stand in the label and must not be
    // overwritten.
    if (m_bufferTimer.isActive())
        setLabel(StatusLabel, text);
}
