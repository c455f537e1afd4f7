/*
 * Forwards each report, on the caller's thread, to the sender in place at that moment, the
 * service's own when none is installed.
 */
#include "playback/ServiceReports.h"

#include "service/ServiceReportSender.h"

#include <atomic>

namespace
{

std::atomic<ServiceReports *> g_reports {nullptr};

} // namespace

// Leaves g_reports untouched, so an installed sender must be taken out with install(nullptr)
// before it is deleted.
ServiceReports::~ServiceReports() = default;

void ServiceReports::install(ServiceReports *reports)
{
    // Release pairs with the acquire in installed(): a thread that reads the new pointer also sees
    // the sender's construction completed.
    g_reports.store(reports, std::memory_order_release);
}

ServiceReports *ServiceReports::installed()
{
    static ServiceReportSender service;
    ServiceReports *reports = g_reports.load(std::memory_order_acquire);
    return reports ? reports : &service;
}

void ServiceReports::sendFavoriteChanged(int channelId, int added)
{
    installed()->favoriteChanged(channelId, added);
}

void ServiceReports::sendStationRated(int channelId, int rating)
{
    installed()->stationRated(channelId, rating);
}

void ServiceReports::sendStationPlayed(int channelId)
{
    installed()->stationPlayed(channelId);
}

void ServiceReports::sendPodcastRated(int podcastId, int rating)
{
    installed()->podcastRated(podcastId, rating);
}

void ServiceReports::sendRecordingPlanned(int sendungId, int vorschauId)
{
    installed()->recordingPlanned(sendungId, vorschauId);
}
