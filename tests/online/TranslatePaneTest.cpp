// The translation pane over a page view: translations run off the user-interface thread, a newer
// selection's result replaces the older one's, Copy takes only a translation.
#include "online/TranslatePane.h"

#include "online/Endpoints.h"
#include "online/HttpClient.h"
#include "online/Translation.h"
#include "resources/ResourceIds.h"
#include "tests/servers/TranslateTestServer.h"
#include "ui/DrawButton.h"
#include "ui/controls/MyComboBox.h"

#include "tests/online/CloudFixture.h"
#include "tests/online/TlsFixture.h"
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using testservers::TranslateTestServer;

namespace {

class TranslatePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tls.caFile.empty());
        server = std::make_unique<TranslateTestServer>(tls);
        online::SetTestAuthority(QString::fromStdString(tls.caFile));
        TranslationConfig c;
        c.googleHost = c.baiduHost = c.youdaoHost = QString::fromStdString(server->Host());
        c.googleKey = QString::fromLatin1(TranslateTestServer::kGoogleKey);
        c.youdaoAppKey = QString::fromLatin1(TranslateTestServer::kYoudaoAppKey);
        c.youdaoSecret = QString::fromLatin1(TranslateTestServer::kYoudaoSecret);
        view = std::make_unique<CWnd>();
        view->resize(900, 700);
        view->show();
        pane = new CTranslatePane(view.get());
        ASSERT_TRUE(pane->Create());
        pane->m_config = c; // Baidu has its host and nothing else
        pane->show();
    }
    void TearDown() override
    {
        view.reset();
        online::SetTestAuthority(QString());
    }
    QString Shown() const { return pane->GetResultText(); }

    const testservers::TlsFiles& tls = SharedTestTls();
    std::unique_ptr<TranslateTestServer> server;
    std::unique_ptr<CWnd> view;
    CTranslatePane* pane = nullptr;
};

TEST_F(TranslatePaneTest, StartsOnTheFirstServiceAutoDetectAndTheInterfaceLanguage)
{
    EXPECT_EQ(pane->m_nService, 1);
    EXPECT_EQ(pane->m_nSourceKey, 0);
    EXPECT_EQ(pane->m_nTargetKey, 10); // no language loaded: English
    EXPECT_EQ(pane->GetCombo(IDC_TRANS_PROMPT_SOURCE_COMBO)->GetCount(), 35);
    EXPECT_EQ(pane->GetCombo(IDC_TRANS_PROMPT_SERVICE_COMBO)->GetCount(), 3);
    // Insert has no action and must look it; the other title buttons work.
    EXPECT_FALSE(pane->FindButton(ID_TRANSLATE_INSERT)->IsEnabled());
    for (int command : {ID_TRANSLATE_COPY, ID_TRANSLATE_NAIL, ID_TRANSLATE_CLOSE})
        EXPECT_TRUE(pane->FindButton(command)->IsEnabled()) << command;
}

TEST_F(TranslatePaneTest, ALateServiceLeavesTheWindowResponsive)
{
    auto gate = std::make_shared<testservers::ReplyGate>();
    server->HoldAnswers(gate);
    pane->SetSourceLines(nullptr, {QStringLiteral("Hello brave world")});
    ASSERT_TRUE(WaitUntil([&] { return pane->IsTranslating() && !server->Http().Requests().empty(); }, 30000));
    EXPECT_EQ(Shown(), QStringLiteral("Translating..."));
    // The window's thread runs a posted event while the service holds its answer.
    bool ran = false, ranWhileAsked = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            ranWhileAsked = !gate->IsOpen() && !gate->TimedOut();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&] { return ran; }, 30000));
    EXPECT_TRUE(ranWhileAsked) << "the window waited for the service";
    gate->Open();
    ASSERT_TRUE(WaitUntil([&] { return !pane->IsTranslating(); }, 30000));
    EXPECT_EQ(Shown(), QStringLiteral("en:Hello brave world\n"));
}

TEST_F(TranslatePaneTest, ANewerSelectionShowsOnlyItsOwnResult)
{
    server->SetDelayMs(700);
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != Shown())
            seen << Shown();
    });
    watch.start(5);
    pane->SetSourceLines(nullptr, {QStringLiteral("first")});
    ASSERT_TRUE(WaitUntil([&] { return pane->IsTranslating(); }));
    pane->SetSourceLines(nullptr, {QStringLiteral("second")});
    ASSERT_TRUE(WaitUntil([&] { return Shown() == QStringLiteral("en:second\n"); }, 30000));
    QElapsedTimer settle;
    settle.start();
    WaitUntil([&] { return settle.elapsed() > 1000; });
    EXPECT_EQ(Shown(), QStringLiteral("en:second\n"));
    EXPECT_FALSE(seen.contains(QStringLiteral("en:first\n"))) << seen.join(QLatin1Char('|')).toStdString();
}

// A blank selection made while an older request is out starts no request of its own: the older
// answer must still not show under it.
TEST_F(TranslatePaneTest, ABlankSelectionShowsNoOlderAnswer)
{
    auto gate = std::make_shared<testservers::ReplyGate>();
    server->HoldAnswers(gate);
    pane->SetSourceLines(nullptr, {QStringLiteral("first")});
    ASSERT_TRUE(WaitUntil([&] { return pane->IsTranslating() && !server->Http().Requests().empty(); }, 30000));
    pane->SetSourceLines(nullptr, {});
    gate->Open();
    QElapsedTimer settle;
    settle.start();
    WaitUntil([&] { return !Shown().isEmpty() || settle.elapsed() > 1500; }, 30000);
    EXPECT_EQ(Shown(), QString());
    EXPECT_FALSE(pane->IsTranslating());
}

// "Auto detect" is no target: choosing it leaves the target, and the combo shows it again.
TEST_F(TranslatePaneTest, AutoDetectIsNoTarget)
{
    CMyComboBox* target = pane->GetCombo(IDC_TRANS_PROMPT_TARGET_COMBO);
    ASSERT_NE(target, nullptr);
    const int english = target->GetCurSel();
    ASSERT_GT(english, 0);
    ASSERT_TRUE(target->ChooseByUser(0));
    WaitUntil([&] { return target->GetCurSel() == english; }, 5000);
    EXPECT_EQ(target->GetCurSel(), english);
    EXPECT_EQ(pane->m_nTargetKey, 10);
}

TEST_F(TranslatePaneTest, FailuresAreNamedAndNotCopied)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    pane->GetCombo(IDC_TRANS_PROMPT_SERVICE_COMBO)->ChooseByUser(1); // the unset service
    ASSERT_TRUE(WaitUntil([&] { return pane->m_nService == 4; }));
    pane->SetSourceLines(nullptr, {QStringLiteral("x")});
    ASSERT_TRUE(WaitUntil([&] { return Shown().contains(QStringLiteral("BaiduAppId")); })) << Shown().toStdString();
    pane->ClickButton(ID_TRANSLATE_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    pane->GetCombo(IDC_TRANS_PROMPT_SERVICE_COMBO)->ChooseByUser(2);
    pane->GetCombo(IDC_TRANS_PROMPT_TARGET_COMBO)->ChooseByUser(0); // "Auto detect" is no target
    ASSERT_TRUE(WaitUntil([&] { return pane->m_nService == 6; }));
    EXPECT_EQ(pane->m_nTargetKey, 10);
    pane->SetSourceLines(nullptr, {QStringLiteral("a"), QString(), QStringLiteral("b")});
    ASSERT_TRUE(WaitUntil([&] { return Shown() == QStringLiteral("en:a\nb\n"); }));
    pane->ClickButton(ID_TRANSLATE_COPY);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("en:a\nb\n"));
}

TEST_F(TranslatePaneTest, NailAndCloseKeepThePane)
{
    EXPECT_EQ(pane->IsPinned(), 0);
    pane->ClickButton(ID_TRANSLATE_NAIL);
    EXPECT_EQ(pane->IsPinned(), 1);
    pane->ClickButton(ID_TRANSLATE_CLOSE);
    EXPECT_FALSE(pane->isVisible());
    pane->ClickButton(ID_TRANSLATE_NAIL);
    EXPECT_EQ(pane->IsPinned(), 0);
}

} // namespace
