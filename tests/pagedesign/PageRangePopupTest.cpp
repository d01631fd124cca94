// The page-range popup and the save-template box as built from their templates: the controls and
// ids, the step buttons and the typed first page, the subset that falls back with a word, OK that
// keeps the popup open on a choice without pages, Esc that gives back the range it was handed, and
// which page-design kinds take a choice the popup was not confirmed with; the page a dialog shows
// offered as the start of an open range.

#include "engine/PdfEngine.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/BackgroundDlg.h"
#include "pagedesign/BatesDlg.h"
#include "pagedesign/HeaderFooterDlg.h"
#include "pagedesign/PageDesignControls.h"
#include "pagedesign/PageDesignPrompts.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboItem.h"
#include "ui/controls/ControlClasses.h"
#include "ui/controls/IconButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the shown modal popup: `body` acts on it once it is up; the popup ends by itself or, when
// still up afterwards, with Esc.
int RunPopup(CPagerangeDlg& popup, const std::function<void()>& body)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!popup.isVisible())
            return;
        poll.stop();
        body();
        if (popup.isVisible())
            QTest::keyClick(&popup, Qt::Key_Escape);
    });
    poll.start();
    return int(popup.DoModal());
}

// The popup that is up (EditPageRange makes its own).
CPagerangeDlg* ShownPopup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<CPagerangeDlg*>(w); popup && popup->isVisible())
            return popup;
    return nullptr;
}

// A user's pick from one of the popup's lists.
void Pick(CPagerangeDlg& popup, int comboId, const QString& text)
{
    auto* combo = popup.GetDlgItemAs<CBrxEdtComboBox>(comboId);
    ASSERT_NE(combo, nullptr) << comboId;
    const int index = combo->FindString(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->SelectItem(combo->GetItem(index));
    QCoreApplication::processEvents();
}

QString Shown(CPagerangeDlg& popup, int id) { return popup.GetDlgItemText(id); }

class PageRangePopupDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        SetMessageBoxResponder([this](const QString& text, const QString&, UINT) {
            messages << text;
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxResponder({}); }
    CWinApp app{QStringLiteral("VorelPDFTest")};
    QStringList messages;
};

TEST_F(PageRangePopupDlg, ItsControlsComeFromTheTemplateAndStepWithinTheRange)
{
    CPagerangeDlg popup;
    popup.SetPageCount(10);
    popup.SetRange(1, 3, 0, 1); // pages 2 to 4, even pages only
    const int result = RunPopup(popup, [&] {
        // The two lists lie over their placeholders, which are hidden.
        const struct {
            int combo, placeholder;
            std::vector<std::pair<QString, int>> items;
        } lists[] = {
            {IDC_DESIGN_PROMPT_RANGE_MODE_COMBO,
             IDC_PAGE_RANGE_MODE_PLACE,
             {{"All pages", IDS_RANGE_MODE_ALL}, {"Customize", IDS_RANGE_MODE_CUSTOMIZE}}},
            {IDC_DESIGN_PROMPT_SUBSET_COMBO,
             IDC_PAGE_RANGE_SUBSET_PLACE,
             {{"All pages in range", IDS_SUBSET_ALL},
              {"Even pages only", IDS_SUBSET_EVEN},
              {"Odd pages only", IDS_SUBSET_ODD}}},
        };
        for (const auto& l : lists) {
            auto* combo = popup.GetDlgItemAs<CBrxEdtComboBox>(l.combo);
            CWnd* placeholder = popup.GetDlgItem(l.placeholder);
            ASSERT_TRUE(combo && placeholder) << l.combo;
            EXPECT_TRUE(combo->isVisible());
            EXPECT_FALSE(placeholder->isVisible());
            EXPECT_EQ(combo->geometry(), placeholder->geometry());
            ASSERT_EQ(combo->GetCount(), int(l.items.size()));
            for (int i = 0; i < combo->GetCount(); ++i) {
                QString text;
                combo->GetItemText(i, text);
                EXPECT_EQ(std::make_pair(text, combo->GetItemData(combo->GetItem(i))), l.items[i]);
            }
        }
        for (int id : {IDC_PAGE_RANGE_FIRST, IDC_PAGE_RANGE_LAST})
            EXPECT_NE(popup.GetDlgItemAs<CBrxEdtEdit>(id), nullptr) << id;
        for (int id :
             {IDC_PAGE_RANGE_FIRST_UP, IDC_PAGE_RANGE_FIRST_DOWN, IDC_PAGE_RANGE_LAST_UP, IDC_PAGE_RANGE_LAST_DOWN}) {
            ASSERT_NE(popup.GetDlgItemAs<CBrxEdtIconButton>(id), nullptr) << id;
            EXPECT_TRUE(popup.GetDlgItem(id)->isEnabled()) << id;
        }
        EXPECT_EQ(Shown(popup, IDC_DESIGN_PROMPT_RANGE_MODE_COMBO), "Customize");
        EXPECT_EQ(Shown(popup, IDC_DESIGN_PROMPT_SUBSET_COMBO), "Even pages only");
        EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_FIRST), "2");
        EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_LAST), "4");

        // Steps with even pages only: a step that leaves no even page is undone.
        const struct {
            int button;
            const char *first, *last;
        } steps[] = {
            {IDC_PAGE_RANGE_FIRST_UP, "3", "4"},   {IDC_PAGE_RANGE_FIRST_UP, "4", "4"},
            {IDC_PAGE_RANGE_FIRST_UP, "4", "4"}, // held by the last page
            {IDC_PAGE_RANGE_LAST_UP, "4", "5"},    {IDC_PAGE_RANGE_FIRST_DOWN, "3", "5"},
            {IDC_PAGE_RANGE_LAST_DOWN, "3", "4"},  {IDC_PAGE_RANGE_LAST_DOWN, "3", "4"}, // 3 alone: no even page
            {IDC_PAGE_RANGE_FIRST_DOWN, "2", "4"}, {IDC_PAGE_RANGE_FIRST_DOWN, "1", "4"},
            {IDC_PAGE_RANGE_FIRST_DOWN, "1", "4"}, // held at 1
        };
        for (const auto& s : steps) {
            QTest::mouseClick(popup.GetDlgItem(s.button), Qt::LeftButton);
            EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_FIRST), s.first) << s.button;
            EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_LAST), s.last) << s.button;
        }
        EXPECT_EQ(popup.m_nFromPage, 1);
        EXPECT_EQ(popup.m_nToPage, 4);
        for (int i = 0; i < 7; ++i)
            QTest::mouseClick(popup.GetDlgItem(IDC_PAGE_RANGE_LAST_UP), Qt::LeftButton);
        EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_LAST), "10") << "held at the page count";

        // The first page as typed: below 1 or no number is 1, above the last page is the last page.
        for (const auto& [typed, kept] : {std::pair{"0", "1"}, {"abc", "1"}, {"7", "7"}, {"99", "10"}}) {
            popup.SetDlgItemText(IDC_PAGE_RANGE_FIRST, typed);
            EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_FIRST), kept) << typed;
        }
        EXPECT_EQ(popup.m_nFromPage, 10);
        EXPECT_TRUE(messages.isEmpty());

        // "All pages" disables the boxes and their steps; the boxes keep their text.
        Pick(popup, IDC_DESIGN_PROMPT_RANGE_MODE_COMBO, "All pages");
        EXPECT_EQ(popup.m_bAllPages, 1);
        for (int id : {IDC_PAGE_RANGE_FIRST, IDC_PAGE_RANGE_LAST, IDC_PAGE_RANGE_FIRST_UP, IDC_PAGE_RANGE_LAST_DOWN})
            EXPECT_FALSE(popup.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_FIRST), "10");
    });
    // Esc gives back the range the popup was handed.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(std::tie(popup.m_bAllPages, popup.m_nFromPage, popup.m_nToPage, popup.m_nSubset),
              std::make_tuple(0, 2, 4, 1));
}

TEST_F(PageRangePopupDlg, ASubsetWithoutPagesIsRefusedInWordsAndOkStaysOpen)
{
    CPagerangeDlg popup;
    popup.SetPageCount(5);
    popup.SetRange(-1, -1, 1, 1);
    DesignPageRange range;
    const int result = RunPopup(popup, [&] {
        EXPECT_EQ(Shown(popup, IDC_DESIGN_PROMPT_RANGE_MODE_COMBO), "All pages");
        EXPECT_EQ(Shown(popup, IDC_PAGE_RANGE_LAST), "5");
        EXPECT_FALSE(popup.GetDlgItem(IDC_PAGE_RANGE_FIRST)->isEnabled());
        Pick(popup, IDC_DESIGN_PROMPT_RANGE_MODE_COMBO, "Customize");
        popup.SetDlgItemText(IDC_PAGE_RANGE_FIRST, "3");
        popup.SetDlgItemText(IDC_PAGE_RANGE_LAST, "3");
        // Page 3 alone has no even page: the pick is refused with a word and falls back.
        Pick(popup, IDC_DESIGN_PROMPT_SUBSET_COMBO, "Even pages only");
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("holds no page")) << messages[0].toStdString();
        EXPECT_EQ(Shown(popup, IDC_DESIGN_PROMPT_SUBSET_COMBO), "All pages in range");
        EXPECT_EQ(popup.m_nSubset, 0);
        // 3 to 4 even is page 4; a last page typed back to 3 is caught by OK, which stays open.
        popup.SetDlgItemText(IDC_PAGE_RANGE_LAST, "4");
        Pick(popup, IDC_DESIGN_PROMPT_SUBSET_COMBO, "Even pages only");
        popup.SetDlgItemText(IDC_PAGE_RANGE_LAST, "3");
        QTest::keyClick(&popup, Qt::Key_Return);
        EXPECT_TRUE(popup.isVisible());
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(Shown(popup, IDC_DESIGN_PROMPT_SUBSET_COMBO), "All pages in range");
        // A last page before the first is no range at all: said, and the popup stays.
        popup.SetDlgItemText(IDC_PAGE_RANGE_LAST, "2");
        popup.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(popup.isVisible());
        ASSERT_EQ(messages.size(), 3);
        EXPECT_EQ(messages[2], "Please input valid page range.");
        // A last page past the document is held to it.
        popup.SetDlgItemText(IDC_PAGE_RANGE_LAST, "40");
        popup.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_TRUE(popup.GetRange(&range));
    EXPECT_EQ(range, (DesignPageRange{2, 4, 1, 1}));
}

TEST_F(PageRangePopupDlg, OnePageDocumentsTakeOddPagesButNotEvenOnes)
{
    for (const auto& [subset, taken] : {std::pair{"Even pages only", false}, {"Odd pages only", true}}) {
        CPagerangeDlg popup;
        popup.SetPageCount(1);
        popup.SetRange(-1, -1, 1, 1);
        messages.clear();
        RunPopup(popup, [&, subset = subset] {
            Pick(popup, IDC_DESIGN_PROMPT_SUBSET_COMBO, subset);
            popup.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(messages.isEmpty(), taken) << subset;
        EXPECT_EQ(popup.m_nSubset, taken ? 2 : 0) << subset;
    }
}

// Every kind takes only a confirmed choice: a right click outside the popup, after a range was
// typed but before the last page was read from its box, and Esc leave the range as it was.
TEST_F(PageRangePopupDlg, KindsTakeOnlyAConfirmedChoice)
{
    ASSERT_EQ(PDF_LoadSDK(), 1);
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    ASSERT_EQ(doc->CreateNew(300, 400, 6), 1);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    ASSERT_TRUE(designer);
    QWidget elsewhere;
    elsewhere.show();
    const struct {
        int kind;
        Qt::Key key; // Qt::Key_unknown: a right click outside
        bool taken;
    } cases[] = {
        {kDesignBackground, Qt::Key_unknown, false},  {kDesignWatermark, Qt::Key_unknown, false},
        {kDesignBates, Qt::Key_unknown, false},       {kDesignHeaderFooter, Qt::Key_unknown, false},
        {kDesignHeaderFooter, Qt::Key_Escape, false}, {kDesignWatermark, Qt::Key_Escape, false},
        {kDesignHeaderFooter, Qt::Key_Return, true},  {kDesignWatermark, Qt::Key_Return, true},
        {kDesignBackground, Qt::Key_Return, true},    {kDesignBates, Qt::Key_Return, true},
    };
    for (const auto& c : cases) {
        designer->SetPageRange(c.kind, -1, -1, 1, 1);
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CPagerangeDlg* popup = ShownPopup();
            if (!popup)
                return;
            poll.stop();
            Pick(*popup, IDC_DESIGN_PROMPT_RANGE_MODE_COMBO, "Customize");
            popup->SetDlgItemText(IDC_PAGE_RANGE_FIRST, "2");
            popup->SetDlgItemText(IDC_PAGE_RANGE_LAST, "3");
            if (c.key == Qt::Key_unknown)
                QTest::mouseClick(&elsewhere, Qt::RightButton);
            else
                QTest::keyClick(popup, c.key);
        });
        poll.start();
        const bool changed = pagedesign::EditPageRange(nullptr, nullptr, designer, c.kind);
        int start = 0, end = 0, odd = 0, even = 0;
        designer->GetPageRange(c.kind, &start, &end, &odd, &even);
        EXPECT_EQ(changed, c.taken) << c.kind << " " << c.key;
        EXPECT_EQ(std::make_pair(start, end), c.taken ? std::make_pair(1, 2) : std::make_pair(-1, -1))
            << c.kind << " " << c.key;
    }
    PDSDK_ReleaseDocument(doc);
    PDF_UnLoadSDK();
}

// The header/footer and Bates dialogs offer an open range from the page they show to the end; Esc
// then keeps the range open, Return takes what was offered. The background offers all pages.
TEST_F(PageRangePopupDlg, AnOpenRangeIsOfferedFromThePageTheDialogShows)
{
    ASSERT_EQ(PDF_LoadSDK(), 1);
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    ASSERT_EQ(doc->CreateNew(300, 400, 5), 1);
    IPdfEnginePageDesigner* designer = doc->GetPageDesigner();
    ASSERT_TRUE(designer);
    QTemporaryDir templates;
    const struct {
        int kind, page, button;
        Qt::Key key;
        const char *mode, *first, *last;
        std::pair<int, int> range; // as the designer holds it afterwards
    } cases[] = {
        {kDesignHeaderFooter, 2, IDC_HEADER_FOOTER_PAGE_RANGE, Qt::Key_Escape, "Customize", "3", "5", {-1, -1}},
        {kDesignHeaderFooter, 2, IDC_HEADER_FOOTER_PAGE_RANGE, Qt::Key_Return, "Customize", "3", "5", {2, 4}},
        {kDesignHeaderFooter, 0, IDC_HEADER_FOOTER_PAGE_RANGE, Qt::Key_Return, "All pages", "1", "5", {-1, -1}},
        {kDesignBates, 2, IDC_HEADER_FOOTER_PAGE_RANGE, Qt::Key_Return, "Customize", "3", "5", {2, 4}},
        {kDesignBackground, 2, IDC_BACKGROUND_PAGE_RANGE, Qt::Key_Return, "All pages", "1", "5", {-1, -1}},
    };
    for (const auto& c : cases) {
        designer->SetPageRange(c.kind, -1, -1, 1, 1);
        std::unique_ptr<CPageDesignDialog> dlg;
        if (c.kind == kDesignHeaderFooter)
            dlg = std::make_unique<CHeaderFooterDlg>(designer, c.page, 0);
        else if (c.kind == kDesignBates)
            dlg = std::make_unique<CBatesDlg>(designer, c.page);
        else
            dlg = std::make_unique<CBackgroundDlg>(designer, c.page, 0);
        dlg->SetTemplateFolder(templates.path());
        QString mode, first, last;
        // One timer waits for the dialog, another (a timer does not fire inside its own handler)
        // for the popup the dialog's button opens.
        QTimer poll, popupPoll;
        popupPoll.setInterval(5);
        QObject::connect(&popupPoll, &QTimer::timeout, [&] {
            if (CPagerangeDlg* popup = ShownPopup()) {
                popupPoll.stop();
                mode = Shown(*popup, IDC_DESIGN_PROMPT_RANGE_MODE_COMBO);
                first = Shown(*popup, IDC_PAGE_RANGE_FIRST);
                last = Shown(*popup, IDC_PAGE_RANGE_LAST);
                QTest::keyClick(popup, c.key);
            }
        });
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dlg->isVisible() || !dlg->GetPreview())
                return;
            poll.stop();
            popupPoll.start();
            dlg->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), LPARAM(dlg->GetDlgItem(c.button)));
            dlg->EndDialog(IDCANCEL);
        });
        poll.start();
        dlg->DoModal();
        const std::string where = std::to_string(c.kind) + " on page " + std::to_string(c.page);
        EXPECT_EQ(mode, c.mode) << where;
        EXPECT_EQ(first, c.first) << where;
        EXPECT_EQ(last, c.last) << where;
        int start = 0, end = 0, odd = 0, even = 0;
        designer->GetPageRange(c.kind, &start, &end, &odd, &even);
        EXPECT_EQ(std::make_pair(start, end), c.range) << where << " after key " << c.key;
    }
    PDSDK_ReleaseDocument(doc);
    PDF_UnLoadSDK();
}

TEST(SaveTemplateDialog, ItsNameBoxIsTheTemplatesAndKeepsFileNames)
{
    CWinApp app{QStringLiteral("VorelPDFTest")};
    RegisterSkinnedControlClasses();
    CSaveArtSettingDlg dlg;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg.GetDlgItemText(IDC_SAVE_TEMPLATE_PROMPT), "Save current setting as:");
        CWnd* ok = dlg.GetDlgItem(IDOK);
        ASSERT_TRUE(ok && dlg.GetDlgItem(IDC_SAVE_TEMPLATE_NAME));
        EXPECT_FALSE(ok->isEnabled());
        dlg.SetDlgItemText(IDC_SAVE_TEMPLATE_NAME, "a:b");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_SAVE_TEMPLATE_NAME), "ab");
        EXPECT_TRUE(ok->isEnabled());
        dlg.SetDlgItemText(IDC_SAVE_TEMPLATE_NAME, "");
        EXPECT_FALSE(ok->isEnabled());
        dlg.SetDlgItemText(IDC_SAVE_TEMPLATE_NAME, "Mine");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Mine");
}

} // namespace
