/*
 * Sets up and uses Unix stream sockets that do not block: an operation is tried at once, and a
 * poll or a short sleep waits only when the kernel says it would block. A server goes through
 * Listen and Accept, a client through Connect; both then pass the raw descriptor to the read and
 * write functions while a CUniqueFd keeps it open. Deadlines are points on the steady clock, so
 * retries and signals do not extend them.
 */
#include "platform/LocalSocket.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

CUniqueFd& CUniqueFd::operator=(CUniqueFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int CUniqueFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void CUniqueFd::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

namespace localsocket {
namespace {

// The socket address of a path; false when the path does not fit.
bool AddressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    // The size must stay below that of sun_path so that a zero from memset ends the path: with 108
    // bytes, as on Linux, 107 fit.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

CUniqueFd NewSocket() { return CUniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); }

int MillisecondsLeft(Clock::time_point deadline)
{
    // A deadline already passed gives 0, not a negative number, which poll would take as waiting
    // without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 60000));
}

// Waits for `events` on the socket until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
        // A hang-up or socket error also ends the poll with n above 0; the next send or recv then
        // tells which it was.
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

ConnectResult Connect(const QString& path, Clock::time_point deadline, CUniqueFd* fd)
{
    sockaddr_un address;
    if (!AddressOf(path, &address))
        return ConnectResult::Failed;
    CUniqueFd socket = NewSocket();
    if (!socket.IsValid())
        return ConnectResult::Failed;
    for (;;) {
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTSOCK)
            return ConnectResult::NobodyListens;
        // A full queue of a listener that is busy: try again until the deadline.
        if (errno != EAGAIN || Clock::now() >= deadline)
            return ConnectResult::Failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    *fd = std::move(socket);
    return ConnectResult::Connected;
}

CUniqueFd Listen(const QString& path, QString* error)
{
    sockaddr_un address;
    if (!AddressOf(path, &address)) {
        *error = QStringLiteral("the path is too long for a socket");
        return {};
    }
    CUniqueFd socket = NewSocket();
    // bind creates the socket file, but clients are refused until listen, so the mode is set in
    // between.
    if (!socket.IsValid() || ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // The folder is the user's own already; the socket is as well.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket.Get(), 16) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(address.sun_path);
        return {};
    }
    return socket;
}

CUniqueFd Accept(int listenFd)
{
    for (;;) {
        // The flags are given again because on Linux an accepted socket does not inherit them from
        // the listener.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return CUniqueFd(fd);
    }
}

// The deadline counts only once the send buffer is full. On false, part of the data may have been
// sent already, so the stream cannot simply be started over.
bool WriteAll(int fd, const QByteArray& data, Clock::time_point deadline)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool WaitReadable(int fd, Clock::time_point deadline) { return WaitFor(fd, POLLIN, deadline); }

// Closed can come with bytes appended in the same call, so the caller has to look at the buffer
// before dropping the connection. Nothing is also the answer when the buffer already holds
// maxBytes, as the loop is not entered.
ReadResult ReadAvailable(int fd, QByteArray* buffer, qsizetype maxBytes)
{
    bool any = false;
    char chunk[16384];
    while (buffer->size() < maxBytes) {
        // With 10000 bytes held and a limit of 20000, recv is asked for 10000 rather than 16384.
        const size_t want = size_t(std::min<qsizetype>(qsizetype(sizeof(chunk)), maxBytes - buffer->size()));
        const ssize_t n = ::recv(fd, chunk, want, 0);
        if (n > 0) {
            buffer->append(chunk, n);
            any = true;
        } else if (n == 0) {
            return ReadResult::Closed;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            return ReadResult::Failed;
        }
    }
    return any ? ReadResult::Data : ReadResult::Nothing;
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace localsocket
