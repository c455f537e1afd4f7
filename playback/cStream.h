#pragma once

#include <QString>

// One stream address of a channel (a row of rdb_streams). An own station's single address has
// id 0 and only its url set.
//
// Thread: a plain record. Once its channel's stream list is built it does not change, so the
// channel player's engine thread may read it.
class cStream
{
public:
    // As stored, possibly with blanks around it.
    QString url;
    // Catalogue streams are played only in format 3.
    int format_id = 0;
    int id = 0;
    int channel_id = 0;
    // Higher is better.
    int quality = 0;

    // Sets id, then the other fields from the row; a missing row leaves them zero and empty.
    void Load(int id);
};
