// The print dialog over a recording backend of two printers: what it opens on, what a printer
// change brings, the page range and copies checks at Print, what a print hands to the printer and
// to the application, and the preview of the sheet.
#include "print/PrintDlg.h"
#include "PrintTestSupport.h"

#include "app/VorelPDFApp.h"
#include "docview/ViewHost.h"
#include "engine/PdfEngine.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "print/PrintCommand.h"
#include "print/PrintNumEdit.h"
#include "print/PrintPanels.h"
#include "print/PrintPreviewCtrl.h"
#include "print/PrintSizePanel.h"
#include "print/PrinterPropertiesDlg.h"
#include "print/RecordingPrinterBackend.h"
#include "resources/ResourceIds.h"
#include "tests/common/PdfFixtures.h"
#include "tests/common/TestSupport.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ControlClasses.h"
#include "ui/controls/SelectPagePane.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace printtest;

namespace {

PrinterInfo ColourDuplexA4()
{
    PrinterInfo p;
    p.name = "Office";
    p.isDefault = true;
    p.duplex = true;
    p.color = true;
    p.defaults.name = p.name;
    p.defaults.pageSize = QPageSize(QPageSize::A4);
    p.defaults.duplex = PrintDuplex::LongEdge;
    return p;
}

PrinterInfo MonoSimplexLetter()
{
    PrinterInfo p;
    p.name = "Mono";
    p.duplex = false;
    p.color = false;
    p.defaults.name = p.name;
    p.defaults.pageSize = QPageSize(QPageSize::Letter);
    p.defaults.color = false;
    return p;
}

// A document of `pages` A4 pages, open in a host, and a print command over the recording printers
// whose dialog the test drives.
struct DialogFixture {
    explicit DialogFixture(int pages = 10)
    {
        PDF_LoadSDK();
        RegisterSkinnedControlClasses();
        path = dir.filePath("doc.pdf");
        vtest::WritePagesPdf(path, QList<QSize>(pages, QSize(595, 842)));
        doc.reset(PDSDK_NewDocument());
        EXPECT_EQ(doc->Load(path, 0), kPdfLoadOk);
        host = std::make_unique<DocumentHost>(doc.get());
        backend.printers = {ColourDuplexA4(), MonoSimplexLetter()};
        backend.defaultPrinter = "Office";
        services.backend = &backend;
        services.offerPdfFile = false;
    }

    // Opens the dialog as the command does, without its modal loop.
    std::unique_ptr<CPrintDlg> Open()
    {
        command.reset(static_cast<CPrintCommand*>(CreatePrintCommand(host.get(), 0, QString(), services)));
        command->Source().RebuildPageCache();
        auto dlg =
            std::make_unique<CPrintDlg>(&command->Options(), &command->Source(), &command->Printers(), host.get());
        dlg->Create(IDD_PRINT, nullptr);
        dlg->show();
        return dlg;
    }

    struct Releaser {
        void operator()(CPrintCommand* c) const { c->Release(); }
    };

    QTemporaryDir dir;
    QString path;
    EngineDocumentRef doc;
    std::unique_ptr<DocumentHost> host;
    RecordingPrinterBackend backend;
    PrintServices services;
    std::unique_ptr<CPrintCommand, Releaser> command;
};

QString SelectedText(CPrintDlg& dlg, int id)
{
    auto* combo = dlg.GetDlgItemAs<CBrxEdtComboBox>(id);
    QString text;
    combo->GetItemText(combo->GetCurSel(), text);
    return text;
}

void Choose(CPrintDlg& dlg, int id, const QString& text)
{
    auto* combo = dlg.GetDlgItemAs<CBrxEdtComboBox>(id);
    const int index = combo->FindString(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // As a pick from the drop list does; the dialog hears of it through its posted message.
    combo->SelectItem(combo->GetItem(index));
    QCoreApplication::sendPostedEvents(&dlg, QEvent::MetaCall);
}

// A shown control of the dialog or of its open panel.
template <class T> T* Shown(CPrintDlg& dlg, int id)
{
    for (CWnd* w : dlg.findChildren<CWnd*>())
        if (w->GetDlgCtrlID() == id && w->isVisible())
            if (auto* t = dynamic_cast<T*>(w))
                return t;
    return nullptr;
}

void ChooseInPanel(CPrintDlg& dlg, int id, const QString& text)
{
    auto* combo = Shown<CComboBox>(dlg, id);
    ASSERT_NE(combo, nullptr) << id;
    const int index = combo->FindStringExact(-1, text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->SelectByUser(index);
}

void Click(CPrintDlg& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

int PlacedPages(CPrintPreviewCtrl* preview)
{
    return int(std::count_if(preview->PageRects().begin(), preview->PageRects().end(),
                             [](const QRect& r) { return !r.isEmpty(); }));
}

// The options are skinned check boxes; the page handling choices are plain radio buttons.
bool Checked(CPrintDlg& dlg, int id)
{
    if (auto* box = dlg.GetDlgItemAs<CBrxEdtCheckBox>(id))
        return box->GetCheck() != 0;
    return dlg.GetDlgItemAs<CButton>(id)->GetCheck() != 0;
}

void Print(CPrintDlg& dlg) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Waits until the preview has drawn every page it placed.
bool WaitForPreview(CPrintPreviewCtrl* preview)
{
    auto placed = [preview] {
        return int(std::count_if(preview->PageRects().begin(), preview->PageRects().end(),
                                 [](const QRect& r) { return !r.isEmpty(); }));
    };
    return vtest::WaitUntil([&] { return placed() > 0 && preview->RenderedCount() >= placed(); });
}

TEST(PrintDialog, OpensOnThePrintersDefaultsAndFollowsAPrinterChange)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f;
    auto dlg = f.Open();
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_PRINTER_COMBO), "Office");
    EXPECT_TRUE(Checked(*dlg, IDC_PRINT_SIZE));
    EXPECT_EQ(f.command->Options().m_nLayout, kLayoutFit);
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_RANGE_COMBO), "All pages");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PRINT_RANGE_EDIT), "1-10");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PRINT_COPIES), "1");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_PAPER_SIZE), "A4");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Vertical");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_WHAT), "Document and Markups");
    EXPECT_FALSE(Checked(*dlg, IDC_PRINT_GRAYSCALE));
    EXPECT_TRUE(Checked(*dlg, IDC_PRINT_BOTH_SIDED));
    EXPECT_TRUE(dlg->GetDlgItem(IDC_PRINT_FLIP)->isEnabled());

    Choose(*dlg, IDC_PRINT_PRINTER_COMBO, "Mono");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_PAPER_SIZE), "Letter");
    EXPECT_TRUE(Checked(*dlg, IDC_PRINT_GRAYSCALE));
    EXPECT_FALSE(dlg->GetDlgItem(IDC_PRINT_GRAYSCALE)->isEnabled());
    EXPECT_FALSE(Checked(*dlg, IDC_PRINT_BOTH_SIDED));
    EXPECT_FALSE(dlg->GetDlgItem(IDC_PRINT_BOTH_SIDED)->isEnabled());
    EXPECT_FALSE(dlg->GetDlgItem(IDC_PRINT_FLIP)->isEnabled());
    // The preview's sheet follows the paper shown: Letter is wider and shorter than A4.
    const QRect sheet = dlg->Preview()->SheetRect();
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_NEAR(double(sheet.width()) / sheet.height(), 8.5 / 11, 0.02);
}

TEST(PrintDialog, PageRangesAtPrint)
{
    CVorelPDFApp app{AppFactories{}};
    MessageLog messages;
    DialogFixture f;
    f.host->currentPage = 6;
    auto dlg = f.Open();

    Choose(*dlg, IDC_PRINT_RANGE_COMBO, "Current page");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PRINT_RANGE_EDIT), "7");
    EXPECT_FALSE(dlg->GetDlgItem(IDC_PRINT_RANGE_EDIT)->isEnabled());

    Choose(*dlg, IDC_PRINT_RANGE_COMBO, "Customize");
    EXPECT_TRUE(dlg->GetDlgItem(IDC_PRINT_RANGE_EDIT)->isEnabled());
    dlg->SetDlgItemText(IDC_PRINT_RANGE_EDIT, "2,4-8");
    // Odd or even only filters the range: the typed text stays.
    Choose(*dlg, IDC_PRINT_ODD_EVEN, "Odd pages only");
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PRINT_RANGE_EDIT), "2,4-8");
    Choose(*dlg, IDC_PRINT_ODD_EVEN, "All pages in range");

    // An invalid range is refused with the reason; nothing starts and the dialog stays.
    for (const char* bad : {"1,,2", "0-3", "11", "2-x"}) {
        dlg->SetDlgItemText(IDC_PRINT_RANGE_EDIT, bad);
        Print(*dlg);
        EXPECT_TRUE(f.backend.jobs.empty()) << bad;
        EXPECT_TRUE(dlg->isVisible()) << bad;
        ASSERT_FALSE(messages.texts.isEmpty()) << bad;
        EXPECT_TRUE(messages.texts.back().contains(bad)) << messages.texts.back().toStdString();
    }

    dlg->SetDlgItemText(IDC_PRINT_RANGE_EDIT, "2,4-8");
    Print(*dlg);
    ASSERT_EQ(f.backend.jobs.size(), 1u);
    std::vector<int> printed;
    for (const auto& sheet : f.backend.jobs[0]->PageNumbers())
        printed.insert(printed.end(), sheet.begin(), sheet.end());
    EXPECT_EQ(printed, (std::vector<int>{2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(dlg->RunResult(), 1);
}

TEST(PrintDialog, CopiesAreCheckedAtPrint)
{
    CVorelPDFApp app{AppFactories{}};
    MessageLog messages;
    DialogFixture f(2);
    auto dlg = f.Open();
    auto* copies = dlg->GetDlgItemAs<CPrintNumEdit>(IDC_PRINT_COPIES);
    for (const char* bad : {"", "0", "10001", "abc"}) {
        copies->SetWindowText(bad);
        const int before = messages.texts.size();
        Print(*dlg);
        EXPECT_TRUE(f.backend.jobs.empty()) << bad;
        EXPECT_EQ(messages.texts.size(), before + 1) << bad;
    }
    // The arrows stop where typing does.
    copies->SetWindowText("9999");
    copies->Commit();
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_COPIES_UP, BN_CLICKED), 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_COPIES_UP, BN_CLICKED), 0);
    EXPECT_EQ(copies->GetWindowText(), "10000");
}

TEST(PrintDialog, PrintHandsTheSettingsToThePrinterAndThePrinterToTheApplication)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(3);
    {
        auto dlg = f.Open();
        dlg->GetDlgItemAs<CPrintNumEdit>(IDC_PRINT_COPIES)->SetWindowText("2");
        dlg->GetDlgItemAs<CBrxEdtRadioButton>(IDC_PRINT_COLLATE)->SetCheck(1);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_COLLATE, BN_CLICKED), 0);
        Choose(*dlg, IDC_PRINT_FLIP, "Invert along short edge");
        Print(*dlg);
        ASSERT_EQ(f.backend.jobs.size(), 1u);
        const RecordingSheetSink& job = *f.backend.jobs[0];
        EXPECT_EQ(job.settings.name, "Office");
        EXPECT_EQ(job.settings.duplex, PrintDuplex::ShortEdge);
        EXPECT_EQ(job.settings.pageSize.id(), QPageSize::A4);
        // This printer makes no copies itself: the run repeats the pages, collated.
        EXPECT_EQ(job.PageNumbers(), (std::vector<std::vector<int>>{{1}, {2}, {3}, {1}, {2}, {3}}));
        EXPECT_EQ(job.sheets[0].paper.id(), QPageSize::A4);
        EXPECT_FALSE(dlg->isVisible());
    }
    {
        auto dlg = f.Open();
        Choose(*dlg, IDC_PRINT_PRINTER_COMBO, "Mono");
        Print(*dlg);
        ASSERT_EQ(f.backend.jobs.size(), 2u);
        EXPECT_EQ(f.backend.jobs[1]->settings.duplex, PrintDuplex::Simplex);
        EXPECT_FALSE(f.backend.jobs[1]->settings.color);
        EXPECT_EQ(f.backend.jobs[1]->sheets[0].paper.id(), QPageSize::Letter);
    }
    ASSERT_NE(app.GetSelectedPrinter(), nullptr);
    EXPECT_EQ(app.GetSelectedPrinter()->name, "Mono");
    auto next = f.Open();
    EXPECT_EQ(SelectedText(*next, IDC_PRINT_PRINTER_COMBO), "Mono");
}

// A document that may be printed at low resolution only: the dialog's note says so and its "Print
// as image" box shows that pages go as pictures; every page reaches the printer as a picture of at
// most 150 dpi. With the permission password nothing of it shows and the pages go as they are.
TEST(PrintDialog, ALowResolutionOnlyDocumentSaysSoAndPrintsAsCoarsePictures)
{
    if (!vtest::HaveTool("qpdf"))
        GTEST_SKIP() << "qpdf makes the protected file";
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(2);
    const QString locked = f.dir.filePath("locked.pdf");
    ASSERT_TRUE(vtest::EncryptPdf(f.path, locked, "user", "owner", 256, {"--print=low"}));
    for (const char* password : {"user", "owner"}) {
        SCOPED_TRACE(password);
        const bool lowOnly = QByteArray(password) == "user";
        f.doc.reset(PDSDK_NewDocument());
        f.doc->SetPassword(password);
        ASSERT_EQ(f.doc->Load(locked, 0), kPdfLoadOk);
        f.host = std::make_unique<DocumentHost>(f.doc.get());
        const size_t jobs = f.backend.jobs.size();
        auto dlg = f.Open();
        EXPECT_EQ(dlg->GetDlgItem(IDC_PRINT_LOW_RESOLUTION_NOTE)->isVisible(), lowOnly);
        EXPECT_EQ(dlg->GetDlgItem(IDC_PRINT_AS_IMAGE)->isEnabled(), !lowOnly);
        EXPECT_EQ(Checked(*dlg, IDC_PRINT_AS_IMAGE), lowOnly);
        Print(*dlg);
        ASSERT_EQ(f.backend.jobs.size(), jobs + 1);
        const RecordingSheetSink& job = *f.backend.jobs.back();
        ASSERT_EQ(job.sheets.size(), 2u);
        for (const RecordingSheetSink::Sheet& sheet : job.sheets)
            for (const SheetPage& page : sheet.pages) {
                EXPECT_EQ(page.asImage, lowOnly);
                EXPECT_EQ(page.maxImageDpi, lowOnly ? kPdfLowResolutionPrintDpi : 0);
            }
    }
}

TEST(PrintDialog, AJobThatCannotStartIsReportedAndTheDialogComesBack)
{
    CVorelPDFApp app{AppFactories{}};
    MessageLog messages;
    DialogFixture f(3);
    f.backend.setUpJob = [](RecordingSheetSink& job) { job.failBegin = true; };
    auto dlg = f.Open();
    Print(*dlg);
    ASSERT_EQ(f.backend.jobs.size(), 1u);
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(app.GetSelectedPrinter(), nullptr);
    // Back in the dialog, the next attempt prints.
    f.backend.setUpJob = {};
    Print(*dlg);
    ASSERT_EQ(f.backend.jobs.size(), 2u);
    EXPECT_TRUE(f.backend.jobs[1]->finished);
    EXPECT_EQ(dlg->RunResult(), 1);
}

TEST(PrintDialog, ThePreviewDrawsThePagesOfTheSheet)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(3);
    auto dlg = f.Open();
    CPrintPreviewCtrl* preview = dlg->Preview();
    ASSERT_TRUE(WaitForPreview(preview));
    ASSERT_EQ(preview->PageRects().size(), 1u);
    // The page lies inside the sheet and something was drawn on it.
    EXPECT_TRUE(preview->SheetRect().contains(preview->PageRects()[0]));
    const QImage shot = preview->grab().toImage();
    const QRect page = preview->PageRects()[0];
    int dark = 0;
    for (int y = page.top(); y <= page.bottom(); y += 2)
        for (int x = page.left(); x <= page.right(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 200;
    EXPECT_GT(dark, 0);
    EXPECT_EQ(dlg->PreviewSheetCount(), 3);
    dlg->ShowPreviewSheet(2);
    ASSERT_TRUE(WaitForPreview(preview));
}

TEST(PrintDialog, HandlingPanelsShapeTheSheetAndTheJob)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(5);
    auto dlg = f.Open();
    CPrintOptions& o = f.command->Options();

    // Two pages per sheet turn the portrait sheet: side by side on landscape.
    Click(*dlg, IDC_PRINT_MULTIPLE);
    ChooseInPanel(*dlg, 1004, "2");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Horizontal");
    EXPECT_EQ(o.m_nColumns, 2);
    EXPECT_EQ(o.m_nRows, 1);
    EXPECT_EQ(PlacedPages(dlg->Preview()), 2);
    EXPECT_GT(dlg->Preview()->SheetRect().width(), dlg->Preview()->SheetRect().height());
    ChooseInPanel(*dlg, 1004, "4");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Vertical");
    ASSERT_EQ(PlacedPages(dlg->Preview()), 4);
    ASSERT_TRUE(WaitForPreview(dlg->Preview()));
    // Four cells of one grid: two columns, two rows.
    const auto& r = dlg->Preview()->PageRects();
    EXPECT_EQ(r[0].top(), r[1].top());
    EXPECT_LT(r[0].right(), r[1].left());
    EXPECT_LT(r[0].bottom(), r[2].top());
    EXPECT_EQ(dlg->PreviewSheetCount(), 2);

    // Poster undoes the turn made for two per sheet.
    ChooseInPanel(*dlg, 1004, "2");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Horizontal");
    Click(*dlg, IDC_PRINT_POSTER);
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Vertical");
    EXPECT_EQ(o.m_nLayout, kLayoutPoster);
    auto* largeOnly = Shown<CButton>(*dlg, 1015);
    ASSERT_NE(largeOnly, nullptr);
    largeOnly->SetCheck(1);
    dlg->findChild<CPrintPosterPanel*>()->SendMessage(WM_COMMAND, MAKEWPARAM(1015, BN_CLICKED), 0);
    EXPECT_EQ(o.m_bTileLargeOnly, 1);

    // Both sided on the long edge reaches an ordinary job.
    Click(*dlg, IDC_PRINT_SIZE);
    Print(*dlg);
    ASSERT_EQ(f.backend.jobs.size(), 1u);
    EXPECT_EQ(f.backend.jobs[0]->settings.duplex, PrintDuplex::LongEdge);
    EXPECT_EQ(f.backend.jobs[0]->sheets.size(), 5u);

    // A booklet prints landscape sheets turned on the short edge, two pages a side.
    auto booklet = f.Open();
    Click(*booklet, IDC_PRINT_BOOKLET);
    EXPECT_EQ(SelectedText(*booklet, IDC_PRINT_ORIENTATION), "Horizontal");
    EXPECT_FALSE(booklet->GetDlgItem(IDC_PRINT_ORIENTATION)->isEnabled());
    Print(*booklet);
    ASSERT_EQ(f.backend.jobs.size(), 2u);
    const RecordingSheetSink& job = *f.backend.jobs[1];
    EXPECT_EQ(job.settings.duplex, PrintDuplex::ShortEdge);
    EXPECT_EQ(job.settings.orientation, 2);
    // Five pages make eight slots on four sides, 8|1, 2|7, 6|3, 4|5; slots 6 to 8 stay blank.
    EXPECT_EQ(job.PageNumbers(), (std::vector<std::vector<int>>{{1}, {2}, {3}, {4, 5}}));
}

// "Print page border" frames every page of the sheet in the preview as the print does.
TEST(PrintDialog, ThePreviewFramesItsPagesWhenTheBorderIsChosen)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(4);
    auto dlg = f.Open();
    Click(*dlg, IDC_PRINT_MULTIPLE);
    ChooseInPanel(*dlg, 1004, "2");
    CPrintPreviewCtrl* preview = dlg->Preview();
    const auto framed = [&](int i) {
        const QImage shown = preview->grab().toImage();
        const QRect r = preview->PageRects()[size_t(i)];
        return shown.pixelColor(r.left(), r.center().y()) == QColor(Qt::black) &&
               shown.pixelColor(r.center().x(), r.top()) == QColor(Qt::black);
    };
    ASSERT_TRUE(WaitForPreview(preview));
    ASSERT_EQ(preview->PageRects().size(), 2u);
    EXPECT_FALSE(framed(0));
    auto* panel = dlg->findChild<CPrintMultiplePanel*>();
    ASSERT_NE(panel, nullptr);
    panel->GetDlgItemAs<CButton>(IDC_PRINT_MULTIPLE_BORDER)->SetCheck(1);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_MULTIPLE_BORDER, BN_CLICKED), 0);
    ASSERT_TRUE(WaitForPreview(preview));
    EXPECT_TRUE(framed(0));
    EXPECT_TRUE(framed(1));
}

// A custom scale prints on the chosen paper: the panel leaves out choosing paper by page size
// while Custom Scales is chosen, and shows it again with another size choice.
TEST(PrintDialog, CustomScalesLeaveOutChoosingPaperByPageSize)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(2);
    auto dlg = f.Open();
    Click(*dlg, IDC_PRINT_SIZE);
    auto* panel = dlg->findChild<CPrintSizePanel*>();
    ASSERT_NE(panel, nullptr);
    const auto offered = [&] { return panel->GetDlgItem(IDC_PRINT_SIZE_PAPER_BY_SIZE)->isVisibleTo(panel); };
    EXPECT_TRUE(offered());
    for (int id : {IDC_PRINT_SIZE_CUSTOM, IDC_PRINT_SIZE_ACTUAL, IDC_PRINT_SIZE_CUSTOM, IDC_PRINT_SIZE_FIT}) {
        panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        EXPECT_EQ(offered(), id != IDC_PRINT_SIZE_CUSTOM) << id;
    }
}

// In every handling panel Enter does nothing and Escape cancels the dialog, printing nothing.
TEST(PrintDialog, EnterInAPanelDoesNothingAndEscapeCancels)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(2);
    for (int button : {IDC_PRINT_SIZE, IDC_PRINT_POSTER, IDC_PRINT_MULTIPLE, IDC_PRINT_BOOKLET}) {
        SCOPED_TRACE(button);
        auto dlg = f.Open();
        Click(*dlg, button);
        CDialog* panel = nullptr;
        for (auto* page : dlg->findChildren<CDialog*>())
            if (page->isVisible() && (dynamic_cast<CPrintPanel*>(page) || dynamic_cast<CPrintSizePanel*>(page)))
                panel = page;
        ASSERT_NE(panel, nullptr);
        // A focused field of the panel, where the keys arrive, else the panel itself.
        QWidget* field = panel->findChild<QLineEdit*>();
        if (!field || !field->isVisible())
            field = panel;
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(dlg->isVisible()) << "Enter in the panel closed the dialog";
        EXPECT_TRUE(panel->isVisible()) << "Enter hid the panel";
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible()) << "Escape left the dialog open";
    }
    EXPECT_TRUE(f.backend.jobs.empty());
}

TEST(PrintDialog, TheTurnsOfABookletOrTwoPerSheetAreNotTheNextPrintsDefaults)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(4);
    // Each forcing layout prints, then an ordinary print follows on the portrait sheet the user
    // had, turned on the long edge as the printer's defaults say.
    const std::function<void(CPrintDlg&)> forcing[] = {
        [](CPrintDlg& d) { Click(d, IDC_PRINT_BOOKLET); },
        [](CPrintDlg& d) {
            Click(d, IDC_PRINT_MULTIPLE);
            ChooseInPanel(d, 1004, "2");
        },
    };
    for (const auto& choose : forcing) {
        const size_t before = f.backend.jobs.size();
        {
            auto dlg = f.Open();
            choose(*dlg);
            EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Horizontal");
            Print(*dlg);
            ASSERT_EQ(f.backend.jobs.size(), before + 1);
            EXPECT_EQ(f.backend.jobs[before]->settings.orientation, 2);
        }
        auto next = f.Open();
        Click(*next, IDC_PRINT_SIZE);
        EXPECT_EQ(SelectedText(*next, IDC_PRINT_ORIENTATION), "Vertical");
        Print(*next);
        ASSERT_EQ(f.backend.jobs.size(), before + 2);
        EXPECT_EQ(f.backend.jobs[before + 1]->settings.orientation, 1);
        EXPECT_EQ(f.backend.jobs[before + 1]->settings.duplex, PrintDuplex::LongEdge);
    }
}

} // namespace

namespace {

TEST(PrintDialog, APosterPreviewShowsItsTilesAndZoomsToOne)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(2);
    auto dlg = f.Open();
    CPrintOptions& o = f.command->Options();
    Click(*dlg, IDC_PRINT_POSTER);
    auto* panel = dlg->findChild<CPrintPosterPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->GetDlgItem(IDC_PRINT_POSTER_SCALE)->SetWindowText("180");
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_POSTER_SCALE, EN_CHANGE), 0);
    ASSERT_EQ(o.m_arrPages.front()->m_nTileColumns * o.m_arrPages.front()->m_nTileRows, 4);
    CPrintPreviewCtrl* preview = dlg->Preview();

    // The whole poster page with its 2 x 2 grid; the first sheet's tile is the selected one.
    ASSERT_EQ(preview->TileRects().size(), 4u);
    EXPECT_EQ(preview->SelectedTile(), QPoint(0, 0));
    const QRect tile01 = preview->TileRects()[2]; // column 0, row 1
    EXPECT_LT(preview->TileRects()[0].top(), tile01.top());
    ASSERT_TRUE(WaitForPreview(preview));

    // Hover frames the tile under the pointer; a click there selects it and shows its sheet.
    const QPoint inTile01 = tile01.bottomLeft() + QPoint(4, -4);
    QTest::mouseMove(preview, inTile01);
    EXPECT_EQ(preview->HoveredTile(), QPoint(0, 1));
    EXPECT_EQ(o.m_nHoverTileColumn, 0);
    EXPECT_EQ(o.m_nHoverTileRow, 1);
    QTest::mouseClick(preview, Qt::LeftButton, {}, inTile01);
    EXPECT_EQ(preview->SelectedTile(), QPoint(0, 1));
    EXPECT_EQ(o.m_nPreviewSheet, 2) << "tile (0, 1) of the first page is its third sheet";

    // A double-click zooms to that tile as it prints (no grid, one clipped page); another comes back.
    QTest::mouseDClick(preview, Qt::LeftButton, {}, inTile01);
    EXPECT_TRUE(dlg->PosterZoomed());
    EXPECT_TRUE(preview->TileRects().empty());
    EXPECT_EQ(o.m_nPreviewSheet, 2);
    ASSERT_TRUE(WaitForPreview(preview));
    QTest::mouseDClick(preview, Qt::LeftButton, {}, preview->SheetRect().center());
    EXPECT_FALSE(dlg->PosterZoomed());
    EXPECT_EQ(preview->TileRects().size(), 4u);
    EXPECT_EQ(preview->SelectedTile(), QPoint(0, 1));

    // The navigator's next sheet moves the selection along the tiles; past the last tile the next page begins.
    dlg->ShowPreviewSheet(3);
    EXPECT_EQ(preview->SelectedTile(), QPoint(1, 1));
    dlg->ShowPreviewSheet(4);
    EXPECT_EQ(preview->SelectedTile(), QPoint(0, 0));

    // A smaller grid keeps the preview on the page it showed, and the navigator says where it is
    // with the arrows that can move from there.
    auto* navigator = dlg->findChild<CSelectPagePane*>();
    ASSERT_NE(navigator, nullptr);
    const auto firstSheetOfPage2 = [&] {
        for (const auto& e : o.m_arrPages)
            if (e->m_nPage == 1)
                return e->m_nFirstTileSheet;
        return -1;
    };
    panel->GetDlgItem(IDC_PRINT_POSTER_SCALE)->SetWindowText("100");
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_POSTER_SCALE, EN_CHANGE), 0);
    ASSERT_LT(firstSheetOfPage2(), 4) << "the smaller grid numbers page 2's sheets anew";
    EXPECT_EQ(o.m_nPreviewSheet, firstSheetOfPage2());
    EXPECT_EQ(navigator->GetCurrentPage(), o.m_nPreviewSheet);
    EXPECT_TRUE(navigator->GetDlgItem(IDC_SELECT_PAGE_PANE_PREV)->isEnabled());
    EXPECT_EQ(navigator->GetDlgItem(IDC_SELECT_PAGE_PANE_NEXT)->isEnabled(),
              o.m_nPreviewSheet + 1 < dlg->PreviewSheetCount());
    panel->GetDlgItem(IDC_PRINT_POSTER_SCALE)->SetWindowText("180");
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_POSTER_SCALE, EN_CHANGE), 0);
    EXPECT_EQ(o.m_nPreviewSheet, 4) << "page 2's first tile";
    EXPECT_TRUE(navigator->GetDlgItem(IDC_SELECT_PAGE_PANE_NEXT)->isEnabled());
}

} // namespace

namespace {

TEST(PrintDialog, CurrentPagePrintsAloneAndTheLayoutComesBackForAllPages)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(8);
    auto dlg = f.Open();
    CPrintOptions& o = f.command->Options();
    Click(*dlg, IDC_PRINT_MULTIPLE);
    ChooseInPanel(*dlg, 1004, "4");
    ASSERT_EQ(PlacedPages(dlg->Preview()), 4);

    Choose(*dlg, IDC_PRINT_RANGE_COMBO, "Current page");
    EXPECT_TRUE(Checked(*dlg, IDC_PRINT_SIZE));
    EXPECT_EQ(o.m_nLayout, kLayoutFit);
    EXPECT_EQ(PlacedPages(dlg->Preview()), 1);
    EXPECT_EQ(o.m_nUserLayout, kLayoutMultiple) << "the user's layout is kept";

    Choose(*dlg, IDC_PRINT_RANGE_COMBO, "All pages");
    EXPECT_TRUE(Checked(*dlg, IDC_PRINT_MULTIPLE));
    EXPECT_EQ(o.m_nLayout, kLayoutMultiple);
    EXPECT_EQ(PlacedPages(dlg->Preview()), 4);
    EXPECT_EQ(dlg->PreviewSheetCount(), 2);

    // A layout the user picks while on the current page is the one that stays.
    Choose(*dlg, IDC_PRINT_RANGE_COMBO, "Current page");
    Click(*dlg, IDC_PRINT_POSTER);
    Choose(*dlg, IDC_PRINT_RANGE_COMBO, "All pages");
    EXPECT_EQ(o.m_nLayout, kLayoutPoster);
}

} // namespace

namespace {

// Properties are offered for a printer with something of its own to choose, not for one with a
// single paper and neither colour nor both sides; during a booklet they choose the direction the
// next ordinary layout takes, while the booklet keeps its landscape sheet.
TEST(PrintDialog, PrinterPropertiesWhereThePrinterHasChoices)
{
    CVorelPDFApp app{AppFactories{}};
    DialogFixture f(4);
    PrinterInfo plain = MonoSimplexLetter();
    plain.name = "Plain";
    plain.pageSizes = {QPageSize(QPageSize::Letter)};
    f.backend.printers.push_back(plain);
    auto dlg = f.Open();
    EXPECT_TRUE(dlg->GetDlgItem(IDC_PRINT_PROPERTIES)->isEnabled());
    Choose(*dlg, IDC_PRINT_PRINTER_COMBO, "Plain");
    EXPECT_FALSE(dlg->GetDlgItem(IDC_PRINT_PROPERTIES)->isEnabled());
    Choose(*dlg, IDC_PRINT_PRINTER_COMBO, "Office");

    dlg->SelectHandlingButton(3);
    ASSERT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Horizontal");
    QString shownDirection;
    ASSERT_TRUE(AnswerPrinterProperties(*dlg, [&](CPrinterPropertiesDlg& properties) {
        auto* direction = properties.GetDlgItemAs<CComboBox>(IDC_PRINTER_PROPERTIES_ORIENTATION);
        shownDirection = direction->GetLBText(direction->GetCurSel());
        ChooseProperty(properties, IDC_PRINTER_PROPERTIES_ORIENTATION, "Horizontal");
        ChooseProperty(properties, IDC_PRINTER_PROPERTIES_PAPER_SIZE, "A3");
        properties.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }));
    EXPECT_EQ(shownDirection, "Vertical") << "the direction an ordinary print takes, not the booklet's";
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_PAPER_SIZE), "A3");
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Horizontal");
    EXPECT_EQ(dlg->CurrentSettings().pageSize.id(), QPageSize::A3);
    dlg->SelectHandlingButton(0);
    EXPECT_EQ(SelectedText(*dlg, IDC_PRINT_ORIENTATION), "Horizontal");
    EXPECT_EQ(dlg->CurrentSettings().orientation, 2);
}

} // namespace
