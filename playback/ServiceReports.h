#pragma once

// The fire-and-forget reports that the station and podcast records send to the service: a
// favourite added or removed, a vote, a station played, a podcast rated, a guide broadcast
// planned for recording. By default they go to the service as requests (ServiceReportSender);
// tests install a sender of their own in its place.
//
// Thread: the reports are made on the caller's thread (the GUI thread); the installed sender
// decides where its requests run. install() belongs to tests, before reports flow.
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
    // A programme-guide broadcast was planned for recording; sent in the background.
    virtual void recordingPlanned(int sendungId, int vorschauId) = 0;

    // Puts a sender (not owned) in place of the service's; null puts the service's back.
    static void install(ServiceReports *reports);
    // The sender in place; never null.
    static ServiceReports *installed();

    // Forward to the sender in place.
    static void sendFavoriteChanged(int channelId, int added);
    static void sendStationRated(int channelId, int rating);
    static void sendStationPlayed(int channelId);
    static void sendPodcastRated(int podcastId, int rating);
    static void sendRecordingPlanned(int sendungId, int vorschauId);
};
