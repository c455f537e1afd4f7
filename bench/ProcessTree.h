#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <sys/types.h>

// The CPU time and wake-ups of a process and of every web-engine helper at any depth below it
// (the engine starts a zygote, which forks the renderers), read from /proc. A wake-up is a
// voluntary context switch of a thread: each time a thread sleeps and is woken again. Other
// children (a server the benchmark started, a player it compares with) are not counted.
//
// Take a snapshot before and after the measured span and print the difference.
class ProcessTree
{
public:
    struct Thread {
        QString process; // the root's name, or "web-engine <type>"
        QString name; // the thread's name (comm)
        qint64 wakeUps = 0;
    };
    struct Snapshot {
        // CPU seconds (user + system) by process id, and the process's label.
        QHash<pid_t, double> cpu;
        QHash<pid_t, QString> label;
        // Voluntary context switches by thread id.
        QHash<pid_t, Thread> threads;
    };

    // The process `root` (named `rootName`) and the web-engine processes below it; `all` takes
    // every descendant.
    static Snapshot take(
        pid_t root, bool all = false, const QString &rootName = QStringLiteral("player"));
    // Web-engine processes below `root`, at any depth.
    static int webEngineProcesses(pid_t root);

    struct Figures {
        double cpu = 0; // CPU seconds over the span, the whole tree
        double ownCpu = 0; // those of `root` alone
        qint64 wakeUps = 0; // over the span, the whole tree
        qint64 ownWakeUps = 0;
        int processes = 0;
        QString rootName;
        // Wake-ups over the span by "process: thread name", summed over threads of one name.
        QHash<QString, qint64> byThread;
        // CPU seconds over the span by process label.
        QHash<QString, double> byProcess;
    };
    // What happened between two snapshots; a process or thread that began meanwhile counts
    // from 0, one that ended meanwhile is lost.
    static Figures difference(const Snapshot &before, const Snapshot &after, pid_t root);

    // Prints the figures per minute of `wall` seconds (CPU) and per second (wake-ups), with the
    // `top` busiest thread names of the root process and of the whole tree.
    static void print(const char *title, const Figures &figures, double wall, int top = 10);
};
