#pragma once
// Running an external program to its end, shared by the test programs, the test servers and the
// scripted driver (header only: the servers and the driver do not link the test support library).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vtest {

// How long a test waits for an external program before it counts as hung: below the test's own
// limit (300 s), so that the failure names the program.
constexpr int kToolHangLimitMs = 240000;

// Starts program with args in p (set up by the caller: channels, working folder) and waits until
// it ends. A program takes as long as its work needs on a loaded machine: only one still running
// after hangMs is killed, and what it had written is not its answer. FALSE with the reason in
// *failure when it does not start or end; its exit code and output are the caller's to judge.
inline bool RunToEnd(QProcess& p, const QString& program, const QStringList& args, int hangMs, QString* failure)
{
    p.start(program, args);
    if (!p.waitForStarted(hangMs)) {
        *failure = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return false;
    }
    if (!p.waitForFinished(hangMs)) {
        p.kill();
        p.waitForFinished(-1);
        *failure = QStringLiteral("%1 did not end within %2 s").arg(program).arg(hangMs / 1000);
        return false;
    }
    return true;
}

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs an external program (qpdf, pdftotext, mutool ...), found in PATH, with an empty input and
// waits for it to end. A program that does not start or end (within hangMs, then killed) gives
// exit code -1, no output and the reason in err.
// The program is started without copying the test's memory (posix_spawn, not fork): after a fork
// every page the test writes again is copied once, and a test that runs checkers thousands of times
// over a large heap spent most of its time in those copies.
inline ProcessResult RunTool(const QString& program, const QStringList& args, int hangMs = kToolHangLimitMs)
{
    ProcessResult r;
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& arg : args)
        words.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        r.err = QStringLiteral("%1 did not start: no pipe: %2").arg(program, QString::fromLocal8Bit(strerror(errno)));
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                close(fd);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (started != 0) {
        close(out[0]);
        close(err[0]);
        r.err = QStringLiteral("%1 did not start: %2").arg(program, QString::fromLocal8Bit(strerror(started)));
        return r;
    }

    // Both outputs are read as they come, so that neither pipe fills while the other is awaited.
    QByteArray read[2];
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangMs);
    bool hung = false;
    for (int open = 2; open > 0;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        if (poll(fds, 2, int(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            hung = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                read[i].append(buffer, n);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    // A program may close its outputs before it ends: it still has until the deadline.
    int status = 0;
    while (!hung) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            hung = true;
        else if (ended == 0)
            usleep(1000);
    }
    if (hung) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        r.err = QStringLiteral("%1 did not end within %2 s").arg(program).arg(hangMs / 1000);
        return r;
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = QString::fromUtf8(read[0]);
    r.err = QString::fromUtf8(read[1]);
    return r;
}

} // namespace vtest
