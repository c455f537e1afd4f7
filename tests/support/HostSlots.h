#pragma once

// Header-only: it reaches the program's libraries, which the support library does not link.
//
// Every install slot of the program's hosts and ports back to its plain default. A test that
// replaced slots calls resetHostSlots() when it is done (cleanupTestCase(), or cleanup() when
// every test function installs its own): the ports of the model (notices, questions, power,
// reports, the player bar, the recording engines) and the hosts of the widget kit, the row menus
// and the browse area. The tests of the model's folders, which link velmora_model alone, call
// resetModelSlots(), its model half (the other half is never compiled into them).

#include "playback/PlayerBar.h"
#include "playback/RunInfoUpload.h"
#include "playback/ServiceReports.h"
#include "recording/CloudNotices.h"
#include "recording/PodcastQuestions.h"
#include "recording/PowerControl.h"
#include "recording/RecordingNotices.h"
#include "recording/cSendung.h"

#include "browse/models/BrowseScreenHooks.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/BrowseRequests.h"
#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/ResultListHost.h"
#include "dialogs/RecordingListSource.h"
#include "dialogs/RowMenuHost.h"
#include "widgets/ShellLink.h"

namespace velmora::test
{

inline void resetModelSlots()
{
    cSendung::setEngineFactory(nullptr);
    PlayerBar::install(nullptr);
    RunInfoUpload::install(nullptr);
    ServiceReports::install(nullptr);
    PowerControl::install(nullptr);
    CloudNotices::install(nullptr);
    PodcastQuestions::install(nullptr);
    RecordingNotices::install(nullptr);
}

inline void resetHostSlots()
{
    RecordingListSource::install(nullptr);
    ResultListHost::install(nullptr);
    DetailPageHost::install(nullptr);
    DetailDialogs::install(nullptr);
    BrowseRequests::install(nullptr);
    BrowseDialogs::install(nullptr);
    BrowseScreenHooks::install(nullptr);
    RowMenuHost::install(nullptr);
    ShellLink::install(nullptr);
    resetModelSlots();
}

} // namespace velmora::test
