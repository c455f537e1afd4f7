/*
 * Defines the destructor; the episode rows are values freed with their list.
 */
#include "PodcastFolgenContext.h"

PodcastFolgenContext::~PodcastFolgenContext() = default;
