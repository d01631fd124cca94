#pragma once
// A thin layer over local (AF_UNIX) stream sockets: an owned descriptor, a listening socket at a
// path, a connection to one, and reads and writes bounded by a deadline. Sockets are
// non-blocking and closed on exec; a write to a peer that went away fails instead of raising
// SIGPIPE.

#include <QByteArray>
#include <QString>

#include <chrono>

class CUniqueFd {
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int fd) : m_fd(fd) {}
    CUniqueFd(CUniqueFd&& other) noexcept : m_fd(other.Release()) {}
    CUniqueFd& operator=(CUniqueFd&& other) noexcept;
    CUniqueFd(const CUniqueFd&) = delete;
    CUniqueFd& operator=(const CUniqueFd&) = delete;
    ~CUniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

namespace localsocket {

using Clock = std::chrono::steady_clock;

enum class ConnectResult { Connected, NobodyListens, Failed };

// Connects to the socket at `path`, waiting at most until `deadline` while its queue is full.
// NobodyListens: no socket there, or one that a process left behind without listening on it.
ConnectResult Connect(const QString& path, Clock::time_point deadline, CUniqueFd* fd);

// Binds and listens at `path`, readable and writable by the owner only. Fails (with the reason in
// `error`) when the path is taken; the caller decides whether a file there may be replaced.
CUniqueFd Listen(const QString& path, QString* error);

// Accepts one waiting connection; invalid when none waits.
CUniqueFd Accept(int listenFd);

// Writes all of `data` before the deadline.
bool WriteAll(int fd, const QByteArray& data, Clock::time_point deadline);

// Waits until the socket has something to read (or was closed) or the deadline passes.
bool WaitReadable(int fd, Clock::time_point deadline);

enum class ReadResult { Data, Nothing, Closed, Failed };
// Appends what can be read now, without waiting, to `buffer`, at most `maxBytes` in all.
ReadResult ReadAvailable(int fd, QByteArray* buffer, qsizetype maxBytes);

// True when the process at the other end runs as this user.
bool PeerIsThisUser(int fd);

} // namespace localsocket
