/*
 * Holds the virtual destructor through which derived contexts are deleted.
 */
#include "RequestContext.h"

RequestContext::~RequestContext() = default;
