/*
 * Converts timers and the process CPU clock to seconds, and reads or resets the peak memory
 * through /proc/self.
 */
#include "BenchMeter.h"

#include <QFile>

#include <ctime>

double BenchMeter::seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double BenchMeter::cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

qint64 BenchMeter::peakMemoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmHWM:   20480 kB": dropping the 6 characters of the key and trimming
    // leaves "20480 kB", whose first word is the answer.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Linux keeps the peak resident size per process; writing 5 to clear_refs starts it afresh.
void BenchMeter::resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
