// Single instance over a per-user local socket: hand-over of lists, stale sockets, busy instance.
#include "platform/SingleInstance.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QString UniqueName() { return "test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

TEST(SingleInstance, SecondStartHandsItsWholeListToTheFirst)
{
    const QString name = UniqueName();
    CSingleInstance first(name);
    EXPECT_FALSE(first.CheckAndHandOver({"/usr/bin/vorelpdf"})) << "nobody runs yet: this one becomes the instance";
    ASSERT_TRUE(first.IsListening());
    QSignalSpy spy(&first, &CSingleInstance::ArgumentsReceived);

    // Several files, one with "|" and spaces in its name: each arrives as its own entry.
    const QStringList args{"/opt/vorelpdf", "/tmp/a.pdf", "/tmp/b|c d.pdf"};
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
    EXPECT_EQ(CSingleInstance::JoinCommandLine(args), QString("/opt/vorelpdf|/tmp/a.pdf|/tmp/b|c d.pdf|"));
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
        handed = other.HandOver({"/p", "/tmp/late.pdf"}, 2000);
    });
    second.join();
    EXPECT_TRUE(handed);
    for (int i = 0; i < 200 && spy.isEmpty(); ++i)
        spy.wait(20);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), (QStringList{"/p", "/tmp/late.pdf"}));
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
