// Font manager: the list built from the installed faces, lookups by face and PostScript name,
// and the mapping of PDF font names to standard fonts and installed faces.
#include "app/AppServicesImpl.h"
#include "app/fonts/BrxEdtFontManager.h"
#include "app/fonts/FontTables.h"
#include "tests/common/TestSupport.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

std::vector<InstalledFace> SampleFaces()
{
    return {
        {"Times New Roman", ANSI_CHARSET, "TimesNewRomanPSMT"},
        {"@SimSun", GB2312_CHARSET, "SimSun"},
        {"宋体", GB2312_CHARSET, "SimSun"},
        {"Arial", ANSI_CHARSET, "ArialMT"},
        {"Arial", GREEK_CHARSET, "ArialMT"},
        {"MS Gothic", SHIFTJIS_CHARSET, "MS-Gothic"},
        {"Microsoft JhengHei", CHINESEBIG5_CHARSET, "MicrosoftJhengHeiRegular"},
        {"Calibri", ANSI_CHARSET, "Calibri"},
        {"Courier New", ANSI_CHARSET, "CourierNewPSMT"},
        {"Symbol", SYMBOL_CHARSET, ""},
    };
}

QStringList Faces(const CBrxEdtFontManager& fm)
{
    QStringList out;
    for (int i = 0; i < fm.GetFontCount(); ++i)
        out << fm.GetFontInfo(i)->lfFaceName;
    return out;
}

PdfFontMatch Installed(const CBrxEdtFontManager& fm, const QString& face)
{
    return {PdfFontMatch::kInstalled, fm.FindFont(face)};
}

} // namespace

TEST(FontManagerList, OrdersByCodePageCharsetThenNameAndSkipsVerticalAndRepeatedFaces)
{
    CBrxEdtFontManager ansi(1252);
    ansi.AddFaces(SampleFaces());
    EXPECT_EQ(Faces(ansi), QStringList({"Arial", "Calibri", "Courier New", "Times New Roman", "Symbol", "MS Gothic",
                                        "宋体", "Microsoft JhengHei"}));
    // Keys number the faces in the order they were added, from 14.
    EXPECT_EQ(ansi.GetRecord(ansi.FindFont("Times New Roman"))->key, 14);
    EXPECT_EQ(ansi.GetRecord(ansi.FindFont("宋体"))->key, 15);

    CBrxEdtFontManager chinese(936);
    chinese.AddFaces(SampleFaces());
    EXPECT_EQ(Faces(chinese).first(), QString("宋体"));
    EXPECT_EQ(chinese.FindFontByKey(GB2312_CHARSET), 0);
    EXPECT_EQ(chinese.FindFontByKey(HEBREW_CHARSET), -1);
}

TEST(FontManagerList, FindsByFaceAndPostScriptName)
{
    CBrxEdtFontManager fm(1252);
    fm.AddFaces(SampleFaces());
    const int times = fm.FindFont("Times New Roman");
    ASSERT_GE(times, 0);
    EXPECT_EQ(fm.FindFont("TimesNewRomanPSMT"), times);
    EXPECT_EQ(fm.FindFont("Courier NewPSMT"), fm.FindFont("Courier New")); // spaces dropped for PS names
    EXPECT_EQ(fm.FindFont(""), -1);
    EXPECT_EQ(fm.FindFont("times new roman"), -1); // exact comparison
    EXPECT_EQ(fm.FindFont("No Such Face"), -1);
    EXPECT_EQ(fm.GetFontInfo(fm.GetFontCount()), nullptr);
    EXPECT_EQ(fm.GetFontInfo(-1), nullptr);
}

TEST(FontManagerMapping, StandardFontsThroughTheAliasTable)
{
    CBrxEdtFontManager fm(1252);
    fm.AddFaces(SampleFaces());
    struct Case {
        PdfFontNames font;
        bool italic, bold;
        int standard;
    } cases[] = {
        {{"ABCDEF+ArialMT", "", "", true}, false, true, 5},      {{"Helvetica", "", "", false}, true, true, 6},
        {{"TimesNewRomanPSMT", "", "", false}, true, false, 11}, {{"Courier", "", "", false}, false, true, 1},
        {{"", "CourierNew", "", false}, true, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fm.MapPdfFont(c.font, 0, 0, c.italic, c.bold, false, false),
                  (PdfFontMatch{PdfFontMatch::kStandard, c.standard}))
            << c.font.name.toStdString() << c.font.familyName.toStdString();
}

TEST(FontManagerMapping, InstalledFacesByFamilyPostScriptCjkNameAndSubstitute)
{
    CBrxEdtFontManager fm(1252);
    fm.AddFaces(SampleFaces());
    // Without style the installed faces are searched; a subset tag is ignored.
    EXPECT_EQ(fm.MapPdfFont({"ABCDEF+Arial", "Arial", "", true}, 0, 0, false, false, false, false),
              Installed(fm, "Arial"));
    EXPECT_EQ(fm.MapPdfFont({"TimesNewRomanPSMT", "", "", false}, 0, 0, false, false, false, false),
              Installed(fm, "Times New Roman"));
    EXPECT_EQ(fm.MapPdfFont({"SimSun", "", "", false}, GB2312_CHARSET, 0, false, false, false, false),
              Installed(fm, "宋体"));
    // A CJK face is also found by its PostScript name given as the family.
    EXPECT_EQ(fm.MapPdfFont({"X", "MicrosoftJhengHeiRegular", "", false}, 0, 0, false, false, false, false),
              Installed(fm, "Microsoft JhengHei"));
    EXPECT_EQ(fm.MapPdfFont({"MyriadPro-Regular", "MyriadPro", "", false}, 0, 0, false, false, false, true),
              Installed(fm, "Calibri"));
    EXPECT_EQ(fm.LookupRealName("SimSun"), QString("宋体"));
    EXPECT_EQ(fm.LookupRealName("Unknown"), QString("Unknown"));
}

// PostScript names keep their letter case: a face named like a page's font in other letters (LyX's
// "cmr10", a TrueType font of its own encoding, beside TeX's CMR10) is another font.
TEST(FontManagerMapping, APostScriptNameInOtherLettersIsAnotherFont)
{
    CBrxEdtFontManager fm(1252);
    std::vector<InstalledFace> faces = SampleFaces();
    faces.push_back({"cmr10", ANSI_CHARSET, "cmr10"});
    fm.AddFaces(faces);
    for (const char* name : {"ABCDEF+CMR10", "ABCDEF+CMR10-Regular", "ABCDEF+Cmr10"})
        EXPECT_EQ(fm.MapPdfFont({name, QString(name).section('+', -1), "", true}, -1, 0, false, false, false, false),
                  PdfFontMatch{})
            << name;
    EXPECT_EQ(fm.MapPdfFont({"ABCDEF+cmr10", "cmr10", "", true}, -1, 0, false, false, false, false),
              Installed(fm, "cmr10"));
}

TEST(FontManagerMapping, CjkNamesThatTheTablesOnceMisspelledNowMatch)
{
    using FontTables::LookupCjkFace;
    EXPECT_EQ(LookupCjkFace("MicrosoftJhengHeiLight"), QString("Microsoft JhengHei Light"));
    EXPECT_EQ(LookupCjkFace("MicrosoftJhengHeiUIRegular"), QString("Microsoft JhengHei UI"));
    EXPECT_EQ(LookupCjkFace("MS Mincho"), QString("MS Mincho"));
    EXPECT_EQ(LookupCjkFace("MS PMincho"), QString("MS PMincho"));
    EXPECT_EQ(FontTables::DefaultFaceForCharset(CHINESEBIG5_CHARSET), QString("Microsoft JhengHei"));
    EXPECT_EQ(FontTables::DefaultFaceForCodePage(1252), QString("Arial"));
    EXPECT_EQ(FontTables::DefaultFaceForCodePage(936), QString("SimSun"));
    EXPECT_EQ(FontTables::StandardAliasNames().size(), 89);
}

TEST(FontManagerMapping, UnknownNamesFallBackToTheCharsetThenToHelveticaOnlyWhenAsked)
{
    CBrxEdtFontManager fm(1252);
    fm.AddFaces(SampleFaces());
    // Nothing of Hebrew here: no match, or Helvetica when the CJK fallback is asked for.
    EXPECT_EQ(fm.MapPdfFont({"NoSuchFont", "", "", false}, HEBREW_CHARSET, 0, false, false, false, false),
              PdfFontMatch{});
    EXPECT_EQ(fm.MapPdfFont({"NoSuchFont", "", "", false}, HEBREW_CHARSET, 0, false, false, true, false),
              (PdfFontMatch{PdfFontMatch::kStandard, 4}));
    // A Japanese font with the CJK fallback goes to the Japanese face.
    EXPECT_EQ(fm.MapPdfFont({"KozMinPr6N", "", "", false}, SHIFTJIS_CHARSET, 0, false, false, true, false),
              Installed(fm, "MS Gothic"));
    const PdfFontMatch empty = fm.MapPdfFont({}, -1, 0, false, false, false, false);
    EXPECT_EQ(empty.kind, PdfFontMatch::kNone);
}

TEST(FontManagerSystem, EnumeratesRealFacesWithPostScriptNamesAndMapsThem)
{
    CBrxEdtFontManager fm(1252);
    fm.EnumInstalledFonts();
    ASSERT_GT(fm.GetFontCount(), 0);
    const QStringList families = QFontDatabase::families();
    ASSERT_TRUE(families.contains("DejaVu Sans")) << "fonts-dejavu-core is a build dependency";
    const int dejavu = fm.FindFont("DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    EXPECT_EQ(fm.GetRecord(dejavu)->postScriptName, QString("DejaVuSans"));
    EXPECT_EQ(fm.FindFont("DejaVuSans"), dejavu);
    EXPECT_EQ(fm.MapPdfFont({"ABCDEF+DejaVuSans", "", "", true}, 0, 0, false, false, false, false),
              (PdfFontMatch{PdfFontMatch::kInstalled, dejavu}));
    // Every default face is one that exists here, unless nothing of its script is installed.
    for (int charset : {0, 1, 2, 128, 129, 134, 136, 161, 204, 222}) {
        const QString face = fm.GetDefaultFontForCharset(charset);
        EXPECT_TRUE(fm.FindFont(face) >= 0 || fm.FindFontByKey(charset) < 0) << charset << face.toStdString();
    }
    EXPECT_GE(fm.FindFont(fm.GetDefaultFontForCodePage()), 0);
    // A name that matches nothing still maps to an installed face of the script.
    const PdfFontMatch unknown = fm.MapPdfFont({"Qwxyzzy", "", "", false}, 0, 0, false, false, false, false);
    EXPECT_EQ(unknown.kind, PdfFontMatch::kInstalled);
    // Another weight of an installed family is found by its PostScript name.
    EXPECT_EQ(fm.MapPdfFont({"ABCDEF+DejaVuSans-Bold", "DejaVuSans", "", true}, -1, 0, false, false, false, false),
              (PdfFontMatch{PdfFontMatch::kInstalled, dejavu}));
    // With no script asked for, a font that is not installed maps to nothing: the face fontconfig
    // would draw in its place is not the page's font, nor is a face only named like it in other
    // letters (LyX's "cmr10" among the tests' fonts).
    for (const char* name : {"Qwxyzzy", "ABCDEF+CMR10"})
        EXPECT_EQ(fm.MapPdfFont({name, QString(name).section('+', -1), "", QString(name).contains('+')}, -1, 0, false,
                                false, false, false),
                  PdfFontMatch{})
            << name;
}

// The faces read ahead on a worker (as a text tool is chosen) are the faces read on the spot: the
// same records in the same order, PostScript names included.
TEST(FontManagerSystem, FacesReadAheadAreTheFacesReadOnTheSpot)
{
    CBrxEdtFontManager here;
    here.EnumInstalledFonts();
    CAppServices services;
    services.ReadInstalledFacesAhead();
    const CBrxEdtFontManager* ahead = services.GetFontManager();
    ASSERT_EQ(ahead->GetFontCount(), here.GetFontCount());
    ASSERT_GT(here.GetFontCount(), 0);
    for (int i = 0; i < here.GetFontCount(); ++i) {
        EXPECT_EQ(ahead->GetRecord(i)->logFont.lfFaceName, here.GetRecord(i)->logFont.lfFaceName) << i;
        EXPECT_EQ(ahead->GetRecord(i)->postScriptName, here.GetRecord(i)->postScriptName) << i;
    }
    EXPECT_EQ(services.GetFontManager(), ahead) << "read once";
}

// The tests' fonts hold one face for the East Asian scripts, the one the install brings (Droid Sans
// Fallback): text typed in any of the four scripts gets that face whole, its kana and its kanji
// alike, instead of a name not installed whose letters the toolkit would take from several faces.
TEST(FontManagerSystem, EveryEastAsianScriptGetsTheInstalledFaceThatHoldsIt)
{
    ASSERT_EQ(vtest::UseEastAsianTestFace(), QStringLiteral("Droid Sans Fallback")) << "fonts-droid-fallback";
    CBrxEdtFontManager fm(1252);
    fm.EnumInstalledFonts();
    for (int charset : {SHIFTJIS_CHARSET, HANGUL_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET})
        EXPECT_EQ(fm.GetDefaultFontForCharset(charset).toStdString(), "Droid Sans Fallback") << charset;
    for (int codePage : {932, 936, 949, 950}) {
        CBrxEdtFontManager local(codePage);
        local.EnumInstalledFonts();
        EXPECT_EQ(local.GetDefaultFontForCodePage().toStdString(), "Droid Sans Fallback") << codePage;
    }
}

TEST(FontManagerApply, HandsDescriptionsOrStandardNamesToTheTarget)
{
    struct Target : IFontApplyTarget {
        QString described, standard;
        int SetFontFromDescription(const LOGFONTW& f, int, int) override
        {
            described = f.lfFaceName;
            return 7;
        }
        int SetStandardFont(const QString& name, int) override
        {
            standard = name;
            return 8;
        }
    } target;
    CBrxEdtFontManager fm(1252);
    fm.AddFaces(SampleFaces());
    EXPECT_EQ(fm.ApplyFont(&target, fm.FindFont("Arial")), 7);
    EXPECT_EQ(target.described, QString("Arial"));
    EXPECT_EQ(fm.ApplyFont(&target, fm.GetFontCount()), 0);
    EXPECT_EQ(fm.ApplyFont(&target, -1), 0);
}
