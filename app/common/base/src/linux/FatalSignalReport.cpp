// Base::Linux::FatalSignalReport: the async-signal-safe report writer.
#include "Base/Linux/FatalSignalReport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Base::Linux {
namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t maxHeader = 16 * 1024;
constexpr size_t maxPath = 4096;
constexpr int maxFrames = 64;

// Everything the handler touches: fixed-size, filled before it is armed.
struct Prepared {
    bool armed = false;
    char header[maxHeader] = {};
    size_t headerLength = 0;
    char newPath[maxPath] = {};
    char pendingPath[maxPath] = {};
};

Prepared prepared;
std::atomic<bool> handling{false};
alignas(16) char alternateStack[64 * 1024];

void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Decimal without the C library's formatting (not async-signal-safe).
void writeNumber(int fd, long long value)
{
    char digits[24];
    int at = sizeof digits;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    writeAll(fd, digits + at, sizeof digits - at);
}

void onFatalSignal(int signal)
{
    // A second fault while writing: leave at once. The file is made only
    // now (open is async-signal-safe): a run that does not crash leaves none.
    const int fd = !handling.exchange(true) && prepared.armed
                       ? ::open(prepared.newPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                       : -1;
    if (fd >= 0) {
        writeAll(fd, prepared.header, prepared.headerLength);
        writeText(fd, "signal: ");
        writeNumber(fd, signal);
        writeText(fd, "\npid: ");
        writeNumber(fd, ::getpid());
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        writeText(fd, "\ntime: ");
        writeNumber(fd, now.tv_sec);
        writeText(fd, "\nbacktrace:\n");
        void* frames[maxFrames];
        const int count = ::backtrace(frames, maxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
        ::rename(prepared.newPath, prepared.pendingPath);
    }
    // Let the signal do what it would have done.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

bool copyText(char* target, size_t capacity, const QByteArray& text)
{
    if (size_t(text.size()) >= capacity)
        return false;
    std::memcpy(target, text.constData(), size_t(text.size()));
    target[text.size()] = '\0';
    return true;
}

// Files of processes that died while writing their report (a fault in the
// handler itself): "<pid>-<uuid>.report" whose pid is gone.
void removeLeftovers(const QString& newFolder)
{
    for (const QString& name : QDir(newFolder).entryList({QStringLiteral("*.report")}, QDir::Files)) {
        bool isNumber = false;
        const pid_t pid = name.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
        if (isNumber && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(newFolder + QLatin1Char('/') + name);
    }
}

} // namespace

bool FatalSignalReport::arm(const QString& newFolder, const QString& pendingFolder, const QStringList& header)
{
    QByteArray headerText = "crash report\n";
    for (const QString& line : header)
        headerText += line.toUtf8() + '\n';
    if (!prepared.armed) {
        removeLeftovers(newFolder);
        // The folder must take the file when the crash comes.
        if (::access(QFile::encodeName(newFolder).constData(), W_OK | X_OK) != 0)
            return false;
        const QString name = QString::number(::getpid()) + QLatin1Char('-')
                             + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".report");
        if (!copyText(prepared.newPath, maxPath, QFile::encodeName(newFolder + QLatin1Char('/') + name))
            || !copyText(prepared.pendingPath, maxPath, QFile::encodeName(pendingFolder + QLatin1Char('/') + name)))
            return false;
    }
    // The handler reads the header while it runs: keep signals out while it changes.
    sigset_t blocked, previous;
    ::sigemptyset(&blocked);
    for (int signal : fatalSignals)
        ::sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    prepared.headerLength = std::min(size_t(headerText.size()), maxHeader);
    std::memcpy(prepared.header, headerText.constData(), prepared.headerLength);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    // The first backtrace loads the unwinder, which allocates: not in the handler.
    void* frames[2];
    ::backtrace(frames, 2);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);   // a stack overflow still gets its report

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
    prepared.armed = true;
    return true;
}

} // namespace Base::Linux
