// The user's secrets outside the settings file: the sealed session file's key and the translation
// services' credentials, moved out of the settings where earlier versions kept them, into owner-only
// files when no secret store answers (the store itself is in SecretServiceStoreTest). A second user
// account, made here, must be unable to read any of it.
#include "app/RegProfile.h"
#include "online/AccountFactory.h"
#include "online/SealedFile.h"
#include "online/SecretStore.h"
#include "online/SessionStore.h"
#include "online/Translation.h"
#include "platform/StandardFolders.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace online;

namespace {

int ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A user account of the machine made for the test (root only), removed when the test ends.
class OtherUser {
public:
    OtherUser() : m_name(QStringLiteral("vorelprobe%1").arg(::getpid() % 100000))
    {
        if (::geteuid() != 0)
            return;
        vtest::RunTool("userdel", {m_name});
        m_made = vtest::RunTool("useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", m_name})
                     .exitCode == 0;
    }
    ~OtherUser()
    {
        if (m_made)
            vtest::RunTool("userdel", {m_name});
    }
    bool Made() const { return m_made; }
    // Exit code of a program run as that user.
    vtest::ProcessResult Run(const QStringList& command) const
    {
        return vtest::RunTool("runuser", QStringList{"-u", m_name, "--"} + command);
    }

private:
    QString m_name;
    bool m_made = false;
};

class Secrets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No desktop secret store here: the owner-only files stand in for it.
        m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName("VorelPDF");
        CRegProfile().DeleteSection("Account");
        CRegProfile().DeleteSection("Online");
        QDir(SecretFilesFolder()).removeRecursively();
    }
    void TearDown() override
    {
        if (!m_bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
    }
    QByteArray m_bus;
};

const char* const kGoogleKey = "AIzaSyTestKeyTestKeyTestKeyTestKey12345";
const char* const kBaiduSecret = "baidu-secret-0f1e2d3c";
const char* const kYoudaoSecret = "youdao-secret-9a8b7c6d";

TEST_F(Secrets, SecretsLeftInTheSettingsByEarlierVersionsMoveOutAndNobodyElseReadsThem)
{
    // An earlier version's settings: the session key and the credentials in clear, readable by all.
    const QByteArray key = NewSessionKey();
    {
        CRegProfile old;
        ASSERT_TRUE(old.SetString("Account", "SessionKey", QString::fromLatin1(key.toBase64())));
        ASSERT_TRUE(old.SetString("Online\\Translate", "GoogleHost", "translate.example"));
        ASSERT_TRUE(old.SetString("Online\\Translate", "GoogleKey", kGoogleKey));
        ASSERT_TRUE(old.SetString("Online\\Translate", "BaiduAppId", "2015063000000001"));
        ASSERT_TRUE(old.SetString("Online\\Translate", "BaiduSecret", kBaiduSecret));
        ASSERT_TRUE(old.SetString("Online\\Translate", "YoudaoSecret", kYoudaoSecret));
    }
    const QString settings = CRegProfile().GetStoreLocation();
    ASSERT_TRUE(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(Bytes(settings).contains(kGoogleKey));

    // They are still read, and leave the settings on the way.
    EXPECT_EQ(SessionFileKey(), key);
    const TranslationConfig config = LoadTranslationConfig();
    EXPECT_EQ(config.googleHost, "translate.example");
    EXPECT_EQ(config.googleKey, kGoogleKey);
    EXPECT_EQ(config.baiduAppId, "2015063000000001");
    EXPECT_EQ(config.baiduSecret, kBaiduSecret);
    EXPECT_EQ(config.youdaoSecret, kYoudaoSecret);
    const QByteArray text = Bytes(settings);
    for (const QByteArray& secret : {key.toBase64(), QByteArray(kGoogleKey), QByteArray(kBaiduSecret),
                                     QByteArray(kYoudaoSecret), QByteArray("2015063000000001")})
        EXPECT_FALSE(text.contains(secret)) << secret.constData();
    EXPECT_TRUE(text.contains("translate.example")) << "the hosts stay settings";
    EXPECT_EQ(ModeOf(settings), 0600);
    EXPECT_EQ(ModeOf(SecretFilesFolder()), 0700);
    for (const QString& name : QDir(SecretFilesFolder()).entryList(QDir::Files))
        EXPECT_EQ(ModeOf(SecretFilesFolder() + "/" + name), 0600) << name.toStdString();

    // Read again from where they went; a save keeps them out of the settings too.
    EXPECT_EQ(SessionFileKey(), key);
    TranslationConfig changed = LoadTranslationConfig();
    EXPECT_EQ(changed.googleKey, kGoogleKey);
    changed.youdaoAppKey = "youdao-app-key-777";
    SaveTranslationConfig(changed);
    EXPECT_FALSE(Bytes(settings).contains("youdao-app-key-777"));
    EXPECT_EQ(LoadTranslationConfig().youdaoAppKey, "youdao-app-key-777");

    // The session sealed under that key, in the file beside it.
    SessionRecord record{"ab@cd.ef", "access-token-5150", "2030-01-01", "refresh-token-6160"};
    ASSERT_TRUE(CreateDefaultSessionStore()->Save(record));
    ASSERT_TRUE(QFile::exists(SessionFilePath()));
    EXPECT_EQ(ModeOf(SessionFilePath()), 0600);

    // A second account on the machine, given a way into the folders (as a 0755 home gives it),
    // reads none of the files and finds none of the secrets.
    OtherUser other;
    if (!other.Made())
        GTEST_SKIP() << "a second user account needs root (useradd, runuser)";
    const QString home = QDir::homePath();
    QDirIterator folders(home, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList opened{home};
    while (folders.hasNext()) {
        const QString folder = folders.next();
        if (folder != SecretFilesFolder())
            opened << folder;
    }
    for (const QString& folder : opened)
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_EQ(other.Run({"ls", home}).exitCode, 0) << "the other user can enter the home folder";
    for (const QString& file : {settings, SessionFilePath(), SecretFilesFolder() + "/session-key",
                                SecretFilesFolder() + "/translate-google-key"})
        EXPECT_NE(other.Run({"cat", file}).exitCode, 0) << file.toStdString();
    for (const QByteArray& secret : {key.toBase64(), QByteArray(kGoogleKey), QByteArray(kBaiduSecret),
                                     QByteArray(kYoudaoSecret), QByteArray("access-token-5150")}) {
        const vtest::ProcessResult found =
            other.Run({"grep", "-r", "-l", "-F", "-s", QString::fromLatin1(secret), home});
        EXPECT_TRUE(found.out.trimmed().isEmpty()) << secret.constData() << " found in " << found.out.toStdString();
    }
}

TEST_F(Secrets, ANewKeyAndNewSettingsAreOwnerOnlyFromTheStart)
{
    QFile::remove(CRegProfile().GetStoreLocation());
    const QByteArray key = SessionFileKey();
    ASSERT_EQ(key.size(), kSessionKeyBytes);
    EXPECT_EQ(SessionFileKey(), key) << "the same key next time";
    EXPECT_EQ(ModeOf(SecretFilesFolder() + "/session-key"), 0600);
    ASSERT_TRUE(CRegProfile().SetString("CmnSettings", "Probe", "1"));
    EXPECT_EQ(ModeOf(CRegProfile().GetStoreLocation()), 0600);
    EXPECT_FALSE(Bytes(CRegProfile().GetStoreLocation()).contains(key.toBase64()));
    // A secret file that others may read is not trusted.
    ASSERT_TRUE(SaveSecret("translate-google-key", kGoogleKey));
    QString value;
    ASSERT_TRUE(LoadSecret("translate-google-key", value));
    EXPECT_EQ(value, kGoogleKey);
    ::chmod(QFile::encodeName(SecretFilesFolder() + "/translate-google-key").constData(), 0644);
    EXPECT_FALSE(LoadSecret("translate-google-key", value));
    // Names that could leave the folder are refused.
    EXPECT_FALSE(SaveSecret("../settings", "x"));
    EXPECT_FALSE(LoadSecret("../settings", value));
}

} // namespace
