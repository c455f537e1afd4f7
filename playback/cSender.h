#pragma once

#include <QString>

// A broadcaster of the station catalogue (a row of rdb_stations).
//
// Thread: a plain record; whoever holds it uses it on one thread at a time.
class cSender
{
public:
    int id = 0;
    QString name;
    QString homepage;
    // The logo's path under the logo base address; empty when the broadcaster has none.
    QString logo60;
    int typ_id = 0; // define_stationtyp
    int land_id = 0; // define_land

    // Fills the record from its row; a missing row leaves it unchanged.
    void Load(int id);
};
