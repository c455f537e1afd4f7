// The splash control, the station-data refresh before play, the recording-state queries and
// the notices of the main window.

#include "shell/Player.h"

#include "browse/models/FilterManager.h"
#include "browse/views/PlayerExtraScreen.h"
#include "playback/PlayerControl.h"
#include "playback/cChannel.h"
#include "recording/cFileInCloud.h"
#include "recording/cSendung.h"
#include "service/ShellFlags.h"
#include "service/cInternet.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

namespace
{
// cSendung::Status values.
constexpr int kPlanned = 1;
constexpr int kRecorded = 2;
constexpr int kRecordingNow = 3;
// cSendung::Periodical: a wish list.
constexpr int kWishList = 3;
// The navigation entry of the subscribed podcasts.
constexpr int kNavPodcasts = 6;
constexpr int kNavSubscribedPodcasts = 9;
} // namespace

// Builds the splash anew. Deleting the old one also drops its connections, the one to the play
// button included, so whoever wants playback after the splash has to connect again. The flag is
// set to true because nothing is on screen yet; doPlayAfterSplash and showSplashCloudDownload set
// it to false just before they show the splash.
void Player::initSplash()
{
    delete splash;
    splash = new Splash;
    connect(splash, &Splash::splash_closed, this, &Player::splash_closed);
    connect(this, &Player::setSplashTimer, splash, &Splash::onSetSplashTimer);
    ShellFlags::splashClosed.store(true);
    splash->init();
}

// Shows the splash and lets its closing press the play button. The splash is created on first use
// and then kept for later calls.
void Player::doPlayAfterSplash()
{
    if (!splash)
        initSplash();
    PlayerControl *control = PlayerControl::instance();
    // The splash outlives a single use, so an earlier call may have left this connection behind.
    // Without the disconnect a second call would add another one, and one closing would run
    // OnPlayButton twice.
    disconnect(splash, &Splash::splash_closed, control, &PlayerControl::OnPlayButton);
    connect(splash, &Splash::splash_closed, control, &PlayerControl::OnPlayButton);
    ShellFlags::splashClosed.store(false);
    splash->showMe();
}

// Shows the splash for a cloud download when a file is given, or for the start of a recording when
// it is null. While a splash is already up the call does nothing, so the running one keeps its
// content and its connections.
void Player::showSplashCloudDownload(cFileInCloud *file)
{
    if (!ShellFlags::splashClosed.load())
        return;
    if (!splash)
        initSplash();
    // doPlayAfterSplash may have tied the closing of this same splash to the play button. Here
    // closing must not start playback, so that tie is cut before the splash is shown.
    disconnect(
        splash, &Splash::splash_closed, PlayerControl::instance(), &PlayerControl::OnPlayButton);
    splash->init();
    ShellFlags::splashClosed.store(false);
    if (file) {
        connect(file, &cFileInCloud::downloadProgress, splash, &Splash::onDownloadProgress);
        splash->showMe();
        // Puts the splash into its progress display at once, before the file has sent its first
        // downloadProgress.
        splash->onDownloadProgress(QString());
    } else {
        splash->showMe();
        splash->SplashStartRecording();
    }
}

// Counts in the database on each call and keeps nothing; recordingForKeepAwake is the cached form
// of the same question.
bool Player::isRecording()
{
    return Database::instance()->CountSendungenWithStatus({kRecordingNow}) > 0;
}

bool Player::recordingForKeepAwake()
{
    // A recording's status changes where its engine registers or leaves, and where the store
    // announces changed recordings; in between the last answer holds.
    const QList<int> engines = Database::instance()->ChannelPlayerIds();
    // The exchange stands first so that the flag is cleared even when the engine list has changed
    // as well. It is also cleared before the query: a change announced while the query runs sets
    // it again and leads to a fresh answer next time. With engines {4} known and {4} reported, the
    // stored answer is reused; when 4 leaves, the database is asked again.
    if (m_recordingStale.exchange(false) || engines != m_recordingEngines) {
        m_recordingEngines = engines;
        m_recordingKnown = isRecording();
        ++m_keepAwakeQueries;
    }
    return m_recordingKnown;
}

// True for a wish list rule alone, even when no single broadcast is planned yet; the planned
// broadcasts are looked up only if there is no such rule.
bool Player::hasProgrammDefined()
{
    return Database::instance()->HasRepeatRuleOfKind(kWishList) ||
        Database::instance()->HasSendungWithStatus(kPlanned);
}

// A broadcast still being recorded counts as well as a finished one.
bool Player::hasRecordings()
{
    return Database::instance()->CountSendungenWithStatus({kRecordingNow, kRecorded}) > 0;
}

void Player::resetAktiveAufnahmen()
{
    // Each one an earlier run left behind goes on while its broadcast lasts, or is stored with
    // what its files hold: never with the length it was planned for.
    cSendung::SettleLeftBehindRecordings();
    // Settling may have changed states behind the cached answer, so the next recordingForKeepAwake
    // has to query again.
    m_recordingStale = true;
}

void Player::OnPodcastInserted()
{
    Log::instance()->writeToFile(QStringLiteral("extern call: podcast subscribed"));
    QWidget *parent =
        PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->popupParent() : this;
    new PlayerPopup(
        tr("TEXT_POPUP_PODOWN_OK_TITEL"), tr("TEXT_POPUP_PODOWN_OK_TEXT"), PopupNotice, parent, 3);
    // Before the browse screen has its tree only the list is refreshed.
    selectNavItem(kNavPodcasts, kNavSubscribedPodcasts);
    FilterManager::instance()->updateModel(FilterManager::MyPodcastsGroup);
}

void Player::OnPodcastFailed()
{
    Log::instance()->writeToFile(QStringLiteral("extern call: podcast feed failed"));
    QWidget *parent =
        PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->popupParent() : this;
    new PlayerPopup(tr("TEXT_POPUP_PODCAST_ABO_FAIL_TITEL"), tr("TEXT_POPUP_PODCAST_ABO_FAIL_TEXT"),
        PopupNotice, parent, 3);
}

// Logs each unreadable password, but tells the user only when the password is needed, and once:
// nothing here resets m_toldPasswordUnreadable.
void Player::OnPasswordUnreadable(const QString &key, bool locked)
{
    Database *db = Database::instance();
    // The cloud password matters when cloud use is switched on. Any other key is treated as the
    // proxy password, which needs both the proxy and its authentication switched on.
    const bool inUse = key == Database::CloudPasswordKey
        ? db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"))
        : db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy")) &&
            db->GetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth"));
    Log::instance()->writeToFile(QStringLiteral("password of ") + key +
        (locked ? QStringLiteral(" not read: the key ring is locked")
                : QStringLiteral(" not read: the key ring does not answer")));
    if (!inUse || m_toldPasswordUnreadable)
        return;
    m_toldPasswordUnreadable = true;
    QWidget *parent =
        PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->popupParent() : this;
    new PlayerPopup(tr("TEXT_POPUP_KEYRING_READ_FAIL_TITEL"),
        tr("TEXT_POPUP_KEYRING_READ_FAIL_TEXT"), PopupNotice, parent, 0);
}

// Fetches the data of a station before it is played. The work ends in UpdateChannelOnPlayReady,
// which closes the wait popup and starts playback.
void Player::UpdateChannelOnPlay(int channelId)
{
    auto *popup = new PlayerPopup(QStringLiteral("Achtung"),
        QStringLiteral("Keine Channel-Daten gefunden, hole aktuelle Daten..."), PopupWait, this, 3);
    popup->setProperty("channelId", channelId);
    popup->addAnimSymbol(195);
    // The popup may be destroyed during the waiting below; the guarded pointer then hands the
    // request null instead of a dangling address.
    QPointer<PlayerPopup> guard(popup);
    MySleep(50);
    // One request at a time: the next starts after pendingRequest has been cleared, as
    // UpdateChannelOnPlayReady does for the request it handles.
    while (pendingRequest)
        MySleep(100);
    auto *request = new cInternet(this);
    pendingRequest = request;
    request->attachedPopup = guard;
    // The station id travels on the request, since the answer slot ignores the signal's own
    // argument.
    request->setProperty("channelId", channelId);
    connect(request, &cInternet::RequestComplete, this, &Player::UpdateChannelOnPlayReady);
    request->UpdateChannel(channelId);
}

void Player::UpdateChannelOnPlayReady(int)
{
    // The request is found through sender(), so this slot works only when called by a signal; a
    // direct call returns here.
    auto *request = qobject_cast<cInternet *>(sender());
    if (!request)
        return;
    const int channelId = request->property("channelId").toInt();
    // The wait popup is freed here: it never closes by itself.
    if (PlayerPopup *popup = request->attachedPopup) {
        popup->closePopup();
        popup->deleteLater();
    }
    request->deleteLater();
    // Cleared only if it still names this request, so that a newer one is not forgotten.
    if (pendingRequest == request)
        pendingRequest = nullptr;
    // Ids from OwnStationOffset upwards end here, after the clean-up, without starting playback.
    if (channelId >= cChannel::OwnStationOffset)
        return;
    // The station is read after the update. If it is missing or still has no streams, nothing is
    // played.
    cChannel *channel = Database::instance()->GetChannel(channelId);
    if (channel && !channel->GetStreams().isEmpty())
        PlayerControl::instance()->playChannel(channelId);
}

// The flag is cleared when sound returns. The sequence lost, lost, back, lost therefore shows two
// notices, not three.
void Player::onSoundServerChanged(bool available)
{
    if (available) {
        m_soundNoticeShown = false;
        return;
    }
    // Playback goes on silently; the user hears why once per loss.
    if (m_soundNoticeShown)
        return;
    m_soundNoticeShown = true;
    QWidget *parent =
        PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->popupParent() : this;
    new PlayerPopup(
        tr("TEXT_POPUP_NO_SOUND_TITEL"), tr("TEXT_POPUP_NO_SOUND_TEXT"), PopupNotice, parent, 3);
}
