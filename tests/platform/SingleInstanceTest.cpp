// Single instance over a per-user local socket: hand-over of lists, stale sockets, busy instance.
#include "platform/SingleInstance.h"
#include "tests/common/FileModeChecks.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString UniqueName() { return "test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Hands `args` over from another thread, as a second start would; true when it was handed.
bool HandOverFromAnotherStart(const QString& name, const QStringList& args)
{
    bool handed = false;
    std::thread second([&] { handed = CSingleInstance(name).HandOver(args, 2000); });
    second.join();
    return handed;
}

// Waits (running events) until `spy` has `count` signals or two seconds passed.
void WaitForSignals(QSignalSpy& spy, int count)
{
    for (int i = 0; i < 100 && spy.size() < count; ++i)
        spy.wait(20);
}

QByteArray Be32(quint32 v)
{
    QByteArray b;
    QDataStream(&b, QIODevice::WriteOnly) << v;
    return b;
}

TEST(SingleInstance, SecondStartHandsItsWholeListToTheFirst)
{
    const QString name = UniqueName();
    CSingleInstance first(name);
    EXPECT_FALSE(first.CheckAndHandOver({"/usr/bin/vorelpdf"})) << "nobody runs yet: this one becomes the instance";
    ASSERT_TRUE(first.IsListening());
    QSignalSpy spy(&first, &CSingleInstance::ArgumentsReceived);

    // Several files, one with "|" and spaces in its name: each arrives as its own entry.
    const QStringList args{"/opt/vorelpdf", "/docs/a.pdf", "/docs/b|c d.pdf"};
    std::atomic<bool> handed{false};
    std::thread second([&] {
        CSingleInstance other(name);
        handed = other.CheckAndHandOver(args);
        EXPECT_FALSE(other.IsListening());
    });
    for (int i = 0; i < 200 && spy.isEmpty(); ++i)
        spy.wait(20);
    second.join();
    EXPECT_TRUE(handed);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), args);
    EXPECT_EQ(CSingleInstance::JoinCommandLine(args), QString("/opt/vorelpdf|/docs/a.pdf|/docs/b|c d.pdf|"));
}

TEST(SingleInstance, BusyInstanceStillReceivesTheListLater)
{
    const QString name = UniqueName();
    CSingleInstance first(name);
    ASSERT_TRUE(first.Listen());
    QSignalSpy spy(&first, &CSingleInstance::ArgumentsReceived);
    // The first instance runs no events while the second start hands over (a modal pump or
    // long work); the second start does not wait for it.
    bool handed = false;
    std::thread second([&] {
        CSingleInstance other(name);
        handed = other.HandOver({"/p", "/docs/late.pdf"}, 2000);
    });
    second.join();
    EXPECT_TRUE(handed);
    for (int i = 0; i < 200 && spy.isEmpty(); ++i)
        spy.wait(20);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"/p", "/docs/late.pdf"}));
}

TEST(SingleInstance, StaleSocketAfterACrashIsReplaced)
{
    const QString name = UniqueName();
    CSingleInstance probe(name);
    ASSERT_FALSE(probe.SocketPath().isEmpty());
    {
        // What a crashed instance leaves: a socket path nobody listens on.
        QFile stale(probe.SocketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(probe.HandOver({"/p"}, 500));
    CSingleInstance fresh(name);
    EXPECT_FALSE(fresh.CheckAndHandOver({"/p"}, 500));
    EXPECT_TRUE(fresh.IsListening());

    // Garbage on the socket is dropped without a signal.
    QSignalSpy spy(&fresh, &CSingleInstance::ArgumentsReceived);
    QLocalSocket raw;
    raw.connectToServer(fresh.SocketPath());
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write(QByteArray("\x00\x00\x00\x04junk", 8));
    raw.flush();
    vtest::ProcessEvents(20);
    EXPECT_TRUE(spy.isEmpty());
}

} // namespace

namespace {

TEST(SingleInstance, ABoundSocketNobodyListensOnIsTakenOverAndTheNewOneIsPrivate)
{
    const QString name = UniqueName();
    CSingleInstance probe(name);
    const QByteArray path = QFile::encodeName(probe.SocketPath());
    {
        // A crash leaves a bound socket file that nobody listens on any more.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    CSingleInstance fresh(name);
    EXPECT_FALSE(fresh.CheckAndHandOver({"/p"}, 500)) << "a dead socket is nobody to hand over to";
    ASSERT_TRUE(fresh.IsListening());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFileInfo(probe.SocketPath()).permissions() & others, QFile::Permissions())
        << "only the owner may connect";
    QSignalSpy spy(&fresh, &CSingleInstance::ArgumentsReceived);
    EXPECT_TRUE(HandOverFromAnotherStart(name, {"/p", "/docs/after-crash.pdf"}));
    WaitForSignals(spy, 1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"/p", "/docs/after-crash.pdf"}));

    fresh.Close();
    EXPECT_FALSE(QFile::exists(probe.SocketPath())) << "a closed instance leaves no socket behind";
}

TEST(SingleInstance, ARunningInstancesSocketIsNotTakenFromIt)
{
    const QString name = UniqueName();
    CSingleInstance first(name);
    ASSERT_TRUE(first.Listen());
    CSingleInstance second(name);
    EXPECT_FALSE(second.Listen()) << "the first instance still listens there";
    second.Close();
    QSignalSpy spy(&first, &CSingleInstance::ArgumentsReceived);
    EXPECT_TRUE(HandOverFromAnotherStart(name, {"/p", "/docs/x.pdf"}));
    WaitForSignals(spy, 1);
    EXPECT_EQ(spy.size(), 1) << "the first instance still receives the lists";
}

// What a peer may send that is not a list: each is dropped without a signal, the connection is
// closed, and the instance goes on serving the next start.
TEST(SingleInstance, MalformedOrOversizedMessagesAreDroppedAndTheInstanceServesOn)
{
    QByteArray wrongTag;
    QDataStream(&wrongTag, QIODevice::WriteOnly) << quint32(0x12345678) << QStringList{"/p"};
    QByteArray hugeCount = Be32(0x56504431) + Be32(0x7fffffff) + Be32(2) + QByteArray("\0a", 2);
    QByteArray oddText = Be32(0x56504431) + Be32(1) + Be32(3) + QByteArray("abc");
    QByteArray longText = Be32(0x56504431) + Be32(1) + Be32(4000) + QByteArray("abcd");
    QByteArray trailing;
    QDataStream(&trailing, QIODevice::WriteOnly) << quint32(0x56504431) << QStringList{"/p"} << quint32(7);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a frame longer than the limit", Be32(quint32(CSingleInstance::kMaxMessageBytes)) + QByteArray(64, 'x')},
        {"a null frame", Be32(0xFFFFFFFFu)},
        {"another program's tag", Be32(quint32(wrongTag.size())) + wrongTag},
        {"a list claiming two billion entries", Be32(quint32(hugeCount.size())) + hugeCount},
        {"a text of an odd number of bytes", Be32(quint32(oddText.size())) + oddText},
        {"a text longer than the frame", Be32(quint32(longText.size())) + longText},
        {"bytes after the list", Be32(quint32(trailing.size())) + trailing},
    };
    const QString name = UniqueName();
    CSingleInstance instance(name);
    ASSERT_TRUE(instance.Listen());
    QSignalSpy spy(&instance, &CSingleInstance::ArgumentsReceived);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLocalSocket peer;
        peer.connectToServer(instance.SocketPath());
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(c.bytes);
        peer.flush();
        for (int i = 0; i < 100 && peer.state() == QLocalSocket::ConnectedState; ++i) {
            vtest::ProcessEvents(10);
            if (peer.state() == QLocalSocket::ConnectedState)
                peer.waitForDisconnected(10);
        }
        EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState) << "the instance hangs up on it";
        EXPECT_TRUE(peer.readAll().isEmpty()) << "and does not acknowledge it";
        EXPECT_TRUE(spy.isEmpty());
    }
    EXPECT_TRUE(HandOverFromAnotherStart(name, {"/p", "/docs/next.pdf"}));
    WaitForSignals(spy, 1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"/p", "/docs/next.pdf"}));
}

TEST(SingleInstance, APeerThatSendsNothingDoesNotHoldUpTheNextStart)
{
    const QString name = UniqueName();
    CSingleInstance instance(name);
    ASSERT_TRUE(instance.Listen());
    QSignalSpy spy(&instance, &CSingleInstance::ArgumentsReceived);
    QLocalSocket silent, half;
    silent.connectToServer(instance.SocketPath());
    half.connectToServer(instance.SocketPath());
    ASSERT_TRUE(silent.waitForConnected(1000) && half.waitForConnected(1000));
    half.write(Be32(100) + QByteArray("only part"));
    half.flush();
    vtest::ProcessEvents(20);
    EXPECT_TRUE(HandOverFromAnotherStart(name, {"/p", "/docs/b.pdf"}));
    WaitForSignals(spy, 1);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"/p", "/docs/b.pdf"}));
    // A peer that goes away in the middle of its message is forgotten.
    half.abort();
    vtest::ProcessEvents(20);
    EXPECT_EQ(spy.size(), 1);
}

// Without XDG_RUNTIME_DIR the socket goes into "vorelpdf-<uid>" under the temporary folder, where
// anyone may plant an entry first: only a real folder of ours closed to everyone else is used, and
// an entry that is not one (a link to a folder of the user's, a folder open to others) is refused
// and left exactly as it was.
TEST(SingleInstance, TheTemporaryFolderEntryIsUsedOnlyWhenItIsOurOwnPrivateFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString entry = tmp.filePath(QStringLiteral("vorelpdf-%1").arg(::getuid()));
    const QString elsewhere = tmp.filePath("users-folder");
    enum Kind { Missing, LinkToOtherFolder, OpenFolder, PrivateFolder };
    const struct {
        Kind kind;
        bool used;
    } cases[] = {{Missing, true}, {LinkToOtherFolder, false}, {OpenFolder, false}, {PrivateFolder, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QFile::remove(entry);
        QDir(entry).removeRecursively();
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
        if (c.kind == LinkToOtherFolder) {
            ASSERT_TRUE(QFile::link(elsewhere, entry));
        }
        if (c.kind == OpenFolder || c.kind == PrivateFolder) {
            ASSERT_TRUE(QDir().mkpath(entry));
            ASSERT_EQ(::chmod(QFile::encodeName(entry).constData(), c.kind == OpenFolder ? 0755 : 0700), 0);
        }
        CSingleInstance instance(UniqueName());
        EXPECT_EQ(!instance.SocketPath().isEmpty(), c.used) << instance.SocketPath().toStdString();
        EXPECT_EQ(instance.Listen(), c.used);
        EXPECT_EQ(vtest::FileMode(elsewhere), 0755) << "the linked folder keeps its mode";
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        if (c.kind == OpenFolder) {
            EXPECT_EQ(vtest::FileMode(entry), 0755);
        }
        if (c.used) {
            EXPECT_EQ(vtest::FileMode(entry), 0700);
        }
        instance.Close();
    }
    oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
}

} // namespace
