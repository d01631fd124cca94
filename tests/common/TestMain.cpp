// Runs GoogleTest inside a headless Qt application, with a private settings and data home so
// that tests never touch the user's own files, and the fonts of a private fontconfig file (the
// faces the test command installs) so that no result depends on the fonts a machine has. A test
// during which the window thread asked for a document a recording held, not called off, fails
// the program with the lock check's report (engine/LockCheck.h), as does one during which a
// paragraph read again alone differed from the page read whole (the test build's read check).
#include "platform/LockReports.h"
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Names each test after which the lock check holds reports; the program then ends with a failure.
class LockReportListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        for (const std::string& report : vorel::lockcheck::TakeReports()) {
            std::fprintf(stderr, "[  LOCK    ] %s.%s\n%s", test.test_suite_name(), test.name(), report.c_str());
            m_any = true;
        }
    }
    bool Any() const { return m_any; }

private:
    bool m_any = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Another list of fonts only when asked for by name (to try a test without some faces).
    const QByteArray fonts = qgetenv("VOREL_TEST_FONTCONFIG");
    qputenv("FONTCONFIG_FILE", fonts.isEmpty() ? QByteArray(VOREL_SOURCE_DIR "/tests/common/fonts.conf") : fonts);
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
        QDir().mkpath(home.path() + "/run");
        QFile::setPermissions(home.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    auto* reports = new LockReportListener; // owned by GoogleTest's listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(reports);
    const int result = RUN_ALL_TESTS();
    if (reports->Any()) {
        std::fprintf(stderr, "FAILED: a check of the test build reported a fault (above)\n");
        return 1;
    }
    return result;
}
