#include "playback/ServiceReports.h"

#include <QtDebug>

#include <atomic>

namespace
{

std::atomic<ServiceReports *> g_reports {nullptr};

ServiceReports *senderOrNote(const char *what)
{
    ServiceReports *reports = g_reports.load(std::memory_order_acquire);
    if (!reports)
        qDebug() << "service report dropped, no sender installed:" << what;
    return reports;
}

} // namespace

ServiceReports::~ServiceReports() = default;

void ServiceReports::recordingPlanned(int sendungId, int vorschauId)
{
    qDebug() << "service report dropped, not sent by this sender: recording planned" << sendungId
             << vorschauId;
}

void ServiceReports::install(ServiceReports *reports)
{
    g_reports.store(reports, std::memory_order_release);
}

ServiceReports *ServiceReports::installed()
{
    return g_reports.load(std::memory_order_acquire);
}

void ServiceReports::sendFavoriteChanged(int channelId, int added)
{
    if (ServiceReports *reports = senderOrNote("favourite"))
        reports->favoriteChanged(channelId, added);
}

void ServiceReports::sendStationRated(int channelId, int rating)
{
    if (ServiceReports *reports = senderOrNote("station vote"))
        reports->stationRated(channelId, rating);
}

void ServiceReports::sendStationPlayed(int channelId)
{
    if (ServiceReports *reports = senderOrNote("station played"))
        reports->stationPlayed(channelId);
}

void ServiceReports::sendPodcastRated(int podcastId, int rating)
{
    if (ServiceReports *reports = senderOrNote("podcast rating"))
        reports->podcastRated(podcastId, rating);
}

void ServiceReports::sendRecordingPlanned(int sendungId, int vorschauId)
{
    if (ServiceReports *reports = senderOrNote("recording planned"))
        reports->recordingPlanned(sendungId, vorschauId);
}
