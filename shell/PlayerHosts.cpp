/*
 * Fills the program's global host slots with objects that lead to one window, and empties them
 * again in reverse order. The slots hold plain pointers to members of this object, to the window's
 * binder or to the browse screen's parts, so each has to be cleared before its target dies. The
 * browse screen can come and go in between, which screenMade() and screenGoing() follow.
 */
#include "shell/PlayerHosts.h"

#include "browse/views/DetailPageHost.h"
#include "browse/views/ResultListHost.h"
#include "core/SingleInstance.h"
#include "shell/Player.h"
#include "shell/PlayerBarBinder.h"
#include "widgets/ProxyStyle.h"

#include <QApplication>

PlayerHosts::PlayerHosts(Player *window, Parts parts)
    : m_parts(parts)
{
    // The player bar's state and questions reach this window's main view and popups.
    m_bar = new PlayerBarBinder(window);
    PlayerBar::install(m_bar);
    // The browse screen's own ports, in every case: they are the screen's answers, not notices.
    PlayerExtraScreen::setPortInstaller(this);
    // A screen made before the installer was registered has had no screenMade() call from it, so
    // it is caught up here.
    if (PlayerExtraScreen::exists())
        screenMade(PlayerExtraScreen::instance());
    // The remaining five slots stay as they are, and the destructor leaves them alone too.
    if (m_parts == Parts::WindowBar)
        return;
    ShellLink::install(&m_link);
    RecordingNotices::install(&m_recordingNotices);
    PodcastQuestions::install(&m_podcastQuestions);
    CloudNotices::install(&m_cloudNotices);
    RowMenuHost::install(&m_rowMenuHost);
}

PlayerHosts::~PlayerHosts()
{
    if (m_parts == Parts::All) {
        RowMenuHost::install(nullptr);
        CloudNotices::install(nullptr);
        PodcastQuestions::install(nullptr);
        RecordingNotices::install(nullptr);
        ShellLink::install(nullptr);
    }
    // A screen that outlives the hosts takes its ports back itself as it goes.
    if (PlayerExtraScreen::portInstaller() == this)
        PlayerExtraScreen::setPortInstaller(nullptr);
    // The window may have gone first and taken the binder along, and another bar may have been
    // installed since; in both cases the slot is left as it is.
    if (m_bar && PlayerBar::installed() == m_bar.data())
        PlayerBar::install(nullptr);
}

void PlayerHosts::screenMade(PlayerExtraScreen *screen)
{
    BrowseScreenHooks::install(screen);
    DetailPageHost::install(screen->detailPageHost());
    ResultListHost::install(screen->resultListHost());
}

// Each slot is cleared only if it still holds this screen's part: if a second screen was made
// before the first goes, the second one's ports stay.
void PlayerHosts::screenGoing(PlayerExtraScreen *screen)
{
    if (ResultListHost::current() == screen->resultListHost())
        ResultListHost::install(nullptr);
    if (DetailPageHost::current() == screen->detailPageHost())
        DetailPageHost::install(nullptr);
    if (BrowseScreenHooks::current() == screen)
        BrowseScreenHooks::install(nullptr);
}

void PlayerHosts::takeLaterStarts(SingleInstance *single, Player *player)
{
    // Qt drops the connection when either side is destroyed. A second call with the same pair
    // would deliver each message twice.
    QObject::connect(single, &SingleInstance::messageReceived, player, &Player::OnLaterStart);
}

void PlayerHosts::useProgramStyle()
{
    QApplication::setStyle(new ProxyStyle(QStringLiteral("windows")));
}
