// The header and footer dialog on a real engine document: what the user sets reaches the designer
// as the dialog shows it, templates apply their font and size, Cancel leaves the document alone;
// and the page-range popup's fields.

#include "pagedesign/HeaderFooterDlg.h"
#include "engine/PdfEngine.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/BackgroundDlg.h"
#include "pagedesign/BatesDlg.h"
#include "pagedesign/BatesPreviewWnd.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignPrompts.h"
#include "pagedesign/WatermarkDlg.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "tests/common/TestSupport.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ControlClasses.h"
#include "ui/controls/FlatButton.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PageRangePopup, FieldsAndRangesAgree)
{
    const struct {
        DesignPageRange range;
        int count;
        bool allPages;
        int from, to, subset;
    } shown[] = {
        {{-1, -1, 1, 1}, 10, true, 1, 10, 0}, {{0, 9, 1, 1}, 10, true, 1, 10, 0}, {{4, -1, 1, 1}, 10, false, 5, 10, 0},
        {{1, 3, 0, 1}, 10, false, 2, 4, 1},   {{1, 3, 1, 0}, 10, false, 2, 4, 2}, {{20, 30, 1, 1}, 10, true, 1, 10, 0},
    };
    for (const auto& c : shown) {
        const PageRangeFields f = FieldsFromRange(c.range, c.count);
        EXPECT_EQ(std::tie(f.allPages, f.from, f.to, f.subset), std::tie(c.allPages, c.from, c.to, c.subset))
            << c.range.start << ".." << c.range.end;
    }
    const struct {
        PageRangeFields fields;
        bool valid;
        DesignPageRange range;
    } confirmed[] = {
        {{true, 3, 4, 0}, true, {-1, -1, 1, 1}}, {{false, 2, 4, 1}, true, {1, 3, 0, 1}},
        {{false, 2, 99, 2}, true, {1, 9, 1, 0}}, {{false, 5, 4, 0}, false, {}},
        {{false, 0, 4, 0}, false, {}},           {{false, 11, 12, 0}, false, {}},
    };
    for (const auto& c : confirmed) {
        DesignPageRange r;
        EXPECT_EQ(RangeFromFields(c.fields, 10, &r), c.valid) << c.fields.from << "-" << c.fields.to;
        if (c.valid) {
            EXPECT_EQ(r, c.range);
        }
    }
}

// A choice whose odd or even subset leaves no page is found, whatever the range.
TEST(PageRangePopup, SubsetsWithoutPagesAreFound)
{
    const struct {
        DesignPageRange range;
        int count;
        bool pages;
    } cases[] = {
        {{2, 2, 0, 1}, 10, false}, // page 3 alone, even pages only
        {{2, 2, 1, 0}, 10, true},   {{3, 3, 0, 1}, 10, true},  {{2, 3, 0, 1}, 10, true},
        {{-1, -1, 0, 1}, 1, false}, // one page, even pages only
        {{-1, -1, 1, 0}, 1, true},  {{-1, -1, 1, 1}, 1, true}, {{0, 0, 0, 1}, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RangeHasPages(c.range, c.count), c.pages)
            << c.range.start << ".." << c.range.end << " odd " << c.range.odd << " of " << c.count;
}

// The save-template box keeps a name a template file can have while it is typed.
TEST(SaveTemplateName, TypedNamesAreCleaned)
{
    const QString hundred(100, QChar('n'));
    const struct {
        QString typed, previous, kept;
        UINT problem;
    } cases[] = {
        {"a:b", "a", "ab", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING},
        {"<all*of?them|>\\/\"", "x", "allofthem", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING},
        {":", "", "", IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING},
        {"Plain name", "Plain nam", "Plain name", 0},
        {hundred, hundred.left(99), hundred, 0},
        {hundred + "n", hundred, hundred, IDS_TOO_LONG_NAME},
        {"", "a", "", 0},
    };
    for (const auto& c : cases) {
        UINT problem = 99;
        EXPECT_EQ(CleanTemplateName(c.typed, c.previous, &problem), c.kept) << c.typed.toStdString();
        EXPECT_EQ(problem, c.problem) << c.typed.toStdString();
    }
}

class HeaderFooterDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        ASSERT_EQ(PDF_LoadSDK(), 1);
        // A saved file, so that the document starts unmodified.
        IPdfEngineDocument* fresh = PDSDK_NewDocument();
        ASSERT_EQ(fresh->CreateNew(300, 400, 3), 1);
        IPdfEngineCreator* creator = PDSDK_NewCreator();
        const QString path = m_dir.filePath("three.pdf");
        ASSERT_TRUE(creator->Begin(fresh, 12) && creator->SaveAs(path, nullptr, nullptr));
        creator->Release();
        PDSDK_ReleaseDocument(fresh);
        m_doc = PDSDK_NewDocument();
        ASSERT_EQ(m_doc->Load(path, 0), kPdfLoadOk);
        ASSERT_EQ(m_doc->IsDirty(), 0);
        m_designer = m_doc->GetPageDesigner();
        ASSERT_TRUE(m_designer);
    }
    void TearDown() override
    {
        m_doc->Close(0);
        PDSDK_ReleaseDocument(m_doc);
        PDF_UnLoadSDK();
    }
    // Runs the dialog; `body` acts on it once it is up (after the scan for marks), then the dialog
    // ends with `result`.
    template <class Dialog> int Run(Dialog& dlg, const std::function<void()>& body, int result)
    {
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dlg.isVisible() || !dlg.GetPreview())
                return;
            poll.stop();
            body();
            dlg.EndDialog(result);
        });
        poll.start();
        return int(dlg.DoModal());
    }
    QTemporaryDir m_dir;
    CWinApp m_app{QStringLiteral("VorelPDFTest")};
    IPdfEngineDocument* m_doc = nullptr;
    IPdfEnginePageDesigner* m_designer = nullptr;
};

TEST_F(HeaderFooterDlgTest, EditsReachTheDesignerAndCancelKeepsTheDocument)
{
    CHeaderFooterDlg dlg(m_designer, 1, 0);
    dlg.SetTemplateFolder(m_dir.path());
    const int result = Run(
        dlg,
        [&] {
            // What a task switcher and a screen reader get: the caption's '&' is the word.
            EXPECT_EQ(dlg.windowTitle(), "Header&Footer");
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1593, BN_CLICKED),
                            LPARAM(dlg.GetDlgItem(IDC_HEADER_FOOTER_BOTTOM_CENTER)));
            dlg.SetDlgItemText(IDC_HEADER_FOOTER_CONTENT, "Page <<1 of n>> ");
            EXPECT_EQ(m_designer->GetFooterCenter(kDesignHeaderFooter), "Page <<1 of n>> ");
            EXPECT_EQ(dlg.GetPreview()->GetPage(), 1);
            EXPECT_EQ(dlg.GetPreview()->m_bApplied, 1);
            // Emptying the band's only text empties it in the designer too.
            dlg.SetDlgItemText(IDC_HEADER_FOOTER_CONTENT, "");
            EXPECT_EQ(m_designer->HasContent(kDesignHeaderFooter), 0);
            dlg.SetDlgItemText(IDC_HEADER_FOOTER_CONTENT, "Kept");
            dlg.SetDlgItemText(IDC_HEADER_FOOTER_MARGIN_BOTTOM, "2.54");
            float l, r, t, b;
            m_designer->GetMargins(kDesignHeaderFooter, &l, &r, &t, &b);
            EXPECT_NEAR(b, 2.54f * 72, 0.01f);
            dlg.SetDlgItemText(IDC_HEADER_FOOTER_MARGIN_LEFT, "-3");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_HEADER_FOOTER_MARGIN_LEFT), "0");
        },
        IDCANCEL);
    EXPECT_EQ(result, IDCANCEL);
    // Cancel keeps the settings in the designer, never in the document.
    EXPECT_EQ(m_designer->GetFooterCenter(kDesignHeaderFooter), "Kept");
    EXPECT_EQ(m_doc->IsDirty(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_designer->PageHasHeaderFooter(i, 0), 0);
}

TEST_F(HeaderFooterDlgTest, TemplatesApplyEverythingTheyShow)
{
    HeaderFooterTemplate t;
    t.font = "Courier";
    t.fontSize = 24;
    t.color = 0x0000FF; // COLORREF red
    t.unit = IDS_LENGTH_CENTIMETERS;
    t.top = 2.0f;
    t.texts[2] = "<<yyyy-mm-dd>> ";
    t.start = 1;
    t.end = 2;
    t.even = 0;
    CHeaderFooterDlg dlg(m_designer, 0, 0);
    dlg.SetTemplateFolder(m_dir.path());
    Run(
        dlg,
        [&] {
            dlg.ApplyTemplate(t);
            float size = 0;
            EXPECT_EQ(m_designer->GetFont(kDesignHeaderFooter, &size, nullptr, nullptr), 1);
            auto* fonts = dlg.GetDlgItemAs<CBrxEdtComboBox>(IDC_HEADER_FOOTER_FONT_LIST);
            ASSERT_TRUE(fonts);
            QString shown;
            fonts->GetItemText(fonts->GetCurSel(), shown);
            EXPECT_EQ(m_designer->GetFontName(kDesignHeaderFooter), shown);
            EXPECT_EQ(size, 24.0f);
            EXPECT_EQ(m_designer->GetColor(kDesignHeaderFooter), 0xFF0000);
            float l, r, top, b;
            m_designer->GetMargins(kDesignHeaderFooter, &l, &r, &top, &b);
            EXPECT_NEAR(top, 2.0f / 2.54f * 72, 0.01f);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_HEADER_FOOTER_MARGIN_TOP), "2.0");
            int start, end, odd, even;
            m_designer->GetPageRange(kDesignHeaderFooter, &start, &end, &odd, &even);
            EXPECT_EQ(std::tie(start, end, odd, even), std::tie(t.start, t.end, t.odd, t.even));
            const HeaderFooterTemplate back = dlg.CurrentSettings();
            EXPECT_EQ(back.texts, t.texts);
            EXPECT_EQ(back.unit, t.unit);
            EXPECT_EQ(back.color, t.color);
            EXPECT_NEAR(back.top, t.top, 0.01f);
        },
        IDOK);
}

// Apply with a source that cannot be drawn says why and keeps the dialog open; nothing is stamped.
TEST_F(HeaderFooterDlgTest, WatermarkApplyRefusesAnUnusableSource)
{
    CwatermarksettinDlg dlg(m_designer, 0);
    QStringList messages;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        messages << text;
        return IDOK;
    });
    const int result = Run(
        dlg,
        [&] {
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            EXPECT_TRUE(dlg.isVisible()) << "an empty text is not applied";
            dlg.CheckDlgButton(IDC_WATERMARK_SOURCE_TEXT, 0);
            dlg.CheckDlgButton(IDC_WATERMARK_SOURCE_IMAGE, 1);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WATERMARK_SOURCE_IMAGE, BN_CLICKED), 0);
            dlg.SetDlgItemText(IDC_WATERMARK_IMAGE_PATH, m_dir.filePath("missing.png"));
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            EXPECT_TRUE(dlg.isVisible()) << "a missing image is not applied";
            QFile notes(m_dir.filePath("notes.txt"));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("just words\n") > 0);
            notes.close();
            dlg.SetDlgItemText(IDC_WATERMARK_IMAGE_PATH, notes.fileName());
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            EXPECT_TRUE(dlg.isVisible()) << "a text file is not applied";
        },
        IDCANCEL);
    SetMessageBoxResponder({});
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].startsWith("The watermark source cannot be used")) << messages[1].toStdString();
    // A file that is there but no picture is named as such, and the watermark as the watermark.
    EXPECT_EQ(messages[2], "The watermark source cannot be used: \"notes.txt\" is not an image or PDF file");
    EXPECT_EQ(m_doc->IsDirty(), 0);
}

// A protected PDF chosen as the watermark keeps its password, held in memory only, while the page
// box changes and across a switch to the text source and back; typing another file drops it.
TEST_F(HeaderFooterDlgTest, WatermarkPdfSourceKeepsItsPasswordWhileTheFileStays)
{
    const QString locked = vtest::Fixture("engine/aes256-user-owner.pdf");
    m_designer->SetSource(kDesignWatermark, kDesignSourcePdf, QString(), locked, "user", 0);
    CwatermarksettinDlg dlg(m_designer, 1);
    Run(
        dlg,
        [&] {
            EXPECT_EQ(dlg.GetDlgItemText(IDC_WATERMARK_PDF_PATH), locked);
            // Only the PDF source's own controls are shown.
            EXPECT_FALSE(dlg.GetDlgItem(IDC_WATERMARK_PDF_BROWSE)->isHidden());
            EXPECT_TRUE(dlg.GetDlgItem(IDC_WATERMARK_IMAGE_BROWSE)->isHidden());
            EXPECT_TRUE(dlg.GetDlgItem(IDC_WATERMARK_TEXT)->isHidden());
            dlg.SetDlgItemText(IDC_DESIGN_PDF_PAGE, "1");
            EXPECT_EQ(m_designer->GetSourcePassword(kDesignWatermark), QByteArray("user"));
            QString reason;
            EXPECT_EQ(m_designer->CheckSource(kDesignWatermark, &reason), 1) << reason.toStdString();
            // To the text source and back: the file comes back with its password.
            const auto choose = [&](int on, int off) {
                dlg.CheckDlgButton(off, 0);
                dlg.CheckDlgButton(on, 1);
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(on, BN_CLICKED), 0);
            };
            choose(IDC_WATERMARK_SOURCE_TEXT, IDC_WATERMARK_SOURCE_PDF);
            EXPECT_EQ(m_designer->GetSourceType(kDesignWatermark), kDesignSourceText);
            choose(IDC_WATERMARK_SOURCE_PDF, IDC_WATERMARK_SOURCE_TEXT);
            EXPECT_EQ(m_designer->GetFileName(kDesignWatermark), locked);
            EXPECT_EQ(m_designer->GetSourcePassword(kDesignWatermark), QByteArray("user"));
            EXPECT_EQ(m_designer->CheckSource(kDesignWatermark, &reason), 1) << reason.toStdString();
            dlg.SetDlgItemText(IDC_WATERMARK_PDF_PATH, m_dir.filePath("three.pdf"));
            EXPECT_TRUE(m_designer->GetSourcePassword(kDesignWatermark).isEmpty()) << "not handed to another file";
        },
        IDCANCEL);
}

// The background's controls keep their values in range and the designer's scale positive (a typed
// rotation is taken as typed, the step buttons keep it within a turn); Apply without a colour or
// file says so and keeps the dialog open.
TEST_F(HeaderFooterDlgTest, BackgroundControlsClampAndApplyNeedsASource)
{
    CBackgroundDlg dlg(m_designer, 0, 0);
    dlg.SetTemplateFolder(m_dir.path());
    QStringList messages;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        messages << text;
        return IDOK;
    });
    auto click = [&](int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dlg.GetDlgItem(id))); };
    const int result = Run(
        dlg,
        [&] {
            float scale = 0, rotation = 0, opacity = 0;
            click(IDC_DESIGN_OPACITY_PLUS);
            click(IDC_DESIGN_SCALE_MINUS);
            m_designer->GetAppearance(kDesignBackground, &scale, &rotation, &opacity);
            EXPECT_FLOAT_EQ(opacity, 1.0f) << "never above 100 %";
            EXPECT_FALSE(dlg.GetDlgItem(IDC_DESIGN_OPACITY_PLUS)->isEnabled());
            EXPECT_NEAR(scale, 0.99f, 1e-5f) << "the same sign from every control";
            for (int i = 0; i < 600; ++i)
                click(IDC_DESIGN_SCALE_PLUS);
            m_designer->GetAppearance(kDesignBackground, &scale, &rotation, &opacity);
            EXPECT_FLOAT_EQ(scale, 5.0f);
            EXPECT_FALSE(dlg.GetDlgItem(IDC_DESIGN_SCALE_PLUS)->isEnabled());
            dlg.CheckDlgButton(IDC_APPEARANCE_ROTATE_0, 0);
            dlg.CheckDlgButton(IDC_DESIGN_CUSTOM, 1);
            click(IDC_DESIGN_CUSTOM);
            for (const auto& [typed, expected] : {std::pair{"400", 400.0f}, {"-720", -720.0f}, {"abc", 0.0f}}) {
                dlg.SetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION, typed);
                m_designer->GetAppearance(kDesignBackground, &scale, &rotation, &opacity);
                EXPECT_FLOAT_EQ(rotation, expected) << typed;
            }
            // The step buttons keep the angle within a turn either way.
            dlg.SetDlgItemText(IDC_DESIGN_CUSTOM_ROTATION, "400");
            click(IDC_DESIGN_ROTATE_UP);
            m_designer->GetAppearance(kDesignBackground, &scale, &rotation, &opacity);
            EXPECT_FLOAT_EQ(rotation, 360.0f);
            click(IDOK);
            EXPECT_TRUE(dlg.isVisible()) << "no colour chosen yet";
            EXPECT_EQ(messages.size(), 1);
        },
        IDCANCEL);
    SetMessageBoxResponder({});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_doc->IsDirty(), 0);
}

// Pixels of a picture darker than a light grey.
int DarkPixels(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            dark += qGray(rgb.pixel(x, y)) < 150;
    return dark;
}

// A background dialog shows in its preview and its demo area what it says is chosen: the page as
// it is while "Color" is checked without a colour (also when opened again after Cancel), and the
// colour once the designer has one.
TEST_F(HeaderFooterDlgTest, BackgroundPreviewShowsWhatTheDialogSaysIsChosen)
{
    const struct {
        const char* what;
        int color; // set in the designer before the dialog opens; -2 leaves it as it is
        bool colored;
    } cases[] = {
        {"a fresh design", -2, false},
        {"opened again after Cancel", -2, false},
        {"a blue colour chosen", 0x0000FF, true},
    };
    for (const auto& c : cases) {
        if (c.color != -2) {
            m_designer->SetSource(kDesignBackground, kDesignSourceColor, QString(), QString(), QByteArray(), 0);
            m_designer->SetColor(kDesignBackground, c.color);
        }
        CBackgroundDlg dlg(m_designer, 0, 0);
        dlg.SetTemplateFolder(m_dir.path());
        Run(
            dlg,
            [&] {
                EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_BACKGROUND_SOURCE_COLOR)) << c.what;
                auto* swatch = dlg.GetDlgItemAs<CBrxEdtFlatButton>(IDC_BACKGROUND_COLOR);
                ASSERT_TRUE(swatch);
                EXPECT_EQ(swatch->GetColor(), c.colored ? RGB(0, 0, 255) : RGB(255, 255, 255)) << c.what;
                CWnd* demo = dlg.GetDlgItem(IDC_DESIGN_SOURCE_THUMBNAIL);
                ASSERT_TRUE(demo);
                const QImage demoPicture = demo->grab().toImage();
                const QColor middle = demoPicture.pixelColor(demoPicture.rect().center());
                EXPECT_EQ(middle, c.colored ? QColor(0, 0, 255) : QColor(Qt::white)) << c.what;
                ASSERT_TRUE(vtest::WaitUntil([&] { return !dlg.GetPreview()->IsDrawing(); }));
                const QImage preview = dlg.GetPreview()->grab().toImage();
                ASSERT_FALSE(preview.isNull());
                // The page is blank: without a colour nothing on it is dark; blue fills it.
                const int dark = DarkPixels(preview);
                if (c.colored)
                    EXPECT_GT(dark, preview.width() * preview.height() / 3) << c.what;
                else
                    EXPECT_EQ(dark, 0) << c.what;
            },
            IDCANCEL);
    }
    EXPECT_EQ(m_doc->IsDirty(), 0);
}

// The previews and the watermark's section labels carry the numbers the language files and the
// other dialogs' templates use; the watermark's four section labels are drawn bold.
TEST_F(HeaderFooterDlgTest, PreviewsAndSectionLabelsCarryTheirNumbers)
{
    const std::pair<int, int> numbers[] = {
        {IDC_DESIGN_PREVIEW, 1149},           {IDC_BACKGROUND_PREVIEW, 1315},    {IDC_BATES_PREVIEW, 1364},
        {IDC_WATERMARK_ROTATION_LABEL, 1320}, {IDC_WATERMARK_SCALE_LABEL, 1563}, {IDC_WATERMARK_OPACITY_LABEL, 1322},
        {IDC_WATERMARK_POSITION_LABEL, 1333},
    };
    for (const auto& [id, number] : numbers)
        EXPECT_EQ(id, number);

    auto check = [&](CPageDesignDialog& dlg, int previewId) {
        dlg.SetTemplateFolder(m_dir.path());
        Run(
            dlg,
            [&] {
                EXPECT_EQ(dlg.GetDlgItem(previewId), dlg.GetPreview()) << previewId;
                if (previewId != IDC_DESIGN_PREVIEW || !dynamic_cast<CwatermarksettinDlg*>(&dlg))
                    return;
                for (int label : {IDC_WATERMARK_ROTATION_LABEL, IDC_WATERMARK_SCALE_LABEL, IDC_WATERMARK_OPACITY_LABEL,
                                  IDC_WATERMARK_POSITION_LABEL}) {
                    CWnd* w = dlg.GetDlgItem(label);
                    ASSERT_TRUE(w) << label;
                    EXPECT_TRUE(w->font().bold()) << label;
                }
            },
            IDCANCEL);
    };
    CBackgroundDlg background(m_designer, 0, 0);
    check(background, IDC_BACKGROUND_PREVIEW);
    CBatesDlg bates(m_designer, 0);
    check(bates, IDC_BATES_PREVIEW);
    CHeaderFooterDlg headerFooter(m_designer, 0, 0);
    check(headerFooter, IDC_DESIGN_PREVIEW);
    CwatermarksettinDlg watermark(m_designer, 0);
    check(watermark, IDC_DESIGN_PREVIEW);
}

// The PDF page box takes a typed number only after the typing pauses, clamped to the source's
// pages; Apply takes a number still waiting.
TEST_F(HeaderFooterDlgTest, BackgroundPdfPageWaitsForTyping)
{
    m_designer->SetSource(kDesignBackground, kDesignSourcePdf, QString(), m_dir.filePath("three.pdf"), QByteArray(), 0);
    CBackgroundDlg dlg(m_designer, 0, 1);
    dlg.SetTemplateFolder(m_dir.path());
    const int result = Run(
        dlg,
        [&] {
            dlg.SetDlgItemText(IDC_DESIGN_PDF_PAGE, "1");
            dlg.SetDlgItemText(IDC_DESIGN_PDF_PAGE, "12");
            EXPECT_EQ(m_designer->GetPageIndex(kDesignBackground), 0) << "nothing taken while typing";
            (void)vtest::WaitUntil([&] { return m_designer->GetPageIndex(kDesignBackground) != 0; });
            EXPECT_EQ(m_designer->GetPageIndex(kDesignBackground), 2) << "12 is clamped to the last of 3 pages";
            EXPECT_EQ(dlg.GetDlgItemText(IDC_DESIGN_PDF_PAGE), "3");
            dlg.SetDlgItemText(IDC_DESIGN_PDF_PAGE, "2");
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(dlg.GetDlgItem(IDOK)));
            EXPECT_FALSE(dlg.isVisible()) << "Apply accepted";
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_designer->GetPageIndex(kDesignBackground), 1) << "Apply takes the page typed last";
}

// The Bates dialog's number and positions reach the designer as token and values; Apply with no
// position or with numbers past the 64-bit range says so and keeps the dialog open.
// The watermark's offsets: typed numbers wait half a second, the step buttons move by one at once
// (whole numbers shown without decimals), and Apply takes a number still waiting.
TEST_F(HeaderFooterDlgTest, WatermarkOffsetsWaitForTypingAndStep)
{
    m_designer->SetSource(kDesignWatermark, kDesignSourceText, "DRAFT", QString(), QByteArray(), 0);
    CwatermarksettinDlg dlg(m_designer, 1);
    dlg.SetTemplateFolder(m_dir.path());
    const auto offsets = [&] {
        float h = 0, v = 0;
        m_designer->GetPosition(kDesignWatermark, nullptr, nullptr, nullptr, &h, nullptr, &v);
        return std::pair{h, v};
    };
    const int result = Run(
        dlg,
        [&] {
            auto click = [&](int id) {
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dlg.GetDlgItem(id)));
            };
            // Inches: one inch is 72 points.
            dlg.SetDlgItemText(IDC_WATERMARK_HORIZONTAL, "1");
            dlg.SetDlgItemText(IDC_WATERMARK_HORIZONTAL, "2");
            EXPECT_FLOAT_EQ(offsets().first, 0) << "nothing taken while typing";
            (void)vtest::WaitUntil([&] { return offsets().first != 0; });
            EXPECT_FLOAT_EQ(offsets().first, 144);
            click(IDC_WATERMARK_VERTICAL_DOWN);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_WATERMARK_VERTICAL), "-1");
            EXPECT_FLOAT_EQ(offsets().second, -72);
            dlg.SetDlgItemText(IDC_WATERMARK_VERTICAL, "0.5");
            click(IDC_WATERMARK_VERTICAL_UP);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_WATERMARK_VERTICAL), "1.50");
            dlg.SetDlgItemText(IDC_WATERMARK_HORIZONTAL, "3");
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(dlg.GetDlgItem(IDOK)));
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_FLOAT_EQ(offsets().first, 216) << "Apply takes the number typed last";
    EXPECT_FLOAT_EQ(offsets().second, 108);
}

// The watermark's size box takes a typed size as a chosen one: one the list does not hold, and 0,
// which becomes 8; choosing from the list goes on working.
TEST_F(HeaderFooterDlgTest, WatermarkSizeBoxTakesATypedSize)
{
    m_designer->SetSource(kDesignWatermark, kDesignSourceText, "DRAFT", QString(), QByteArray(), 0);
    CwatermarksettinDlg dlg(m_designer, 1);
    dlg.SetTemplateFolder(m_dir.path());
    const auto size = [&] {
        float points = 0;
        m_designer->GetFont(kDesignWatermark, &points, nullptr, nullptr);
        return points;
    };
    Run(
        dlg,
        [&] {
            auto* list = dlg.GetDlgItemAs<CBrxEdtComboBox>(IDC_WATERMARK_SIZE_LIST);
            ASSERT_NE(list, nullptr);
            auto* edit = dynamic_cast<CEdit*>(list->m_pEdit.data());
            ASSERT_NE(edit, nullptr);
            QLineEdit* line = edit->GetLineEdit();
            line->selectAll();
            QTest::keyClicks(line, "30");
            EXPECT_FLOAT_EQ(size(), 30.0f);
            line->selectAll();
            QTest::keyClicks(line, "0");
            EXPECT_EQ(line->text(), "8");
            EXPECT_FLOAT_EQ(size(), 8.0f);
            list->SelectItem(list->GetItem(list->FindString("48")));
            EXPECT_EQ(line->text(), "48");
            EXPECT_TRUE(vtest::WaitUntil([&] { return size() == 48.0f; }));
        },
        IDCANCEL);
}

TEST_F(HeaderFooterDlgTest, BatesNumberAndPositionsReachTheDesigner)
{
    CBatesDlg dlg(m_designer, 0);
    dlg.SetTemplateFolder(m_dir.path());
    QStringList messages;
    SetMessageBoxResponder([&](const QString& text, const QString&, UINT) {
        messages << text;
        return IDOK;
    });
    auto click = [&](int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dlg.GetDlgItem(id))); };
    Run(
        dlg,
        [&] {
            // An untouched dialog stamps the digits it shows.
            EXPECT_EQ(dlg.GetDlgItemText(IDC_BATES_START), "0001");
            EXPECT_EQ(m_designer->GetBatesDigits(), 4);
            EXPECT_EQ(m_designer->GetHeaderLeft(kDesignBates), "<<Bates Number#4#1>>");
            float l = -1, r = -1, t = -1, b = -1;
            m_designer->GetMargins(kDesignBates, &l, &r, &t, &b);
            EXPECT_EQ(std::tie(l, r, t, b), std::make_tuple(0.0f, 0.0f, 0.0f, 0.0f));
            const struct {
                const char* start;
                int digits;
                qint64 value;
            } cases[] = {{"12", 4, 12}, {"000012", 6, 12}, {"abc", 4, 0}};
            for (const auto& c : cases) {
                dlg.SetDlgItemText(IDC_BATES_START, c.start);
                EXPECT_EQ(m_designer->GetBatesDigits(), c.digits) << c.start;
                EXPECT_EQ(m_designer->GetBatesStart(), c.value) << c.start;
            }
            dlg.SetDlgItemText(IDC_BATES_PREFIX, "INV-");
            dlg.SetDlgItemText(IDC_BATES_START, "000017");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_BATES_NUMBER_PREVIEW), "INV-000017");
            click(CHeaderFooterDlg::kPositions[5]);
            click(CHeaderFooterDlg::kPositions[0]);
            EXPECT_EQ(dlg.Positions(), (std::array<int, 6>{0, 0, 0, 0, 0, 1}));
            EXPECT_TRUE(m_designer->GetHeaderLeft(kDesignBates).isEmpty());
            EXPECT_EQ(m_designer->GetFooterRight(kDesignBates), "<<Bates Number#6#17#INV->>");

            click(CHeaderFooterDlg::kPositions[5]);
            click(IDOK);
            EXPECT_TRUE(dlg.isVisible()) << "no position chosen";
            click(CHeaderFooterDlg::kPositions[5]);
            dlg.SetDlgItemText(IDC_BATES_START, "99999999999999999999");
            click(IDOK);
            EXPECT_TRUE(dlg.isVisible()) << "the last pages' numbers would not fit";
            dlg.SetDlgItemText(IDC_BATES_START, "-5");
            click(IDOK);
            EXPECT_TRUE(dlg.isVisible()) << "a negative start";
            ASSERT_EQ(messages.size(), 3);
            EXPECT_TRUE(messages[1].contains("smaller")) << messages[1].toStdString();
            EXPECT_TRUE(messages[2].contains("negative")) << messages[2].toStdString();
            EXPECT_FALSE(messages[2].contains("smaller")) << messages[2].toStdString();
        },
        IDCANCEL);
    SetMessageBoxResponder({});
}

// The Bates preview draws the page on a grey ground inside a white frame with a black outline, with
// no margin guides (the header and footer preview, on white, has them), touching the top and bottom
// of a tall page, and never larger than the page is at the screen's resolution.
TEST_F(HeaderFooterDlgTest, BatesPreviewDrawsThePageOnItsGroundWithAnOutlineAndNoGuides)
{
    const QColor ground(0xE1, 0xE4, 0xE7), guide(0xFF, 0x8F, 0xC0);
    const auto count = [](const QImage& picture, const QColor& colour) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                n += QColor(rgb.pixel(x, y)) == colour;
        return n;
    };
    CHeaderFooterDlg headerFooter(m_designer, 0, 0);
    headerFooter.SetTemplateFolder(m_dir.path());
    Run(
        headerFooter,
        [&] {
            ASSERT_TRUE(vtest::WaitUntil([&] { return !headerFooter.GetPreview()->IsDrawing(); }));
            const QImage preview = headerFooter.GetPreview()->grab().toImage();
            EXPECT_EQ(preview.pixelColor(0, 0), QColor(Qt::white));
            EXPECT_GT(count(preview, guide), 0) << "the header and footer preview shows its margins";
        },
        IDCANCEL);
    CBatesDlg bates(m_designer, 0);
    bates.SetTemplateFolder(m_dir.path());
    Run(
        bates,
        [&] {
            CDynamicPreviewWnd* window = bates.GetPreview();
            ASSERT_TRUE(vtest::WaitUntil([&] { return !window->IsDrawing(); }));
            const QImage preview = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(preview.isNull());
            EXPECT_EQ(preview.pixelColor(0, 0), ground);
            EXPECT_EQ(preview.pixelColor(preview.width() - 1, preview.height() / 2), ground);
            EXPECT_EQ(count(preview, guide), 0);
            // The 300 x 400 page is taller than the window's shape: it spans the height, and the
            // outline's columns stand just outside the picture.
            const int middle = preview.height() / 2;
            int left = 0;
            while (left < preview.width() && preview.pixelColor(left, middle) == ground)
                ++left;
            int right = preview.width() - 1;
            while (right > 0 && preview.pixelColor(right, middle) == ground)
                --right;
            EXPECT_EQ(preview.pixelColor(left, middle), QColor(Qt::black));
            EXPECT_EQ(preview.pixelColor(right, middle), QColor(Qt::black));
            EXPECT_EQ(preview.pixelColor(left + 1, middle), QColor(Qt::white));
            EXPECT_EQ(preview.pixelColor((left + right) / 2, 0), QColor(Qt::black));
            EXPECT_EQ(preview.pixelColor((left + right) / 2, preview.height() - 1), QColor(Qt::black));
            EXPECT_NEAR(double(right - left - 1) / preview.height(), 300.0 / 400.0, 0.02);
            EXPECT_EQ(window->GetPicture().deviceIndependentSize().height(), preview.height());
        },
        IDCANCEL);
}

TEST(BatesPreview, ASmallPageIsNotEnlarged)
{
    RegisterSkinnedControlClasses();
    CWinApp app{QStringLiteral("VorelPDFTest")};
    ASSERT_EQ(PDF_LoadSDK(), 1);
    {
        IPdfEngineDocument* doc = PDSDK_NewDocument();
        ASSERT_EQ(doc->CreateNew(72, 36, 1), 1); // one inch by half an inch
        IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
        ASSERT_TRUE(designer);
        CBatesPreviewWnd preview(designer, kDesignBates);
        preview.resize(300, 300);
        preview.SetPage(0);
        ASSERT_TRUE(vtest::WaitUntil([&] { return !preview.IsDrawing(); }));
        const QSizeF drawn = preview.GetPicture().deviceIndependentSize();
        EXPECT_NEAR(drawn.width(), preview.logicalDpiX(), 1);
        EXPECT_NEAR(drawn.height(), preview.logicalDpiY() / 2.0, 1);
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
    }
    PDF_UnLoadSDK();
}

} // namespace
