// Preloaded into programs run under valgrind only. The SIMD library that FFmpeg's JPEG XL decoder
// brings along measures its timer with RDTSCP while it loads; valgrind refuses that instruction
// on machines whose processor does not announce it, and the program dies before main(). This
// stands in for that one measurement; nothing of ours uses the library.
#include <cstdint>

namespace hwy
{
namespace platform
{

uint64_t TimerResolution()
{
    return 1;
}

} // namespace platform
} // namespace hwy
