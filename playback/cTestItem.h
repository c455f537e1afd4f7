#pragma once

#include <QString>

// One result of a stream test: the stream, its address, and what its stream player knew about
// it (format text, bit rate as bandwidth, average bit rate, channels, sample rate). Built by the
// stream scanner and, in the live-stream check mode, by every channel player.
struct cTestItem {
    int stream_id = 0;
    QString url;
    QString format;
    int bandwidth = 0;
    int abr = 0;
    int nc = 0;
    int sr = 0;
};
