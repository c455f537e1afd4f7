/*
 * Passes each report on as one request and keeps nothing itself: votes and favourites go through a
 * fresh cInternet, plays and planned recordings through cInternetThread::send, with a kind and the
 * ids. For a favourite, any non-zero `added` counts as true.
 */
#include "ServiceReportSender.h"

#include "service/cInternet.h"
#include "service/cInternetThread.h"

// The single messages free themselves after their end.

void ServiceReportSender::favoriteChanged(int channelId, int added)
{
    (new cInternet)->SendFavoriteEntry(channelId, added != 0);
}

void ServiceReportSender::stationRated(int channelId, int rating)
{
    (new cInternet)->SendBewertung(channelId, rating);
}

void ServiceReportSender::stationPlayed(int channelId)
{
    cInternetThread::send(cInternetThread::RecentStation, channelId);
}

void ServiceReportSender::podcastRated(int podcastId, int rating)
{
    (new cInternet)->SendBewertungPodcasts(podcastId, rating);
}

void ServiceReportSender::recordingPlanned(int sendungId, int vorschauId)
{
    cInternetThread::send(cInternetThread::RecordingEntry, sendungId, vorschauId);
}
