/*
 * Ends a guide request's context; its own members are values that release themselves.
 */
#include "SendungUpdateContext.h"

SendungUpdateContext::~SendungUpdateContext() = default;
