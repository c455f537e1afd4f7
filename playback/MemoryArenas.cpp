/*
 * Caps glibc's allocator arenas and counts them; with another C library it reports failure.
 */
#include "playback/MemoryArenas.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace MemoryArenas
{

bool limit()
{
#ifdef __GLIBC__
    return mallopt(M_ARENA_MAX, kLimit) == 1;
#else
    return false;
#endif
}

int count()
{
#ifdef __GLIBC__
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return -1;
    const bool written = malloc_info(0, out) == 0;
    // Closing the stream makes the text pointer and size final, so both are read after it.
    std::fclose(out);
    const QByteArray report(text, qsizetype(size));
    std::free(text);
    return written ? int(report.count("<heap nr=")) : -1;
#else
    return -1;
#endif
}

} // namespace MemoryArenas
