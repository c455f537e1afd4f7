/*
 * Lists the processes in /proc, follows parent ids down from a root, and turns two snapshots of
 * that tree into figures and a printed report. take() and webEngineProcesses() share one walk,
 * while difference() and print() work only on collected data. Processes may end while they are
 * being read: a stat file that cannot be opened reads as empty, and its process is left out.
 */
#include "ProcessTree.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The fields of /proc/<pid>/stat after the name: "pid (comm) state ppid ..."; the name may hold
// blanks and brackets, the last ")" ends it. Field 0 here is the state.
QList<QByteArray> statFields(const QByteArray &line)
{
    // For "42 (a) b) S 7 1" the last bracket is the one before " S"; skipping it and the blank
    // gives "S", "7", "1", so field 1 is the parent id.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0)
        return {};
    return line.mid(end + 2).split(' ');
}

struct Process {
    pid_t pid = 0;
    pid_t parent = 0;
    QByteArray commandLine;
};

QList<Process> allProcesses()
{
    QList<Process> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        // Entries such as "self" or "sys" are no numbers and are passed over.
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields =
            statFields(readAll(QStringLiteral("/proc/%1/stat").arg(pid)));
        if (fields.size() < 2)
            continue;
        out.append({pid_t(pid), pid_t(fields.at(1).toInt()),
            readAll(QStringLiteral("/proc/%1/cmdline").arg(pid))});
    }
    return out;
}

bool isWebEngine(const Process &process)
{
    // The whole command line is searched, arguments included, not just the program name.
    return process.commandLine.contains("QtWebEngineProcess");
}

// "web-engine renderer" and so on, from the helper's --type= argument.
QString label(const Process &process, pid_t root, const QString &rootName)
{
    if (process.pid == root)
        return rootName;
    if (!isWebEngine(process)) {
        // Arguments in cmdline are separated by NUL bytes, the first being the program.
        // "/usr/bin/foo" becomes "foo"; without a slash lastIndexOf gives -1, so the name is kept
        // whole.
        const QByteArray program = process.commandLine.split('\0').value(0);
        return QString::fromLocal8Bit(program.mid(program.lastIndexOf('/') + 1));
    }
    for (const QByteArray &argument : process.commandLine.split('\0'))
        if (argument.startsWith("--type="))
            return QStringLiteral("web-engine ") + QString::fromLatin1(argument.mid(7));
    return QStringLiteral("web-engine");
}

// The processes below `root` at any depth that count (web-engine helpers, or all), and `root`.
QList<Process> tree(pid_t root, bool all)
{
    const QList<Process> processes = allProcesses();
    QList<Process> out;
    // Doubles as the work queue: it grows while the loop below walks it by index, which stays
    // valid when the list reallocates.
    QList<pid_t> parents {root};
    for (const Process &p : processes)
        if (p.pid == root)
            out.append(p);
    // Breadth first: a helper's children are helpers too (the zygote forks the renderers).
    for (qsizetype i = 0; i < parents.size(); ++i) {
        for (const Process &p : processes) {
            // The root was added above, so it must not come in a second time.
            if (p.parent != parents.at(i) || p.pid == root)
                continue;
            // A child left out here is not queued as a parent either, so nothing below it is
            // reached through it.
            if (!all && !isWebEngine(p))
                continue;
            out.append(p);
            parents.append(p.pid);
        }
    }
    return out;
}

const double kTicks = double(sysconf(_SC_CLK_TCK));

} // namespace

ProcessTree::Snapshot ProcessTree::take(pid_t root, bool all, const QString &rootName)
{
    Snapshot snapshot;
    for (const Process &p : tree(root, all)) {
        // Read again rather than kept from the walk, so a process that has ended since then is
        // dropped here.
        const QList<QByteArray> fields =
            statFields(readAll(QStringLiteral("/proc/%1/stat").arg(p.pid)));
        // utime and stime are the 14th and 15th fields of the line, 11 and 12 after the name.
        if (fields.size() < 13)
            continue;
        const QString name = label(p, root, rootName);
        snapshot.cpu.insert(p.pid, (fields.at(11).toDouble() + fields.at(12).toDouble()) / kTicks);
        snapshot.label.insert(p.pid, name);
        const QString tasks = QStringLiteral("/proc/%1/task").arg(p.pid);
        const QStringList tids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &tid : tids) {
            const QByteArray status =
                readAll(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
            Thread thread;
            thread.process = name;
            thread.name = QString::fromLocal8Bit(
                readAll(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm")).trimmed());
            // The match is on the start of the line, which keeps out
            // "nonvoluntary_ctxt_switches:". The key is 24 characters long, colon included.
            for (const QByteArray &line : status.split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    thread.wakeUps = line.mid(24).trimmed().toLongLong();
            snapshot.threads.insert(pid_t(tid.toInt()), thread);
        }
    }
    return snapshot;
}

int ProcessTree::webEngineProcesses(pid_t root)
{
    int count = 0;
    // The walk also returns the root itself, which is not a helper and is not counted.
    for (const Process &p : tree(root, false))
        if (p.pid != root)
            ++count;
    return count;
}

ProcessTree::Figures ProcessTree::difference(
    const Snapshot &before, const Snapshot &after, pid_t root)
{
    Figures figures;
    figures.rootName = after.label.value(root);
    for (auto it = after.cpu.cbegin(); it != after.cpu.cend(); ++it) {
        const double cpu = it.value() - before.cpu.value(it.key(), 0.0);
        figures.cpu += cpu;
        if (it.key() == root)
            figures.ownCpu += cpu;
        // Processes with the same label are added up: two renderers using 1.5 s and 0.5 s appear
        // as one "web-engine renderer" with 2.0 s.
        figures.byProcess[after.label.value(it.key())] += cpu;
        ++figures.processes;
    }
    for (auto it = after.threads.cbegin(); it != after.threads.cend(); ++it) {
        const auto was = before.threads.constFind(it.key());
        const qint64 wakeUps =
            it.value().wakeUps - (was == before.threads.cend() ? 0 : was.value().wakeUps);
        figures.wakeUps += wakeUps;
        // Threads carry their process's label rather than its id, so the root's own are recognised
        // by name. The root name should therefore differ from the labels of other processes.
        if (it.value().process == after.label.value(root))
            figures.ownWakeUps += wakeUps;
        figures.byThread[it.value().process + QStringLiteral(": ") + it.value().name] += wakeUps;
    }
    return figures;
}

// `wall` is the measured span in seconds and must be above zero, as every figure is divided by it.
// CPU is scaled to a minute: 3 s used in a span of 120 s prints as 1.50.
void ProcessTree::print(const char *title, const Figures &figures, double wall, int top)
{
    std::printf("%s: cpu %.2f s per minute of audio (own %.2f), wake-ups %.1f per second "
                "(own %.1f), %d processes\n",
        title, figures.cpu * 60.0 / wall, figures.ownCpu * 60.0 / wall, figures.wakeUps / wall,
        figures.ownWakeUps / wall, figures.processes);
    // A hash has no order, so the entries are copied into pairs with the value first. Sorting with
    // greater then puts the largest on top and settles ties by name.
    QList<QPair<double, QString>> processes;
    for (auto it = figures.byProcess.cbegin(); it != figures.byProcess.cend(); ++it)
        processes.append({it.value(), it.key()});
    std::sort(processes.begin(), processes.end(), std::greater<>());
    for (const auto &p : std::as_const(processes))
        std::printf("  cpu %-40s %.3f s per minute\n", qPrintable(p.second), p.first * 60.0 / wall);
    // The player's threads, each name that woke at all, then the busiest of the whole tree.
    QList<QPair<qint64, QString>> own;
    QList<QPair<qint64, QString>> threads;
    for (auto it = figures.byThread.cbegin(); it != figures.byThread.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        threads.append({it.value(), it.key()});
        // Keys have the form "process: thread", so the prefix picks out the root's threads.
        if (it.key().startsWith(figures.rootName + QStringLiteral(": ")))
            own.append({it.value(), it.key()});
    }
    std::sort(own.begin(), own.end(), std::greater<>());
    std::sort(threads.begin(), threads.end(), std::greater<>());
    std::printf("  wake-ups per second by thread of %s:\n", qPrintable(figures.rootName));
    for (const auto &t : std::as_const(own))
        std::printf("    %-44s %.1f\n", qPrintable(t.second), t.first / wall);
    std::printf("  wake-ups per second by thread, whole tree (the %d busiest):\n", top);
    // `top` limits only this list; the one for the root above is printed in full.
    for (int i = 0; i < threads.size() && i < top; ++i)
        std::printf(
            "    %-44s %.1f\n", qPrintable(threads.at(i).second), threads.at(i).first / wall);
}
