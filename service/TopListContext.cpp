#include "TopListContext.h"

#include "cTopsenderEntry.h"

TopListContext::~TopListContext()
{
    qDeleteAll(entries);
}
