#include "SendungUpdateContext.h"

#include "recording/cSendung.h"

SendungUpdateContext::~SendungUpdateContext()
{
    qDeleteAll(sendungen);
}
