#pragma once
// One running program per user: the first start listens on a local socket in a user-private
// folder; a later start hands its argument list (program path first) to it and ends. A socket
// left behind by a crash is replaced; a running instance that is busy still receives the list
// once it reads its socket. The socket is served on the thread that made this object, from its
// event loop; a message is read with a size limit and a time-out and dropped when malformed.

#include "platform/LocalSocket.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the program's instance name (one per user and program).
    explicit CSingleInstance(const QString& name, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // TRUE when another instance is running and the list was handed to it. Otherwise this
    // object becomes the running instance (it listens until destroyed) and FALSE is returned.
    bool CheckAndHandOver(const QStringList& args, int timeoutMs = 3000);
    // Sends the list to a running instance; FALSE when none is listening.
    bool HandOver(const QStringList& args, int timeoutMs = 3000);
    // Starts listening (replacing a stale socket); FALSE when that is not possible.
    bool Listen();
    bool IsListening() const;
    void Close();

    // The socket's path (in XDG_RUNTIME_DIR, or a private folder under the temporary folder).
    QString SocketPath() const { return m_socketPath; }
    // The "|"-joined form of a list: every entry followed by "|".
    static QString JoinCommandLine(const QStringList& args);

    // The largest message taken from a peer, and how long a peer may take to send it.
    static constexpr qsizetype kMaxMessageBytes = 1 << 20;
    static constexpr int kPeerTimeoutMs = 5000;
    // At most this many peers are read at once; more are turned away until one is done.
    static constexpr int kMaxPeers = 8;

signals:
    // The list another start handed over (its program path first).
    void ArgumentsReceived(const QStringList& args);

private:
    class Peer;
    void OnNewConnection();
    void OnPeerDone(Peer* peer, const QStringList* args);

    QString m_socketPath;
    QString m_lockPath;
    CUniqueFd m_listenFd;
    unsigned long m_socketInode = 0; // of the socket file this object made, removed on Close
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_peers = 0;
};
