/*
 * Frees the ratings, which are held by pointer; the catalogue rows are values and go with their
 * lists.
 */
#include "StationUpdateContext.h"

#include "store/cRating.h"

StationUpdateContext::~StationUpdateContext()
{
    qDeleteAll(ratings);
}
