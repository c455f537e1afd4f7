#pragma once

#include "browse/views/PlayerExtraScreen.h"
#include "dialogs/CloudNoticesPopups.h"
#include "shell/PlayerRowMenuHost.h"
#include "shell/PlayerShellLink.h"
#include "widgets/PodcastQuestionsPopups.h"
#include "widgets/RecordingNoticesPopups.h"

#include <QPointer>

class Player;
class PlayerBarBinder;
class SingleInstance;

// The one place the program's hosts and ports are installed: the player bar's binder to the
// window, the hosts through which the widget kit, the row menus and the recording, podcast and
// cloud sides reach the main window, and the browse screen's three ports (its hooks, detail-page
// host and result-list host) for as long as the screen lives. Installed together while the object
// lives, uninstalled in reverse order when it goes. The application object (PlayerApplication)
// makes one for its window before the window starts; the window tests and benchmarks make the
// same one, so they drive the window the user gets.
//
// Thread: GUI thread only.
class PlayerHosts : private PlayerExtraScreen::PortInstaller
{
public:
    // What is installed: everything (the program), or the window's bar alone (window tests that
    // keep the plain notices or put recorders of their own in the other slots).
    enum class Parts { All, WindowBar };

    explicit PlayerHosts(Player *window, Parts parts = Parts::All);
    ~PlayerHosts();
    PlayerHosts(const PlayerHosts &) = delete;
    PlayerHosts &operator=(const PlayerHosts &) = delete;

    // The program's widget style (the plain one under the skin's own drawing).
    static void useProgramStyle();

    // A later start's message reaches `player`: its command, or with none, the window comes to
    // the front.
    static void takeLaterStarts(SingleInstance *single, Player *player);

private:
    void screenMade(PlayerExtraScreen *screen) override;
    void screenGoing(PlayerExtraScreen *screen) override;

    Parts m_parts;
    // Owned by the window, as long as it lives.
    QPointer<PlayerBarBinder> m_bar;
    PlayerShellLink m_link;
    RecordingNoticesPopups m_recordingNotices;
    PodcastQuestionsPopups m_podcastQuestions;
    CloudNoticesPopups m_cloudNotices;
    PlayerRowMenuHost m_rowMenuHost;
};
