// The small entry points: version, sheet, navigation entries, button actions, animation frames.
// Every entry point runs on the GUI thread and keeps nothing between calls.

#include "Edition.h"
#include "InstallationSettings.h"

#include "skin_interface/SkinInterface.h"

#include <QDesktopServices>
#include <QUrl>

namespace
{

// The lists the three navigation entries open (FilterManager groups).
enum NaviGroup {
    SkinDependFavoriteChannelGroup = 4,
    SkinDependMyBroadcastGroup = 9,
    SkinDependSearchPodcastsGroup = 20,
};

// Menus of the browse screen that get an entry of this edition.
enum NaviMenu { StationsMenu = 0, PodcastsMenu = 6, BroadcastsMenu = 18 };

// Broadcast states the edition's broadcast list shows: guide entries, planned recordings and
// recordings running now.
enum BroadcastStatus { GuideEntry = 0, PlannedRecording = 1, RunningRecording = 3 };

QString inChannels()
{
    return QStringLiteral(" in (") + Edition::channelList() + QLatin1Char(')');
}

// The station list's model adds its own WHERE clause after this select, so it must end with a
// blank; the partner station's main channel 206 sorts first.
QString stationSelect()
{
    return QStringLiteral(
               "select rdb_channels.id as id, rdb_stations.name as stat_name, case when "
               "rdb_channels.name = 'Live' then ('') else rdb_channels.name end  as ch_name,case "
               "when rdb_channels.id = 206 then 1 else case when rdb_channels.id = 7169 then 7 "
               "else case when rdb_channels.id = 6721 then 6 else 5 end end end as seq from "
               "rdb_channels join rdb_stations on rdb_stations.id = rdb_channels.station_id AND "
               "rdb_channels.id") +
        inChannels() + QLatin1Char(' ');
}

// Left open: the broadcast list's model appends its conditions and closes the inner select.
QString broadcastSelect()
{
    return QStringLiteral("select id from (select id,datum,id as die_gruppe from pdb_sendungen "
                          "where status in ( %1, %2, %3 ) AND channel_id")
               .arg(GuideEntry)
               .arg(PlannedRecording)
               .arg(RunningRecording) +
        inChannels();
}

QString podcastSelect()
{
    return QStringLiteral("select id from pdb_podcasts where channel_id") + inChannels();
}

skinDependNavi *newNavi(int group, const QString &sql)
{
    auto *navi = new skinDependNavi;
    navi->title = QStringLiteral("radio orvik");
    navi->position = 0; // first under its menu
    navi->group = group;
    navi->sql = sql;
    return navi;
}

} // namespace

VELMORA_SKIN_EXPORT skin_version getVersionInfo()
{
    return {Edition::version(), Edition::moduleId(), Edition::displayName()};
}

VELMORA_SKIN_EXPORT QImage *getResourceImage()
{
    // A sheet that cannot be read gives a null image; the program reports that itself.
    return new QImage(QStringLiteral(":/skin"));
}

VELMORA_SKIN_EXPORT int getAnimFrameCount(int resourceId)
{
    switch (resourceId) {
    case 195: // the waiting animation of popups and the status line
        return 8;
    case 243:
        return 5;
    default:
        return 1;
    }
}

VELMORA_SKIN_EXPORT void onSkinButton(int buttonId)
{
    QString address;
    if (buttonId == Edition::PartnerSiteButton)
        address = InstallationSettings::partnerSite();
    else if (buttonId == Edition::ServiceSiteButton)
        address = InstallationSettings::serviceSite();
    // Only web addresses reach the desktop's browser; anything else in the ini opens nothing.
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

VELMORA_SKIN_EXPORT skinDependNavi *getSkinDependNavi(int menuId)
{
    switch (menuId) {
    case StationsMenu:
        return newNavi(SkinDependFavoriteChannelGroup, stationSelect());
    case BroadcastsMenu:
        return newNavi(SkinDependMyBroadcastGroup, broadcastSelect());
    case PodcastsMenu:
        return newNavi(SkinDependSearchPodcastsGroup, podcastSelect());
    default:
        return nullptr;
    }
}

VELMORA_SKIN_EXPORT int hasSkinDependProgrammRequest()
{
    return 1;
}
