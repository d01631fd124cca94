#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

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
    const QString dir = QDir::tempPath() + QStringLiteral("/vorelpdf-%1").arg(::getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo fi(dir);
    if (fi.ownerId() != ::getuid() ||
        (fi.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)))
        return QString(); // someone else's folder: do not trust it
    return dir;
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

CSingleInstance::~CSingleInstance() { Close(); }

QString CSingleInstance::JoinCommandLine(const QStringList& args)
{
    QString s;
    for (const QString& a : args)
        s += a + QLatin1Char('|');
    return s;
}

bool CSingleInstance::IsListening() const { return m_server && m_server->isListening(); }

void CSingleInstance::Close()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

bool CSingleInstance::HandOver(const QStringList& args, int timeoutMs)
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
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
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0)
        return false;
    // A busy instance reads the list later from its socket; the acknowledgement only shortens
    // the wait when it is idle.
    socket.waitForReadyRead(std::min(timeoutMs, 1000));
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Listen()
{
    if (m_socketPath.isEmpty())
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // A socket file left by a process that ended without closing it.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            qWarning("single instance: cannot listen on %s: %s", qPrintable(m_socketPath),
                     qPrintable(m_server->errorString()));
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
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
    while (QLocalSocket* raw = m_server->nextPendingConnection()) {
        QPointer<QLocalSocket> socket(raw);
        connect(raw, &QLocalSocket::disconnected, raw, &QObject::deleteLater);
        auto readFrame = [this, socket] {
            if (!socket)
                return;
            QDataStream in(socket.data());
            in.startTransaction();
            QByteArray frame;
            in >> frame;
            if (!in.commitTransaction())
                return; // wait for the rest
            QDataStream body(frame);
            quint32 magic = 0;
            QStringList args;
            body >> magic >> args;
            if (magic != kMagic || body.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            socket->write(&kAck, 1);
            socket->flush();
            emit ArgumentsReceived(args);
        };
        connect(raw, &QLocalSocket::readyRead, this, readFrame);
        if (raw->bytesAvailable() > 0)
            readFrame();
    }
}
