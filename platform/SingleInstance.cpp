#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x56504431; // protocol tag and version
constexpr char kAck = '\x06';

// A folder only this user can enter: XDG_RUNTIME_DIR, else a 0700 folder of ours in /tmp.
QString PrivateDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        QFileInfo fi(runtime);
        if (fi.isDir() && fi.ownerId() == ::getuid() &&
            (fi.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)) == 0)
            return runtime;
    }
    // The shared folder holds anyone's entries: only a real folder made by us, closed to everyone
    // else, is used; a link planted in its place (whose folder we would otherwise lock down and
    // work in) or a folder of anyone else is refused as it stands, and nothing is changed there.
    const QString dir = QDir::tempPath() + QStringLiteral("/vorelpdf-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    ::mkdir(native.constData(), 0700);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return QString();
    return dir;
}

// Reads the message a peer sends: a length-prefixed frame holding the tag and the list, each
// entry a length-prefixed UTF-16 text (what QDataStream writes). Written by hand so that no count
// a peer claims is believed beyond the bytes actually there.
class FrameReader {
public:
    explicit FrameReader(const QByteArray& data) : m_data(data) {}
    bool ReadU32(quint32* value)
    {
        if (m_data.size() - m_pos < 4)
            return false;
        *value = qFromBigEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool ReadString(QString* text)
    {
        quint32 bytes = 0;
        if (!ReadU32(&bytes))
            return false;
        if (bytes == 0xFFFFFFFFu) { // a null text
            text->clear();
            return true;
        }
        if (bytes % 2 != 0 || bytes > quint32(m_data.size() - m_pos))
            return false;
        QString s(qsizetype(bytes / 2), Qt::Uninitialized);
        for (qsizetype i = 0; i < s.size(); ++i)
            s[i] = QChar(qFromBigEndian<quint16>(m_data.constData() + m_pos + 2 * i));
        m_pos += bytes;
        *text = std::move(s);
        return true;
    }
    bool AtEnd() const { return m_pos == m_data.size(); }
    qsizetype Left() const { return m_data.size() - m_pos; }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// The list in a frame; false when the frame is not one of ours or is malformed.
bool ParseFrame(const QByteArray& frame, QStringList* args)
{
    FrameReader in(frame);
    quint32 magic = 0, count = 0;
    if (!in.ReadU32(&magic) || magic != kMagic || !in.ReadU32(&count) || count > quint32(in.Left() / 4))
        return false;
    QStringList list;
    list.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        QString entry;
        if (!in.ReadString(&entry))
            return false;
        list << entry;
    }
    if (!in.AtEnd())
        return false;
    *args = std::move(list);
    return true;
}

QString SafeName(const QString& name)
{
    QString s;
    for (QChar c : name)
        s += c.isLetterOrNumber() ? c : QLatin1Char('_');
    return s;
}

} // namespace

CSingleInstance::CSingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    const QString dir = PrivateDir();
    if (!dir.isEmpty()) {
        m_socketPath = dir + QLatin1Char('/') + SafeName(name) + QStringLiteral(".sock");
        m_lockPath = dir + QLatin1Char('/') + SafeName(name) + QStringLiteral(".lock");
    }
}

// One connection from a later start: reads its message until complete, too large, malformed,
// closed or out of time, then reports to the instance once.
class CSingleInstance::Peer : public QObject {
public:
    Peer(CSingleInstance* owner, CUniqueFd fd)
        : QObject(owner), m_owner(owner), m_fd(std::move(fd)), m_notifier(m_fd.Get(), QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { Finish(nullptr); });
        m_timer.start(kPeerTimeoutMs);
        OnReadable(); // what arrived with the connection
    }

private:
    void OnReadable()
    {
        if (m_done)
            return;
        // The frame's length comes first; nothing longer than the limit is read.
        const localsocket::ReadResult r = localsocket::ReadAvailable(m_fd.Get(), &m_buffer, Wanted());
        if (r == localsocket::ReadResult::Failed)
            return Finish(nullptr);
        if (m_buffer.size() >= 4) {
            const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
            if (length > quint32(kMaxMessageBytes - 4))
                return Finish(nullptr); // too large, or a null frame
            if (m_buffer.size() >= 4 + qsizetype(length)) {
                QStringList args;
                if (!ParseFrame(m_buffer.mid(4, length), &args))
                    return Finish(nullptr);
                localsocket::WriteAll(m_fd.Get(), QByteArray(1, kAck),
                                      localsocket::Clock::now() + std::chrono::milliseconds(100));
                return Finish(&args);
            }
        }
        if (r == localsocket::ReadResult::Closed)
            Finish(nullptr); // ended before its message was complete
    }
    qsizetype Wanted() const
    {
        if (m_buffer.size() < 4)
            return 4;
        return 4 + qsizetype(std::min<quint32>(qFromBigEndian<quint32>(m_buffer.constData()), kMaxMessageBytes));
    }
    void Finish(const QStringList* args)
    {
        m_done = true;
        m_notifier.setEnabled(false);
        m_timer.stop();
        m_fd.Reset();
        deleteLater();
        m_owner->OnPeerDone(this, args);
    }

    CSingleInstance* m_owner;
    CUniqueFd m_fd;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    QByteArray m_buffer;
    bool m_done = false;
};

CSingleInstance::~CSingleInstance() { Close(); }

QString CSingleInstance::JoinCommandLine(const QStringList& args)
{
    QString s;
    for (const QString& a : args)
        s += a + QLatin1Char('|');
    return s;
}

bool CSingleInstance::IsListening() const { return m_listenFd.IsValid(); }

void CSingleInstance::Close()
{
    m_notifier.reset();
    if (!m_listenFd.IsValid())
        return;
    m_listenFd.Reset();
    // The socket file goes with the instance, unless another instance has put its own there.
    struct stat st;
    const QByteArray path = QFile::encodeName(m_socketPath);
    if (::lstat(path.constData(), &st) == 0 && st.st_ino == m_socketInode)
        ::unlink(path.constData());
}

bool CSingleInstance::HandOver(const QStringList& args, int timeoutMs)
{
    if (m_socketPath.isEmpty())
        return false;
    const auto deadline = localsocket::Clock::now() + std::chrono::milliseconds(timeoutMs);
    CUniqueFd socket;
    if (localsocket::Connect(m_socketPath, deadline, &socket) != localsocket::ConnectResult::Connected)
        return false; // nobody listens (or only a stale socket file is left)
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << kMagic << args;
    }
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << frame; // length-prefixed
    }
    if (message.size() > kMaxMessageBytes || !localsocket::WriteAll(socket.Get(), message, deadline))
        return false;
    // A busy instance reads the list later from its socket; the acknowledgement only shortens
    // the wait when it is idle.
    localsocket::WaitReadable(socket.Get(),
                              std::min(deadline, localsocket::Clock::now() + std::chrono::milliseconds(1000)));
    return true;
}

bool CSingleInstance::Listen()
{
    if (m_socketPath.isEmpty())
        return false;
    Close();
    QString error;
    CUniqueFd fd = localsocket::Listen(m_socketPath, &error);
    if (!fd.IsValid()) {
        // A socket file left by a process that ended without closing it is replaced; one that a
        // running instance listens on is not.
        CUniqueFd probe;
        const auto result = localsocket::Connect(m_socketPath, localsocket::Clock::now(), &probe);
        if (result == localsocket::ConnectResult::NobodyListens) {
            QFile::remove(m_socketPath);
            fd = localsocket::Listen(m_socketPath, &error);
        } else if (result == localsocket::ConnectResult::Connected) {
            error = QStringLiteral("another instance listens there");
        }
    }
    if (!fd.IsValid()) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_socketPath), qPrintable(error));
        return false;
    }
    struct stat st;
    m_socketInode = ::lstat(QFile::encodeName(m_socketPath).constData(), &st) == 0 ? st.st_ino : 0;
    m_listenFd = std::move(fd);
    m_notifier = std::make_unique<QSocketNotifier>(m_listenFd.Get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CSingleInstance::OnNewConnection);
    return true;
}

bool CSingleInstance::CheckAndHandOver(const QStringList& args, int timeoutMs)
{
    if (m_socketPath.isEmpty())
        return false;
    // Two starts at the same moment: the lock makes one of them the listener.
    QLockFile lock(m_lockPath);
    lock.setStaleLockTime(10000);
    lock.tryLock(timeoutMs);
    if (HandOver(args, timeoutMs))
        return true;
    Listen();
    return false;
}

void CSingleInstance::OnNewConnection()
{
    while (m_listenFd.IsValid()) {
        CUniqueFd fd = localsocket::Accept(m_listenFd.Get());
        if (!fd.IsValid())
            return;
        // The folder is private already; a peer of another user is not heard all the same.
        if (m_peers >= kMaxPeers || !localsocket::PeerIsThisUser(fd.Get()))
            continue;
        ++m_peers;
        new Peer(this, std::move(fd)); // a child: ends itself when done, or with this object
    }
}

void CSingleInstance::OnPeerDone(Peer*, const QStringList* args)
{
    --m_peers;
    if (args)
        emit ArgumentsReceived(*args);
}

#include "moc_SingleInstance.cpp"
