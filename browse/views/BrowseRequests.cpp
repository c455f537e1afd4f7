/*
 * Translates a request kind into the matching operation of the cInternet object the caller passes
 * in. The object that does this can be replaced through install(), and current() falls back to a
 * built-in one.
 */
#include "browse/views/BrowseRequests.h"

#include "service/cInternet.h"

namespace
{
BrowseRequests *g_installed = nullptr;
} // namespace

BrowseRequests *BrowseRequests::current()
{
    static BrowseRequests program;
    return g_installed ? g_installed : &program;
}

void BrowseRequests::install(BrowseRequests *requests)
{
    g_installed = requests;
}

void BrowseRequests::start(cInternet *request, Request kind, bool automatic)
{
    // Only the two cloud kinds use `automatic`; the podcast kinds ignore it. A value outside the
    // enum starts nothing.
    switch (kind) {
    case PodcastCatalogue:
        request->UpdatePodcasts();
        break;
    case PodcastEpisodes:
        request->UpdatePodcastFolgen();
        break;
    case PodcastRatings:
        request->UpdatePodcastrating();
        break;
    case CloudFinished:
        request->UpdateCloudRecordings(automatic);
        break;
    case CloudPlanned:
        request->UpdateScheduledCloudRecordings(automatic);
        break;
    }
}
