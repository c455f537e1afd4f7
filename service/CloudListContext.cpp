/*
 * Deletes the recordings a cloud request still holds when its context goes.
 */
#include "service/CloudListContext.h"

#include "recording/cSendung.h"

CloudListContext::~CloudListContext()
{
    qDeleteAll(sendungen);
}
