// The engine's own log: without a hook the library's messages reach Qt's log under the category
// "vorel.engine" (errors as warnings), where logging rules can silence them; a hook takes them
// instead.

#include "engine/EngineLog.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/MuContext.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Logged {
    QtMsgType type;
    std::string category, text;
};
std::vector<Logged>* g_logged = nullptr;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_logged->push_back({type, context.category ? context.category : "", text.toStdString()});
}

class EngineLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_logged = &logged;
        previousHook = SetEngineLogHook({});
        previousHandler = qInstallMessageHandler(Record);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        SetEngineLogHook(previousHook);
        g_logged = nullptr;
    }
    std::vector<Logged> logged;
    EngineLogHook previousHook;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(EngineLogTest, MessagesGoToTheEngineCategory)
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorel.engine.info=true"));
    EngineLogMessage(EngineLogLevel::Error, "broken xref");
    EngineLogMessage(EngineLogLevel::Warning, "unknown colour space");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].category, "vorel.engine");
    EXPECT_EQ(logged[0].type, QtWarningMsg);
    EXPECT_NE(logged[0].text.find("broken xref"), std::string::npos);
    EXPECT_EQ(logged[1].category, "vorel.engine");
    EXPECT_EQ(logged[1].type, QtInfoMsg);
    EXPECT_NE(logged[1].text.find("unknown colour space"), std::string::npos);
}

TEST_F(EngineLogTest, RulesSilenceTheCategoryAndAHookTakesOver)
{
    QLoggingCategory::setFilterRules(QStringLiteral("vorel.engine.warning=false\nvorel.engine.info=false"));
    EngineLogMessage(EngineLogLevel::Error, "silenced");
    EngineLogMessage(EngineLogLevel::Warning, "silenced");
    EXPECT_TRUE(logged.empty());
    QLoggingCategory::setFilterRules(QString());
    std::vector<std::string> hooked;
    SetEngineLogHook([&](EngineLogLevel, const std::string& text) { hooked.push_back(text); });
    EngineLogMessage(EngineLogLevel::Error, "to the hook");
    SetEngineLogHook({});
    EXPECT_EQ(hooked, std::vector<std::string>{"to the hook"});
    EXPECT_TRUE(logged.empty());
}

// The library says a warning given again on a context only once it stops: "... repeated N
// times...". Threads warn side by side, each on its own context; every count reaches the log with
// the warning it counts.
TEST_F(EngineLogTest, ARepeatedWarningIsLoggedWithTheWarningItCounts)
{
    ASSERT_EQ(PDF_LoadSDK(), 1);
    std::mutex mutex;
    std::vector<std::string> hooked;
    SetEngineLogHook([&](EngineLogLevel, const std::string& text) {
        std::lock_guard lock(mutex);
        hooked.push_back(text);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            fz_context* ctx = mu::Ctx();
            for (int k = 0; k < 3; ++k)
                fz_warn(ctx, "broken object %d", t);
            fz_warn(ctx, "other %d", t);
        });
    for (auto& thread : threads)
        thread.join();
    SetEngineLogHook({});
    PDF_UnLoadSDK();
    for (int t = 0; t < 4; ++t) {
        const std::string said = "broken object " + std::to_string(t);
        for (const std::string& want : {said, said + " (repeated 3 times)", "other " + std::to_string(t)})
            EXPECT_EQ(std::count(hooked.begin(), hooked.end(), want), 1) << want;
    }
    EXPECT_EQ(hooked.size(), 12u);
}

} // namespace
