/*
 * Deletes the chart entries, since the list holds only pointers to them.
 */
#include "TopListContext.h"

#include "store/cTopsenderEntry.h"

TopListContext::~TopListContext()
{
    qDeleteAll(entries);
}
