#include "core/DetachedStart.h"

#include <QByteArray>
#include <QFile>

#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The descriptor the started process reports through until its exec succeeds.
constexpr int kReportFd = 3;

// Between fork and exec only async-signal-safe calls: another thread of the caller may have
// held the allocator's lock at the moment of the fork.
void writeAll(int fd, const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= size_t(n);
    }
}

size_t readAll(int fd, void *data, size_t size)
{
    char *bytes = static_cast<char *>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

[[noreturn]] void runStarted(int report, const char *path, char *const argv[])
{
    // Signal handlers end with the exec, ignored signals and the blocked mask would not.
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // The report pipe moves to a known number, closed by the exec itself; everything above it
    // goes now.
    if (report != kReportFd && ::dup3(report, kReportFd, O_CLOEXEC) < 0) {
        const int error = errno;
        const pid_t failed = -1;
        writeAll(report, &failed, sizeof failed);
        writeAll(report, &error, sizeof error);
        ::_exit(127);
    }
    // The standard streams go to /dev/null: a reader of the caller's output (a pipe into a
    // pager or `tee`) would otherwise wait for the end of a program that outlives the caller.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        const int error = errno;
        const pid_t failed = -1;
        writeAll(kReportFd, &failed, sizeof failed);
        writeAll(kReportFd, &error, sizeof error);
        ::_exit(127);
    }
    for (int stream = 0; stream <= 2; ++stream) {
        if (null != stream)
            ::dup2(null, stream);
    }
    ::closefrom(kReportFd + 1);

    const pid_t self = ::getpid();
    writeAll(kReportFd, &self, sizeof self);
    ::execv(path, argv);
    const int error = errno;
    writeAll(kReportFd, &error, sizeof error);
    ::_exit(127);
}
} // namespace

qint64 DetachedStart::start(const QString &program, const QStringList &arguments, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return qint64(-1);
    };
    if (program.isEmpty())
        return fail(QStringLiteral("no program named"));

    // Everything the started side needs is made before the fork.
    QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()) + 1);
    encoded.push_back(path);
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));

    const pid_t child = ::fork();
    if (child < 0) {
        const int why = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(QString::fromLocal8Bit(std::strerror(why)));
    }
    if (child == 0) {
        // The intermediate process: a session of its own, then a grandchild that nobody but
        // init waits for, and gone at once.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            runStarted(report[1], path.constData(), argv.data());
        if (grandchild < 0) {
            const int why = errno;
            const pid_t failed = -1;
            writeAll(report[1], &failed, sizeof failed);
            writeAll(report[1], &why, sizeof why);
        }
        ::_exit(0);
    }

    ::close(report[1]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    pid_t started = -1;
    const bool gotPid = readAll(report[0], &started, sizeof started) == sizeof started;
    int why = 0;
    const bool failed = readAll(report[0], &why, sizeof why) == sizeof why;
    ::close(report[0]);
    if (!gotPid)
        return fail(QStringLiteral("the start was not reported"));
    if (failed || started < 0)
        return fail(QString::fromLocal8Bit(std::strerror(why)));
    return qint64(started);
}
