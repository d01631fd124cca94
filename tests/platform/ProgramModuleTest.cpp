// The program's modules as their loaders meet them: the interface of the caller's version, and the
// reason given for a module that is missing, lacks its entry or is of another version.
#include "platform/ProgramModule.h"
#include "platform/CryptoModule.h"

#include <gtest/gtest.h>

namespace {

// What a caller built against a later crypto interface asks the module for.
struct LaterCryptoInterface {
    static constexpr int kVersion = ICryptoModule::kVersion + 1;
};

TEST(ProgramModule, HandsOutTheInterfaceOfTheCallersVersionOnly)
{
    CProgramModule crypto(kCryptoModuleFile, kCryptoModuleEntry);
    ASSERT_TRUE(crypto.Present()) << "the build puts " << kCryptoModuleFile << " into its bin/ folder";
    QString why = QStringLiteral("untouched");
    ICryptoModule* opened = crypto.Open<ICryptoModule>(&why);
    ASSERT_NE(opened, nullptr) << why.toStdString();
    EXPECT_EQ(why, QStringLiteral("untouched")) << "no reason where it opened";
    EXPECT_EQ(opened, CryptoModule()) << "the module's one object, whichever loader asks";

    EXPECT_EQ(crypto.Open<LaterCryptoInterface>(), nullptr);
    EXPECT_EQ(crypto.Open<LaterCryptoInterface>(&why), nullptr);
    EXPECT_EQ(why, QStringLiteral("vorel_platform_crypto.so is of another version"));
    EXPECT_EQ(crypto.Open<LaterCryptoInterface>(&why, QStringLiteral("the crypto module is older")), nullptr);
    EXPECT_EQ(why, QStringLiteral("the crypto module is older"));
}

TEST(ProgramModule, AModuleThatCannotServeSaysWhy)
{
    const struct {
        const char* file;
        const char* entry;
        const char* reason;
    } cases[] = {
        {"vorel_no_such_module.so", "VorelCrypto", "vorel_no_such_module.so is missing"},
        {kCryptoModuleFile, "VorelNoSuchEntry", "has no entry VorelNoSuchEntry"},
    };
    for (const auto& c : cases) {
        CProgramModule module(c.file, c.entry);
        QString why;
        EXPECT_EQ(module.Open<ICryptoModule>(&why), nullptr) << c.file;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_EQ(why, module.Error()) << "the loader's own reason, not another version";
    }
}

} // namespace
