#include "StationUpdateContext.h"

#include "store/cRating.h"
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
