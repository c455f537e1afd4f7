#pragma once

#include <QList>

class cStream;

// The stream records of one channel, loaded together and owned together. The channel and every
// engine that plays it hold a share of the same set, so a channel that builds its streams anew
// (an own station whose address was edited) leaves the records an engine still plays from alive
// until that engine lets go of them.
//
// Thread: never changes once built; any thread may read it and hold a share.
class StreamSet
{
public:
    // Takes ownership of `streams`.
    explicit StreamSet(const QList<cStream *> &streams);
    ~StreamSet();
    StreamSet(const StreamSet &) = delete;
    StreamSet &operator=(const StreamSet &) = delete;

    const QList<cStream *> &streams() const { return m_streams; }

private:
    const QList<cStream *> m_streams;
};
