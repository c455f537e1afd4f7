#include "StationUpdateContext.h"

#include "playback/cChannel.h"
#include "playback/cSender.h"
#include "playback/cStream.h"
#include "store/cRating.h"

StationUpdateContext::~StationUpdateContext()
{
    qDeleteAll(stations);
    qDeleteAll(channels);
    qDeleteAll(streams);
    qDeleteAll(ratings);
}
