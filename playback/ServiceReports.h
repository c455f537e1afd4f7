#pragma once

// The fire-and-forget reports that the station and podcast records send to the service: a
// favourite added or removed, a vote, a station played, a podcast rated, a guide broadcast
// planned for recording. The request layer installs the sender that turns them into requests;
// until one is installed a report is written to the debug output and dropped.
//
// Thread: the reports are made on the caller's thread (the GUI thread); the installed sender
// decides where its requests run. install() belongs to start-up and tests, before reports flow.
class ServiceReports
{
public:
    virtual ~ServiceReports();

    // A station was added to (1) or removed from (0) the favourites.
    virtual void favoriteChanged(int channelId, int added) = 0;
    // The user voted on a station.
    virtual void stationRated(int channelId, int rating) = 0;
    // A station of the catalogue was played; sent in the background.
    virtual void stationPlayed(int channelId) = 0;
    // The user rated a podcast.
    virtual void podcastRated(int podcastId, int rating) = 0;
    // A programme-guide broadcast was planned for recording; sent in the background. A sender
    // that does not send it drops it with a debug line.
    virtual void recordingPlanned(int sendungId, int vorschauId);

    // The installed sender (not owned), or null.
    static void install(ServiceReports *reports);
    static ServiceReports *installed();

    // Forward to the installed sender, or drop with a debug line.
    static void sendFavoriteChanged(int channelId, int added);
    static void sendStationRated(int channelId, int rating);
    static void sendStationPlayed(int channelId);
    static void sendPodcastRated(int podcastId, int rating);
    static void sendRecordingPlanned(int sendungId, int vorschauId);
};
