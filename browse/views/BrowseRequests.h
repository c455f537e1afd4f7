#pragma once

class cInternet;

// Starts the service requests of the browse area on request objects the browse screen made and
// connected. The program's implementation calls the request's own operation; tests install one
// that only records, and then emit the request's signals themselves.
//
// Thread: GUI thread only.
class BrowseRequests
{
public:
    enum Request {
        PodcastCatalogue, // UpdatePodcasts
        PodcastEpisodes, // UpdatePodcastFolgen
        PodcastRatings, // UpdatePodcastrating
        CloudFinished, // UpdateCloudRecordings
        CloudPlanned, // UpdateScheduledCloudRecordings
    };

    virtual ~BrowseRequests() = default;

    // The installed implementation, or the program's; never null.
    static BrowseRequests *current();
    // Installs `requests` (the caller keeps ownership); null restores the program's.
    static void install(BrowseRequests *requests);

    // `automatic` marks a cloud-list refresh the program asked for itself.
    virtual void start(cInternet *request, Request kind, bool automatic = false);
};
