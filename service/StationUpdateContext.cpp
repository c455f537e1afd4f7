#include "StationUpdateContext.h"

#include "cRating.h"
#include "playback/cChannel.h"
#include "playback/cSender.h"
#include "playback/cStream.h"

StationUpdateContext::~StationUpdateContext()
{
    qDeleteAll(stations);
    qDeleteAll(channels);
    qDeleteAll(streams);
    qDeleteAll(ratings);
}
