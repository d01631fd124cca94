// The fonts the main window's first screen asks the toolkit for: only installed families, all of
// them the interface's, so the toolkit makes no substitution sort and one fallback list for all.

#include "app/InterfaceFonts.h"
#include "frame/MainFrame.h"
#include "tests/common/ProcessRun.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLoggingCategory>
#include <QRawFont>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>

#include <mutex>

namespace {

TEST(InterfaceFonts, AskOnlyForInstalledFamiliesInTheirOrder)
{
    const QStringList installed = QFontDatabase::families();
    ASSERT_TRUE(installed.contains(QStringLiteral("DejaVu Sans"))) << "scripts/install-deps.sh installs it";
    const QString missing = QStringLiteral("No Such Face 4711");
    struct Case {
        QStringList wanted, expected;
    };
    const Case cases[] = {
        {{missing, QStringLiteral("DejaVu Sans")}, {QStringLiteral("DejaVu Sans")}},
        {{QStringLiteral("DejaVu Sans"), missing, QStringLiteral("DejaVu Serif")},
         {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")}},
        {{QStringLiteral("dejavu sans")}, {QStringLiteral("dejavu sans")}}, // names match in any case
        {{missing}, {missing}}, // none installed: the toolkit's own substitution picks one
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstalledFamilies(c.wanted), c.expected) << c.wanted.join(',').toStdString();

    for (const QString& face : {QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")})
        for (const QString& family : InterfaceFont(13, QFont::Normal, face).families())
            EXPECT_TRUE(installed.contains(family)) << face.toStdString() << " asks for " << family.toStdString();

    QFont platform(QStringLiteral("Sans Serif"));
    platform.setPointSizeF(9.5);
    const QFont font = InterfaceDefaultFont(platform);
    EXPECT_EQ(font.pointSizeF(), 9.5);
    EXPECT_EQ(font.families(), InterfaceFamilies());
}

// In an East Asian interface language the interface asks for a face of that script after the Latin
// ones, so that a label's kana and kanji (or hangul and hanja) come from one face: among the tests'
// fonts that is Droid Sans Fallback, the face the install brings. Other languages ask for none.
TEST(InterfaceFonts, AnEastAsianLanguageTakesItsLettersFromOneFace)
{
    ASSERT_EQ(vtest::UseEastAsianTestFace(), QStringLiteral("Droid Sans Fallback")) << "fonts-droid-fallback";
    const QStringList latin = InterfaceFamiliesFor(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(latin.contains(QStringLiteral("Droid Sans Fallback")));
    for (const char* name : {"ja_JP", "ko_KR", "zh_CN", "zh_TW", "zh_HK"}) {
        const QStringList families = InterfaceFamiliesFor(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(families.mid(0, latin.size()), latin) << name;
        EXPECT_TRUE(families.mid(latin.size()).contains(QStringLiteral("Droid Sans Fallback"))) << name;
    }
    // A Japanese label is drawn in one face, Latin letters aside.
    QFont font;
    font.setFamilies(InterfaceFamiliesFor(QLocale(QStringLiteral("ja_JP"))));
    font.setPixelSize(13);
    QTextLayout layout(QStringLiteral("テキストを追加"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    faces.removeDuplicates();
    EXPECT_EQ(faces, QStringList{QStringLiteral("Droid Sans Fallback")});
}

// The font requests the toolkit logs while the main window is made, shown and drawn.
QStringList g_requests;
std::mutex g_requestsLock;
QtMessageHandler g_previous = nullptr;

void CollectFontRequests(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "qt.text.font.match") {
        static const QRegularExpression family(QStringLiteral("family: (.*) \\[|NO MATCH FOUND"));
        const QRegularExpressionMatch m = family.match(text);
        if (m.hasMatch()) {
            std::lock_guard<std::mutex> lock(g_requestsLock);
            g_requests << (m.captured(1).isEmpty() ? QStringLiteral("NO MATCH FOUND") : m.captured(1));
        }
        return;
    }
    if (g_previous)
        g_previous(type, context, text);
}

// Fonts that earlier cases of the same run resolved stay in the toolkit's font cache, and a font
// found there is not matched (nor logged) again. Adding an application font and removing it again
// empties that cache.
void ForgetResolvedFonts()
{
    const QString file = vtest::RunTool("fc-match", {"-f", "%{file}", "DejaVu Sans"}).out.trimmed();
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0) << "fc-match named " << file.toStdString();
    ASSERT_TRUE(QFontDatabase::removeApplicationFont(id));
}

TEST(InterfaceFonts, TheMainWindowAsksForTheInterfaceFamiliesOnly)
{
    ASSERT_TRUE(ftest::UseBuiltSkin());
    ftest::TestApp app;
    UseInterfaceDefaultFont();
    ForgetResolvedFonts();
    g_previous = qInstallMessageHandler(CollectFontRequests);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    auto* frame = new CMainFrame();
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->resize(1280, 800);
    frame->show();
    vtest::ProcessEvents();
    (void)frame->grab();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(g_previous);
    app.m_pMainWnd = nullptr;
    delete frame;

    std::lock_guard<std::mutex> lock(g_requestsLock);
    ASSERT_FALSE(g_requests.isEmpty()) << "the toolkit logged no font request";
    const QStringList families = InterfaceFamilies();
    for (const QString& request : g_requests)
        EXPECT_TRUE(families.contains(request)) << request.toStdString() << " is not one of the interface's families";
}

} // namespace
