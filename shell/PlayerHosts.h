#pragma once

#include "dialogs/CloudNoticesPopups.h"
#include "shell/PlayerRowMenuHost.h"
#include "shell/PlayerShellLink.h"
#include "widgets/PodcastQuestionsPopups.h"
#include "widgets/RecordingNoticesPopups.h"

class Player;
class SingleInstance;

// The hosts through which the widget kit, the row menus and the recording, podcast and cloud
// sides reach the main window: installed together while the object lives, uninstalled in reverse
// order when it goes. The program makes one before its window starts; the window tests make the
// same one, so they drive the window the user gets.
//
// Thread: GUI thread only.
class PlayerHosts
{
public:
    PlayerHosts();
    ~PlayerHosts();
    PlayerHosts(const PlayerHosts &) = delete;
    PlayerHosts &operator=(const PlayerHosts &) = delete;

    // The program's widget style (the plain one under the skin's own drawing).
    static void useProgramStyle();

    // A later start's message reaches `player`: its command, or with none, the window comes to
    // the front.
    static void takeLaterStarts(SingleInstance *single, Player *player);

private:
    PlayerShellLink m_link;
    RecordingNoticesPopups m_recordingNotices;
    PodcastQuestionsPopups m_podcastQuestions;
    CloudNoticesPopups m_cloudNotices;
    PlayerRowMenuHost m_rowMenuHost;
};
