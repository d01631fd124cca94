// The reasons the engine gives for a paragraph it does not edit reach the user in the interface
// language: every reason the engine words is one the table knows, and each reads as the chosen
// language file says.
#include "edit/EditRefusals.h"
#include "app/Language.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString SourceText(const QString& name)
{
    QFile f(QStringLiteral(VOREL_SOURCE_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The texts of the QStringLiteral(...) calls in a piece of source, adjacent literals joined.
QStringList LiteralsIn(const QString& source)
{
    static const QRegularExpression call(R"re(QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re"),
        piece(R"re("((?:[^"\\]|\\.)*)")re");
    QStringList texts;
    for (auto it = call.globalMatch(source); it.hasNext();) {
        QString text;
        const QString pieces = it.next().captured(1);
        for (auto p = piece.globalMatch(pieces); p.hasNext();)
            text += p.next().captured(1);
        texts << text;
    }
    return texts;
}

// Every reason the engine gives for a paragraph it does not edit: the text checks of the structure
// analyser, the paragraph that is gone, and the page parser's blocked text and damaged content.
QStringList EngineReasons()
{
    QStringList reasons;
    const QString analyser = SourceText("engine/mupdf/para/MuStructAnalyser.cpp");
    const qsizetype start = analyser.indexOf("QString ProblemOf(");
    const qsizetype end = analyser.indexOf("\n}\n", start);
    if (start >= 0 && end > start)
        reasons << LiteralsIn(analyser.mid(start, end - start));
    static const QRegularExpression assigned(R"re((?:\*reason|textBlocked|m_damage)\s*=\s*([^;]*);)re");
    for (const char* file : {"engine/mupdf/para/MuParagraph.cpp", "engine/mupdf/objects/MuPageParse.cpp"})
        for (auto it = assigned.globalMatch(SourceText(file)); it.hasNext();)
            reasons << LiteralsIn(it.next().captured(1));
    return reasons;
}

class EditRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("VorelPDFTest");
        QCoreApplication::setApplicationName(QUuid::createUuid().toString(QUuid::WithoutBraces));
        SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    }
    void TearDown() override
    {
        FreeLanguageXml();
        SetLanguageBaseDir(QString());
        QCoreApplication::setOrganizationName(QString());
    }
};

TEST_F(EditRefusals, EveryReasonTheEngineGivesIsShownInTheInterfaceLanguage)
{
    const QStringList reasons = EngineReasons();
    ASSERT_GE(reasons.size(), 15) << "the engine's reasons were not found in its sources";
    const QStringList known = KnownEditRefusals();
    for (const QString& reason : reasons)
        EXPECT_TRUE(known.contains(reason)) << "not translated: " << reason.toStdString();

    // English: the engine's words (the American spelling aside), in the message's frame.
    EXPECT_EQ(EditRefusalMessage("The text uses a Type 3 font."),
              "This text cannot be edited. The text uses a Type 3 font.");
    EXPECT_EQ(TranslateEditRefusal("Something the table does not know."), "Something the table does not know.");

    ASSERT_TRUE(LoadLanguage(15)); // German
    for (const QString& reason : known) {
        const QString shown = TranslateEditRefusal(QString(reason).replace("%1", "7"));
        SCOPED_TRACE(reason.toStdString());
        EXPECT_NE(shown, QString(reason).replace("%1", "7"));
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.contains('7'), reason.contains("%1")) << shown.toStdString();
    }
    EXPECT_EQ(EditRefusalMessage("The page content has 12 damaged operators.").toStdString(),
              "Dieser Text kann nicht bearbeitet werden. Der Seiteninhalt hat 12 beschädigte Operatoren.");
}

} // namespace
