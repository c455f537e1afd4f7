#pragma once

#include <QtGlobal>

// The service's rating totals of one channel or podcast.
// A plain value record; whoever holds the list owns it. Used on the parsing thread only.
struct cRating {
    quint32 id = 0;
    // Stored as `ratingsum`.
    quint32 sum = 0;
    // Stored as `ratingcount`.
    quint32 ct = 0;
};
