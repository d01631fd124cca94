// Margin units and the header and footer template file: conversions, round trips, bad files.

#include "engine/EngineXml.h"
#include "engine/PdfEngine.h"
#include "pagedesign/BackgroundTemplate.h"
#include "pagedesign/BatesTemplate.h"
#include "pagedesign/HeaderFooterTemplate.h"
#include "pagedesign/PageDesignUnits.h"
#include "pagedesign/TemplateStore.h"
#include "pagedesign/WatermarkTemplate.h"
#include "resources/ResourceIds.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks how page-design settings pass from typed text or a saved XML file to usable values. The
// unit tests are plain tables; the template tests share a fixture that loads the SDK and owns a
// temporary folder. Their main path fills a struct, turns it into an XML element, writes it, reads
// it back and compares both the attribute names in file order and the rebuilt struct. Hand-written
// XML then shows which values are limited and which fall back to a default.
TEST(PageDesignUnits, ConvertsBetweenTheSixUnits)
{
    // The target unit comes before the source unit, so the first row turns 1 inch into 72 points.
    // A percent counts as 100 points here. An unknown id on either side, such as 99 or 0, returns
    // the value unchanged.
    const struct {
        float value;
        int to, from;
        float expected;
    } cases[] = {
        {1, IDS_UNIT_POINTS, IDS_LENGTH_INCHES, 72},
        {1, IDS_UNIT_POINTS, IDS_UNIT_PICAS, 12},
        {1, IDS_LENGTH_INCHES, IDS_UNIT_PICAS, 1.0f / 6},
        {1, IDS_UNIT_PICAS, IDS_LENGTH_INCHES, 6},
        {1, IDS_UNIT_POINTS, IDS_UNIT_PERCENT, 100},
        {1, IDS_UNIT_PERCENT, IDS_UNIT_POINTS, 0.01f},
        {10, IDS_LENGTH_CENTIMETERS, IDS_LENGTH_MILLIMETERS, 1},
        {1, IDS_LENGTH_MILLIMETERS, IDS_LENGTH_CENTIMETERS, 10},
        {2.54f, IDS_LENGTH_INCHES, IDS_LENGTH_CENTIMETERS, 1},
        {72, IDS_LENGTH_CENTIMETERS, IDS_UNIT_POINTS, 2.54f},
        {5, 99, IDS_LENGTH_INCHES, 5},
        {5, IDS_LENGTH_INCHES, 0, 5},
        {7, IDS_LENGTH_INCHES, IDS_LENGTH_INCHES, 7},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ConvertUnit(c.value, c.to, c.from), c.expected, 1e-4f) << c.to << " <- " << c.from;

    // Converting there and back must give the start value for every ordered pair of listed units.
    // The tolerance grows with the value, 0.0001 up to 1 and 0.01 at 100, because float rounding
    // grows with it too.
    for (int a : kUnitListOrder)
        for (int b : kUnitListOrder)
            for (float v : {0.0f, 0.5f, 3.25f, 100.0f})
                EXPECT_NEAR(ConvertUnit(ConvertUnit(v, a, b), b, a), v, 1e-4f * std::max(1.0f, v)) << a << "/" << b;
}

TEST(PageDesignUnits, BoxTextsBecomeBoundedPoints)
{
    // Leading blanks and trailing letters are ignored, so "  1.5e1pt" reads as 15. Negative
    // numbers, plain words and nan end as 0, and huge values stop at 14400 points. Unlike
    // ConvertUnit, which leaves the value alone, an unknown unit counts as inches here: 0.5 with
    // unit 99 gives 36.
    const struct {
        const char* text;
        int unit;
        float points;
    } cases[] = {
        {"1", IDS_LENGTH_INCHES, 72},       {"2.54", IDS_LENGTH_CENTIMETERS, 72}, {"1", IDS_UNIT_PERCENT, 100},
        {"-3", IDS_LENGTH_INCHES, 0},       {"abc", IDS_LENGTH_INCHES, 0},        {"  1.5e1pt", IDS_UNIT_POINTS, 15},
        {"1e30", IDS_LENGTH_INCHES, 14400}, {"nan", IDS_LENGTH_INCHES, 0},        {"0.5", 99, 36},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MarginToPoints(ParseBoxValue(c.text), c.unit), c.points) << c.text;
}

TEST(PageDesignTemplates, NamesAreChecked)
{
    // A result of 0 accepts the name; any other result is the string id of the message. The length
    // limit includes 100 characters and refuses 101. Trailing blanks are dropped, and a name of
    // blanks alone is refused just like an empty one.
    const struct {
        QString name;
        int result;
        QString cleaned;
    } cases[] = {
        {"Letterhead", 0, "Letterhead"},
        {"trailing  ", 0, "trailing"},
        {QString(101, 'x'), IDS_TOO_LONG_NAME, ""},
        {QString(100, 'x'), 0, QString(100, 'x')},
        {"a/b", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING, ""},
        {"..", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING, ""},
        {".hidden", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING, ""},
        {"a:b", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING, ""},
        {"", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING, ""},
        {"   ", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING, ""},
        {QString::fromUtf8("Entwurf – 草稿"), 0, QString::fromUtf8("Entwurf – 草稿")},
    };
    for (const auto& c : cases) {
        QString cleaned;
        EXPECT_EQ(pagedesign::CheckTemplateName(c.name, &cleaned), c.result) << c.name.toStdString();
        // Refused names make no promise about the cleaned text, so the empty strings in their rows
        // are not compared.
        if (c.result == 0) {
            EXPECT_EQ(cleaned, c.cleaned);
        }
    }
}

// Each test gets its own fixture object and so its own empty folder, which QTemporaryDir deletes
// with the fixture. XML roots held by a test body are destroyed before TearDown unloads the SDK.
class TemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PDF_LoadSDK(), 1); }
    void TearDown() override { PDF_UnLoadSDK(); }
    // Stores the bytes exactly as given, so a test can produce files that WriteTemplate would not.
    // The QFile closes on return, which flushes the data before the caller reads the path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // ASSERT_TRUE needs a function returning void, so a failed open is only recorded here and
        // the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(TemplateFileTest, RoundTripKeepsEveryAttributeInOrder)
{
    HeaderFooterTemplate t;
    t.font = "DejaVu Sans";
    t.fontSize = 13;
    t.color = 0x3366CC;
    t.top = 2.0f;
    t.bottom = 1.25f;
    t.left = 0.3f;
    t.right = 4.0f;
    t.unit = IDS_LENGTH_CENTIMETERS;
    // Empty entries between filled ones show that texts keep their positions. The last text needs
    // escaping for its markup characters and line break, since an XML parser turns a raw line
    // break in an attribute into a space.
    t.texts = {"<<m/d/yy>> ", "", "R", "", "Page <<1 of n>> ", QString::fromUtf8("Entwurf – 草稿\nline 2 & <x>")};
    t.dateFormat = 20;
    t.pageNumberFormat = 4;
    t.startPage = 3;
    t.even = 0;
    t.start = 1;
    t.end = 5;
    XmlRoot root = pagedesign::HeaderFooterToXml(t);
    ASSERT_TRUE(root);
    // The test does not create this folder; saving the first template has to work without it.
    const QString path = pagedesign::TemplatePath(m_dir.filePath("HeaderFooter"), "Letterhead");
    QString error;
    ASSERT_TRUE(pagedesign::WriteTemplate(path, *root, &error)) << error.toStdString();

    XmlRoot back = pagedesign::ReadTemplate(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), "HeaderFooter");
    // The count is asserted first because the loop below indexes both the attributes read and the
    // expected name table up to 21.
    ASSERT_EQ(back->GetAttributeCount(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(back->GetAttributeName(i), QString(pagedesign::HeaderFooterAttributes()[i]));
    const HeaderFooterTemplate read = pagedesign::HeaderFooterFromXml(*back);
    EXPECT_EQ(read.texts, t.texts);
    EXPECT_EQ(read.font, t.font);
    EXPECT_EQ(read.fontSize, 13);
    EXPECT_EQ(read.color, t.color);
    EXPECT_EQ(read.unit, IDS_LENGTH_CENTIMETERS);
    // Margins are compared as points with a tolerance of 0.01, since they pass through text: 1.25
    // cm is about 35.43 points and need not return bit for bit.
    for (auto [a, b] :
         {std::pair{read.top, t.top}, {read.bottom, t.bottom}, {read.left, t.left}, {read.right, t.right}})
        EXPECT_NEAR(MarginToPoints(a, read.unit), MarginToPoints(b, t.unit), 0.01f);
    EXPECT_EQ(
        std::tie(read.dateFormat, read.pageNumberFormat, read.startPage, read.even, read.odd, read.start, read.end),
        std::tie(t.dateFormat, t.pageNumberFormat, t.startPage, t.even, t.odd, t.start, t.end));
    // The listing gives the bare name that was handed to TemplatePath, without folder or
    // extension.
    EXPECT_EQ(pagedesign::ListTemplates(m_dir.filePath("HeaderFooter")), QStringList{"Letterhead"});
}

TEST_F(TemplateFileTest, BadFilesGiveNothingOrSaneValues)
{
    EXPECT_FALSE(pagedesign::ReadTemplate(Write("truncated.xml", "<HeaderFooter Font=\"Ar")));
    EXPECT_FALSE(pagedesign::ReadTemplate(Write("empty.xml", "")));
    EXPECT_FALSE(pagedesign::ReadTemplate(m_dir.filePath("missing.xml")));
    // The filler alone is as long as the limit, so the tag around it pushes the file over. The XML
    // is otherwise well formed, which leaves size as the reason for refusal.
    QByteArray big = "<HeaderFooter Header_Left=\"";
    big += QByteArray(pagedesign::kMaxTemplateBytes, 'a');
    big += "\"/>";
    EXPECT_FALSE(pagedesign::ReadTemplate(Write("big.xml", big)));

    // Well-formed XML is read even under a different root name; sorting out the values is left to
    // HeaderFooterFromXml.
    XmlRoot garbage = pagedesign::ReadTemplate(
        Write("garbage.xml", "<Other margin_top=\"nan\" margin_left=\"1e30\" margin_right=\"-4\" unit=\"99\" "
                             "FontSize=\"5000\" DateFormat=\"77\" PageNumberFormat=\"-3\" Start=\"-9\" End=\"x\"/>"));
    ASSERT_TRUE(garbage);
    const HeaderFooterTemplate t = pagedesign::HeaderFooterFromXml(*garbage);
    EXPECT_EQ(t.unit, IDS_LENGTH_INCHES);
    // A margin that is no number becomes 0.5 and a negative one 1.0, whereas a negative number
    // typed in a box becomes 0. The oversized left margin is held to 14400 points, which is 200
    // inches.
    EXPECT_FLOAT_EQ(t.top, 0.5f);
    EXPECT_FLOAT_EQ(MarginToPoints(t.left, t.unit), 14400.0f);
    EXPECT_FLOAT_EQ(t.right, 1.0f);
    // Numbers beyond a range move to its nearest end: font size 5000 to 72, date format 77 to 20,
    // page number format -3 to 0. A start of -9 becomes -1, the value for an open range.
    EXPECT_EQ(t.fontSize, 72);
    EXPECT_EQ(t.dateFormat, 20);
    EXPECT_EQ(t.pageNumberFormat, 0);
    EXPECT_EQ(t.start, -1);
}

TEST_F(TemplateFileTest, FailedSaveKeepsTheOldFile)
{
    HeaderFooterTemplate t;
    t.texts[0] = "old";
    const QString folder = m_dir.filePath("locked");
    const QString path = pagedesign::TemplatePath(folder, "Keep");
    QString error;
    ASSERT_TRUE(pagedesign::WriteTemplate(path, *pagedesign::HeaderFooterToXml(t), &error));
    // Without write permission on the folder, no file can be created in it or renamed over the
    // saved one.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    t.texts[0] = "new";
    const bool written = pagedesign::WriteTemplate(path, *pagedesign::HeaderFooterToXml(t), &error);
    // Permissions come back before any check can leave the test, so the temporary folder can still
    // be deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (written)
        GTEST_SKIP() << "the folder stays writable for this user (running as root)";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(pagedesign::HeaderFooterFromXml(*pagedesign::ReadTemplate(path)).texts[0], "old");
}

TEST_F(TemplateFileTest, WatermarkTemplatesRoundTripWithoutAPassword)
{
    WatermarkTemplate text;
    text.text = QString::fromUtf8("Entwurf – 草稿");
    text.fontName = "DejaVu Sans";
    text.fontSize = 60;
    text.textColor = 0x0000FF;
    text.relativeScale = 150;
    text.opacity = 40;
    text.rotation = -45;
    text.onTop = 0;
    text.onScreen = 0; // print only
    text.unit = 1;
    text.hAlign = 2;
    text.hValue = 0.25f;
    text.even = 0;
    text.start = 1;
    text.end = 3;
    WatermarkTemplate pdf;
    pdf.type = 2;
    pdf.fileName = "/tmp/source.pdf";
    pdf.pageIndex = 4;
    pdf.onPrint = 0; // screen only
    pdf.fixedPrint = 1;
    // The kind of watermark decides which attributes are written: text and font ones for the
    // first, file name and page index for the second, with the rest shared. Names are compared
    // letter for letter, IsRelativeSacle included, because they are the keys in saved files.
    const struct {
        WatermarkTemplate t;
        QStringList names;
    } cases[] = {
        {text,
         {"Type",
          "AbsoluteScale",
          "Text",
          "FontName",
          "FontSize",
          "clrText",
          "RelativeScale",
          "IsRelativeSacle",
          "Opacity",
          "Rotation",
          "OnTop",
          "OnPrint",
          "OnScreen",
          "FixedPrint",
          "Unit",
          "HorizAlign",
          "HorizValue",
          "VertAlign",
          "VertValue",
          "Even",
          "Odd",
          "Start",
          "End"}},
        {pdf, {"Type",    "AbsoluteScale", "FileName",   "PageIndex", "RelativeScale", "IsRelativeSacle",
               "Opacity", "Rotation",      "OnTop",      "OnPrint",   "OnScreen",      "FixedPrint",
               "Unit",    "HorizAlign",    "HorizValue", "VertAlign", "VertValue",     "Even",
               "Odd",     "Start",         "End"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = pagedesign::TemplatePath(m_dir.filePath("Watermark"), QString("t%1").arg(n++));
        QString error;
        ASSERT_TRUE(pagedesign::WriteTemplate(path, *pagedesign::WatermarkToXml(c.t), &error));
        XmlRoot back = pagedesign::ReadTemplate(path);
        ASSERT_TRUE(back);
        QStringList names;
        for (int i = 0; i < back->GetAttributeCount(); ++i)
            names << back->GetAttributeName(i);
        EXPECT_EQ(names, c.names);
        EXPECT_FALSE(names.contains("Password"));
        // The whole struct is compared, so fields that this kind does not write must come back
        // with their defaults.
        EXPECT_EQ(pagedesign::WatermarkFromXml(*back), c.t);
    }
    XmlRoot garbage = pagedesign::ReadTemplate(
        Write("wm.xml", "<Watermark Type=\"7\" RelativeScale=\"nan\" Opacity=\"1e30\" Unit=\"99\" "
                        "HorizValue=\"1e30\" Rotation=\"720\" Start=\"-5\" OnPrint=\"0.7\" "
                        "OnScreen=\"nan\" FixedPrint=\"2.5\"/>"));
    ASSERT_TRUE(garbage);
    const WatermarkTemplate g = pagedesign::WatermarkFromXml(*garbage);
    EXPECT_EQ(g.type, 0);
    EXPECT_EQ(g.relativeScale, 100);
    EXPECT_EQ(g.opacity, 100);
    // Watermark units are small numbers, not the string ids used by header and footer templates;
    // 99 ends as 5.
    EXPECT_EQ(g.unit, 5);
    EXPECT_EQ(g.hValue, 14400);
    // Rotation is cut off at 360, not wrapped round, which would turn 720 into 0.
    EXPECT_EQ(g.rotation, 360);
    EXPECT_EQ(g.start, -1);
    // Flags are read as numbers and truncated: 0.7 is off, 2.5 on; garbage keeps the default.
    EXPECT_EQ(g.onPrint, 0);
    EXPECT_EQ(g.onScreen, 1);
    EXPECT_EQ(g.fixedPrint, 1);
}

// Attribute names of a template written and read back, in file order.
QStringList WrittenNames(const QString& path, const IPdfEngineXmlElement& root)
{
    QString error;
    EXPECT_TRUE(pagedesign::WriteTemplate(path, root, &error)) << error.toStdString();
    XmlRoot back = pagedesign::ReadTemplate(path);
    QStringList names;
    // An unreadable file gives an empty list, so a caller comparing the full list fails without
    // dereferencing null.
    for (int i = 0; back && i < back->GetAttributeCount(); ++i)
        names << back->GetAttributeName(i);
    return names;
}

TEST_F(TemplateFileTest, BackgroundTemplatesRoundTrip)
{
    BackgroundTemplate colour;
    colour.type = 1;
    colour.color = 0x0000FF;
    colour.rotation = 30;
    colour.opacity = 50;
    colour.relativeScale = 80;
    colour.odd = 0;
    colour.start = 2;
    colour.end = 5;
    BackgroundTemplate pdf;
    pdf.type = 2;
    // The upper-case extension must still come back as type 2.
    pdf.fileName = "/tmp/Source.PDF";
    pdf.pageIndex = 3;
    BackgroundTemplate image;
    image.type = 3;
    image.fileName = QString::fromUtf8("/tmp/Bild – 图.jpg");
    // Every background type ends with these attributes; only the ones in front differ, a colour
    // for type 1, a file for types 2 and 3, and a page index for type 2 alone.
    const QStringList tail = {"Rotation", "Opacity", "RelativeScale", "IsRelativeSacle", "Even", "Odd", "Start", "End"};
    const struct {
        BackgroundTemplate t;
        QStringList names;
    } cases[] = {
        {colour, QStringList{"Type", "BG_Color"} + tail},
        {pdf, QStringList{"Type", "FileName", "PageIndex"} + tail},
        {image, QStringList{"Type", "FileName"} + tail},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = pagedesign::TemplatePath(m_dir.filePath("Background"), QString("b%1").arg(n++));
        // WrittenNames also saves the file that the next line reads, so the two checks must stay
        // in this order.
        EXPECT_EQ(WrittenNames(path, *pagedesign::BackgroundToXml(c.t)), c.names);
        EXPECT_EQ(pagedesign::BackgroundFromXml(*pagedesign::ReadTemplate(path)), c.t) << c.t.fileName.toStdString();
    }
    // The file's extension decides the type; garbage values are clamped.
    XmlRoot garbage = pagedesign::ReadTemplate(
        Write("bg.xml", "<Background Type=\"1\" FileName=\"/x/page.pdf\" PageIndex=\"-4\" Rotation=\"-720\" "
                        "Opacity=\"101\" RelativeScale=\"-150\" End=\"-7\"/>"));
    ASSERT_TRUE(garbage);
    const BackgroundTemplate g = pagedesign::BackgroundFromXml(*garbage);
    // Type 1 in the file gives way to the .pdf extension, which makes it 2.
    EXPECT_EQ(g.type, 2);
    EXPECT_EQ(g.pageIndex, 0);
    EXPECT_EQ(g.rotation, -360);
    EXPECT_EQ(g.opacity, 100);
    // The scale loses its sign, -150 becoming 150, while the rotation above keeps its own and
    // stops at -360.
    EXPECT_EQ(g.relativeScale, 150);
    EXPECT_EQ(g.end, -1);
}

TEST_F(TemplateFileTest, BatesTemplatesRoundTrip)
{
    BatesTemplate t;
    t.font = "DejaVu Sans";
    t.fontSize = 12;
    t.color = 0x00FF00;
    t.opacity = 75;
    t.prefix = "INV-";
    t.suffix = "-A";
    t.startAt = "000017";
    t.top = 0.5f;
    t.right = 1.25f;
    t.unit = IDS_LENGTH_CENTIMETERS;
    // The flags run left, centre, right for the header and then for the footer, so this turns on
    // header right and footer right. Only those two add a Header_Right and a Footer_Right
    // attribute to the expected names.
    t.positions = {0, 0, 1, 0, 0, 1};
    t.even = 0;
    t.start = 1;
    const QString path = pagedesign::TemplatePath(m_dir.filePath("BatesNumbering"), "t");
    EXPECT_EQ(WrittenNames(path, *pagedesign::BatesToXml(t)),
              QStringList({"Font",         "FontSize",     "Color",       "Opacity",       "Prefix",
                           "Suffix",       "StartAt",      "margin_top",  "margin_bottom", "margin_left",
                           "margin_right", "unit",         "HeaderLeft",  "HeaderCenter",  "HeaderRight",
                           "FooterLeft",   "FooterCenter", "FooterRight", "Header_Right",  "Footer_Right",
                           "StartPage",    "Even",         "Odd",         "Start",         "End"}));
    XmlRoot back = pagedesign::ReadTemplate(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(pagedesign::BatesFromXml(*back), t);
    // The token is put together from the other fields: "000017" gives the width 6 and the number
    // 17, followed by prefix and suffix. The width keeps the leading zeros that the number loses.
    EXPECT_EQ(back->GetAttribute("Footer_Right"), "<<Bates Number#6#17#INV-#-A>>");

    BatesTemplate none;
    none.positions = {0, 0, 0, 0, 0, 0};
    const QStringList names =
        WrittenNames(pagedesign::TemplatePath(m_dir.filePath("BatesNumbering"), "n"), *pagedesign::BatesToXml(none));
    EXPECT_FALSE(names.contains("Font")) << "no font chosen";
    EXPECT_FALSE(names.contains("Header_Left")) << "only positions that are on carry the token";

    XmlRoot garbage = pagedesign::ReadTemplate(
        Write("bates.xml", "<BatesNumber FontSize=\"900\" Opacity=\"-1\" unit=\"12\" margin_top=\"nan\" "
                           "HeaderLeft=\"0\" FooterCenter=\"7\"/>"));
    ASSERT_TRUE(garbage);
    // The font size stops at 72 and the opacity at 0, and the unknown unit becomes inches. A top
    // margin of nan gives 0 here, not the 0.5 of a header and footer template.
    const BatesTemplate g = pagedesign::BatesFromXml(*garbage);
    EXPECT_EQ(g.fontSize, 72);
    EXPECT_EQ(g.opacity, 0);
    EXPECT_EQ(g.unit, IDS_LENGTH_INCHES);
    EXPECT_EQ(g.top, 0);
    // Any non-zero flag counts as on and is stored as 1, so the 7 for footer centre sets index 4.
    EXPECT_EQ(g.positions, (std::array<int, 6>{0, 0, 0, 0, 1, 0}));
    // The file has no StartAt, so the default stays, leading zeros included.
    EXPECT_EQ(g.startAt, "0001");
}

} // namespace
