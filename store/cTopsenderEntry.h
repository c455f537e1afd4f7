#pragma once

#include <QtGlobal>

// One place of the service's station chart: the channel and the figure it is ranked by.
// A plain value record; whoever holds the list owns it. Used on the parsing thread only.
struct cTopsenderEntry {
    // The figure the chart ranks by, highest first (stored as `time`).
    quint64 value = 0;
    // The channel id.
    quint32 id = 0;
};
