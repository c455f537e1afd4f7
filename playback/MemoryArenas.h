#pragma once

// The allocator's arenas. glibc gives threads that allocate at the same time arenas of their own
// (up to eight per core). The engine's threads, which a dropped stream starts anew, then leave a
// few KiB of scattered free space behind in those arenas at each reconnect: a long recording of
// an unsteady station grows by that much every time. With one arena the memory stays flat.
namespace MemoryArenas
{
constexpr int kLimit = 1;

// Limits the arenas to kLimit; call it first thing in main(), before any thread starts. Whether
// the allocator took the limit.
bool limit();

// How many arenas the allocator has made so far; -1 when it cannot tell.
int count();
} // namespace MemoryArenas
