// The account session in the desktop's secret store: a private D-Bus session bus and a
// gnome-keyring-daemon unlocked with a test password, both started here (the test is skipped,
// with the reason, where they cannot start). The bus has no activatable services, so a stopped
// keyring stays stopped.
#include "online/SecretServiceStore.h"
#include "online/AccountFactory.h"
#include "online/AccountSession.h"
#include "online/Endpoints.h"
#include "online/SealedFile.h"
#include "online/SecretStore.h"
#include "tests/common/ProcessRun.h"
#include "tests/servers/CloudTestServer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace online;

namespace {

class PrivateKeyring {
public:
    // Empty when every part started; else why not.
    QString Start()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty() ||
            QStandardPaths::findExecutable("dbus-send").isEmpty())
            return "dbus-daemon, dbus-send or gnome-keyring-daemon is not installed";
        QDir(m_dir.path()).mkpath("run");
        QFile::setPermissions(m_dir.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile conf(m_dir.filePath("bus.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return "cannot write the bus configuration";
        conf.write("<busconfig><type>session</type><listen>unix:tmpdir=" + m_dir.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                   "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        conf.close();
        m_bus.start("dbus-daemon", {"--config-file=" + conf.fileName(), "--nofork", "--print-address=1"});
        if (!m_bus.waitForStarted(vtest::kToolHangLimitMs))
            return "the private bus did not start";
        // The address is one line on standard output.
        QByteArray out;
        while (!out.contains('\n') && m_bus.waitForReadyRead(vtest::kToolHangLimitMs))
            out += m_bus.readAllStandardOutput();
        m_address = QString::fromUtf8(out).trimmed();
        if (m_address.isEmpty())
            return "the private bus gave no address";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        env.insert("HOME", m_dir.path());
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        m_keyring.setProcessEnvironment(env);
        m_keyring.start("gnome-keyring-daemon", {"--foreground", "--components=secrets", "--unlock"});
        if (!m_keyring.waitForStarted(vtest::kToolHangLimitMs))
            return "gnome-keyring-daemon did not start";
        // The unlock password arrives on standard input; without an event loop here the write
        // must be pushed out before the channel closes.
        m_keyring.write("keyring test password");
        m_keyring.waitForBytesWritten(vtest::kToolHangLimitMs);
        m_keyring.closeWriteChannel();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < vtest::kToolHangLimitMs) {
            if (HasSecretService())
                return {};
            if (m_keyring.state() != QProcess::Running)
                return "gnome-keyring-daemon ended: " + m_keyring.readAllStandardError();
            QThread::msleep(50);
        }
        return "gnome-keyring-daemon did not take the secrets name on the private bus";
    }
    bool HasSecretService()
    {
        QProcess send;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        send.setProcessEnvironment(env);
        QString failure;
        return vtest::RunToEnd(send, "dbus-send",
                               {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"},
                               vtest::kToolHangLimitMs, &failure) &&
               send.readAllStandardOutput().contains("boolean true");
    }
    // Locks the login collection, as a desktop does after a while or on the user's word.
    bool LockKeyring()
    {
        QProcess send;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        send.setProcessEnvironment(env);
        QString failure;
        return vtest::RunToEnd(send, "dbus-send",
                               {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                "array:objpath:/org/freedesktop/secrets/collection/login"},
                               vtest::kToolHangLimitMs, &failure) &&
               send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0;
    }
    void StopKeyring()
    {
        m_keyring.kill();
        m_keyring.waitForFinished(5000);
    }
    ~PrivateKeyring()
    {
        StopKeyring();
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
    const QString& Address() const { return m_address; }
    // The keyring's own files, to be searched for what must not lie there in the clear.
    QString KeyringFolder() const { return m_dir.filePath("data/keyrings"); }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
};

bool FolderHolds(const QString& folder, const QByteArray& text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

} // namespace

// One test: the process's bus connection is made once, against the private bus.
TEST(SecretServiceStoreTest, TokensLiveInTheKeyringAndTheSealedFileStandsInWhenItGoes)
{
    PrivateKeyring keyring;
    const QString why = keyring.Start();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.Address().toUtf8());

    testservers::CloudTestServer cloud;
    cloud.AddAccount({"ab@cd.ef", "p;w-not-in-any-file", "Ann", "ab@cd.ef", "13800000000"});
    SetTestEndpoints(cloud.Port(), false, {});
    QTemporaryDir dir;
    const QString file = dir.filePath("license");
    const QByteArray key = NewSessionKey();
    auto newSession = [&] {
        return std::make_unique<CAccountSession>(std::make_unique<CFallbackSessionStore>(
            std::make_unique<CSecretServiceSessionStore>(), std::make_unique<CSealedFileSessionStore>(file, key)));
    };

    // Signed in with the keyring answering: the tokens land there and no file is written.
    auto session = newSession();
    ASSERT_EQ(session->LoginWithPassword("ab@cd.ef", "p;w-not-in-any-file"), 1);
    const std::string token = session->GetAccessToken();
    EXPECT_FALSE(QFile::exists(file));
    SessionRecord stored;
    ASSERT_TRUE(CSecretServiceSessionStore().Load(stored));
    EXPECT_EQ(stored.accessToken, token);
    EXPECT_EQ(stored.account, "ab@cd.ef");
    EXPECT_FALSE(FolderHolds(keyring.KeyringFolder(), "p;w-not-in-any-file"));
    EXPECT_FALSE(FolderHolds(keyring.KeyringFolder(), QByteArray::fromStdString(token)))
        << "the keyring keeps it encrypted";

    // The program's other secrets go to the keyring as well, and to no file of the program.
    ASSERT_TRUE(SaveSecret("translate-google-key", "key-kept-in-the-keyring"));
    QString secret;
    ASSERT_TRUE(LoadSecret("translate-google-key", secret));
    EXPECT_EQ(secret, "key-kept-in-the-keyring");
    const QString programData = QFileInfo(SecretFilesFolder()).absolutePath();
    EXPECT_FALSE(FolderHolds(programData, "key-kept-in-the-keyring"));
    EXPECT_FALSE(FolderHolds(keyring.KeyringFolder(), "key-kept-in-the-keyring"));
    const QByteArray sealKey = SessionFileKey();
    ASSERT_EQ(sealKey.size(), kSessionKeyBytes);
    EXPECT_FALSE(QFile::exists(SecretFilesFolder() + "/session-key"));
    EXPECT_FALSE(FolderHolds(programData, sealKey.toBase64()));
    ASSERT_TRUE(SaveSecret("translate-google-key", QString()));
    EXPECT_FALSE(LoadSecret("translate-google-key", secret));

    // A new run restores from the keyring; logout empties it.
    auto restored = newSession();
    ASSERT_EQ(restored->LoadSession(), 1);
    EXPECT_EQ(restored->GetAccessToken(), token);
    restored->Logout();
    EXPECT_FALSE(CSecretServiceSessionStore().Load(stored));
    EXPECT_EQ(newSession()->LoadSession(), 0);

    // A locked keyring reads as signed out; a login then keeps its session in the sealed file.
    auto beforeLock = newSession();
    ASSERT_EQ(beforeLock->LoginWithPassword("ab@cd.ef", "p;w-not-in-any-file"), 1);
    ASSERT_TRUE(keyring.LockKeyring());
    // The store asks the keyring to unlock; with no prompter on this bus the prompt ends at once
    // and the keyring reads as signed out.
    EXPECT_FALSE(CSecretServiceSessionStore().Load(stored));
    auto locked = newSession();
    ASSERT_EQ(locked->LoginWithPassword("ab@cd.ef", "p;w-not-in-any-file"), 1);
    EXPECT_TRUE(QFile::exists(file));
    auto lockedRestore = newSession();
    ASSERT_EQ(lockedRestore->LoadSession(), 1);
    EXPECT_EQ(lockedRestore->GetAccessToken(), locked->GetAccessToken());
    lockedRestore->Logout();
    EXPECT_FALSE(QFile::exists(file));

    // The keyring gone: the session goes into the sealed owner-only file instead, and restores.
    keyring.StopKeyring();
    auto offline = newSession();
    ASSERT_EQ(offline->LoginWithPassword("ab@cd.ef", "p;w-not-in-any-file"), 1);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFileInfo(file).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(CSecretServiceSessionStore().Load(stored));
    auto fromFile = newSession();
    ASSERT_EQ(fromFile->LoadSession(), 1);
    EXPECT_EQ(fromFile->GetAccessToken(), offline->GetAccessToken());
    fromFile->Logout();
    EXPECT_FALSE(QFile::exists(file));

    SetTestEndpoints(0, false, {});
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
