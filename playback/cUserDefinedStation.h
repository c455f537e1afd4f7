#pragma once

#include "playback/cChannel.h"

// An own station that the user entered: a row of rdb_user_stations with one stream address.
// It is always a favourite and never reported to the service. Its id is the row id (0 until it
// is loaded or first saved); everywhere else it is seen as that id + 1000000.
//
// Thread: as cChannel.
class cUserDefinedStation : public cChannel
{
public:
    // The display name is cChannel::name; the station adds these.
    QString homepage;
    QString stream_url;
    int format_id = 0;
    int genre_id = 0;

    QString GetGenreString() override;
    // The one address, with all other stream fields 0; built from stream_url on the first call
    // after loading or after renewStreams().
    QList<cStream *> GetStreams() override;
    // False when the row does not exist or the query failed.
    bool Load(int rowId) override;
    bool isInFavorites() override;
    void AddToRecentSenderList() override;
    QString GetSenderName() override;
    QString GetTypString() override;
    QString GetLogo() override;
    QString GetLogo(const QString &genre) override;
    QString GetHomepage() override;
    int GetMainGenre() override;
    int GetChannelType() override;

    // Updates the row, or inserts one (id 0) and takes its row id. Whether the statement
    // succeeded.
    bool Save();
    // Deletes the row and the station's entry in the recently played list; the object stays
    // with its owner. Whether the row was deleted.
    bool DeleteStation();
};
