#pragma once

#include "store/GuideItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// One cloud recording as the cloud writer stores it (a row of pdb_cloud_recordings with its
// options, group and file rows): the guide's columns, the status the service gives (one of the
// cloud states of cSendung::Status) and what the service keeps of the recording.
// A plain value: copied, kept and dropped on any thread.
struct CloudRecordingRow : GuideColumns {
    // The service's id of the recording; a row without one (0) is not stored.
    int id = 0;
    // Pre- and post-roll in seconds; both 0 means no options row.
    int preSeconds = 0;
    int postSeconds = 0;
    // The rest of the options row, as the record's options hold them.
    int runterfahren = 0;
    int aufnahme_format = 0;
    int format_setting = 0;
    int schneiden = 0;
    // The service's group (series or repeat) of the recording, 0 for none.
    int groupId = 0;
    // The recording's file names in their order; an empty list keeps the stored one.
    QStringList files;

    // The state groups of the cloud's status values: planned (waiting or recording) and
    // finished (with or without files).
    static QList<int> plannedStates() { return {5, 4, 16, 15}; }
    static QList<int> readyStates() { return {6, 7, 8, 9, 10, 11, 12, 13, 14}; }
};

Q_DECLARE_TYPEINFO(CloudRecordingRow, Q_RELOCATABLE_TYPE);
