/*
 * Creates the shared announcer on first call and never deletes it.
 */
#include "store/PlannedItems.h"

PlannedItems *PlannedItems::instance()
{
    static PlannedItems *announcer = new PlannedItems;
    return announcer;
}
