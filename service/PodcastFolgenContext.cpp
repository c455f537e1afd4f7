#include "PodcastFolgenContext.h"

#include "recording/cPodcastFolge.h"

PodcastFolgenContext::~PodcastFolgenContext()
{
    qDeleteAll(folgen);
}
