#pragma once

#include "playback/ServiceReports.h"

// The reports of the station and podcast records as requests to the service: favourites, votes
// and podcast ratings as single messages from the caller's thread, a station played and a guide
// broadcast planned for recording on a report thread of their own (cInternetThread).
//
// Thread: called on the GUI thread (the records' thread), which runs an event loop.
class ServiceReportSender : public ServiceReports
{
public:
    void favoriteChanged(int channelId, int added) override;
    void stationRated(int channelId, int rating) override;
    void stationPlayed(int channelId) override;
    void podcastRated(int podcastId, int rating) override;
    void recordingPlanned(int sendungId, int vorschauId) override;
};
