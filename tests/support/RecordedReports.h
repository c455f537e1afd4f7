#pragma once

// Header-only, since it derives from a class of the main library, which the support library does
// not link.

#include "playback/ServiceReports.h"

#include <QStringList>

namespace velmora::test
{

// Keeps the reports the records send instead of sending them, one line each ("favourite <id>
// <added>", "vote <id> <rating>", "played <id>", "podcast <id> <rating>", "planned <sendung id>
// <vorschau id>"). Install it with
// ServiceReports::install; used on the GUI thread only.
class RecordedReports : public ServiceReports
{
public:
    QStringList reports;

    void favoriteChanged(int channelId, int added) override
    {
        reports << QStringLiteral("favourite %1 %2").arg(channelId).arg(added);
    }
    void stationRated(int channelId, int rating) override
    {
        reports << QStringLiteral("vote %1 %2").arg(channelId).arg(rating);
    }
    void stationPlayed(int channelId) override
    {
        reports << QStringLiteral("played %1").arg(channelId);
    }
    void podcastRated(int podcastId, int rating) override
    {
        reports << QStringLiteral("podcast %1 %2").arg(podcastId).arg(rating);
    }
    void recordingPlanned(int sendungId, int vorschauId) override
    {
        reports << QStringLiteral("planned %1 %2").arg(sendungId).arg(vorschauId);
    }
};

} // namespace velmora::test
