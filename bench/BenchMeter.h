#pragma once

#include <QElapsedTimer>

// The clocks and memory figures the benchmarks print. Plain functions of the calling process;
// safe from any thread.
class BenchMeter
{
public:
    // Seconds since the timer was started.
    static double seconds(const QElapsedTimer &timer);
    // CPU seconds of the whole process, all its threads included.
    static double cpuSeconds();
    // The peak resident size of the process since it started or since the last resetPeakMemory,
    // in KiB; -1 when the kernel does not tell.
    static qint64 peakMemoryKb();
    static void resetPeakMemory();
};
