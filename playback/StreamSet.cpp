#include "playback/StreamSet.h"

#include "playback/cStream.h"

StreamSet::StreamSet(const QList<cStream *> &streams)
    : m_streams(streams)
{
}

StreamSet::~StreamSet()
{
    qDeleteAll(m_streams);
}
