// The tool pane of a 1024x700 main window in English and in every language the menu offers: every
// category in sight with its whole name, every label of every page whole (or the page shows its
// icons alone), and no two tools of a page that read the same to a screen reader.

#include "app/Language.h"
#include "app/LanguageTable.h"
#include "frame/MainFrame.h"
#include "frame/ToolPane.h"
#include "frame/ToolPaneTable.h"
#include "tests/common/TestSupport.h"
#include "tests/frame/FrameTestSupport.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QSet>

namespace {

// Builds a new main window for each language and measures the tool pane at a width of 1024. The
// language is loaded first, then the window is created, so its labels are made in that language.
// The category tabs are checked as one row from left to right; then each category is selected in
// turn, and its page is checked both as drawn labels and as the accessible names of the pane's
// children. The fixture points the language files at the build folder and undoes that afterwards.
class ToolPaneLanguages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftest::UseBuiltSkin());
        SetLanguageBaseDir(vtest::BuildDir() + "/bin");
    }
    void TearDown() override
    {
        // The loaded language and its folder are global state, so both are reset for the tests
        // that follow in the same process.
        FreeLanguageXml();
        SetLanguageBaseDir(QString());
    }
    ftest::TestApp app;
};

// The label of a button shows whole: beside its icon on one line, or under it on at most two.
void ExpectLabelWhole(const CDrawButton* b, const QFontMetrics& fm, const std::string& where)
{
    const CRect r = b->GetRect();
    const int icon = 32;
    if (b->IsTextBelow()) {
        // The height given is practically unlimited, so only the width makes the text wrap. A
        // single word wider than the button cannot be wrapped and makes the measured width exceed
        // it, which the next check catches.
        const QRect text = fm.boundingRect(QRect(0, 0, r.Width(), 100000), Qt::TextWordWrap, b->GetText());
        EXPECT_LE(text.width(), r.Width()) << where;
        // The limit is measured with the same font instead of being a fixed number, so it holds
        // for whatever font the pane uses.
        const QRect twoLines = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, "Xg\nXg");
        EXPECT_LE(text.height(), twoLines.height()) << where << ": more than two lines";
        // Icon and text are stacked, so their heights add up: a button 60 high leaves 28 for the
        // text.
        EXPECT_LE(icon + text.height(), r.Height()) << where;
    } else {
        EXPECT_LE(icon + fm.horizontalAdvance(b->GetText()), r.Width()) << where;
    }
}

TEST_F(ToolPaneLanguages, EveryCategoryAndLabelShowsWholeAt1024InEveryLanguage)
{
    // English, then the ids of the languages the More Settings menu lists.
    const int languages[] = {10, 13, 15, 17, 28, 23, 6, 7, 32, 30, 26};
    for (int language : languages) {
        ASSERT_TRUE(LoadLanguage(language)) << language;
        const std::string name = LookupLanguageFileName(language).toStdString();
        QPointer<CMainFrame> frame = new CMainFrame();
        app.m_pMainWnd = frame;
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1024, 700);
        frame->show();
        vtest::ProcessEvents();
        CBrxEdt_ToolPane* pane = frame->GetToolPane();
        const int width = pane->width();
        const QFontMetrics fm(pane->font());

        EXPECT_TRUE(pane->GetCategoryOverflowRect().IsRectEmpty()) << name << ": a category behind the overflow";
        // Each tab must start at or after the end of the one before, beginning with the left
        // group's edge. Together with the check against the pane's width this rules out overlaps
        // and tabs cut off at the right.
        int previousRight = pane->GetLeftGroup()->GetRect().right;
        for (const ToolPaneCategory& c : ToolPaneCategories()) {
            const CDrawButton* tab = pane->FindTab(c.tabId);
            const std::string where = name + ", category " + tab->GetText().toStdString();
            EXPECT_TRUE(tab->IsVisible()) << where;
            int tw = 0, th = 0;
            tab->CalcTextSize(&tw, &th);
            EXPECT_GE(tab->GetRect().Width(), tw) << where;
            EXPECT_GE(tab->GetRect().left, previousRight) << where;
            EXPECT_LE(tab->GetRect().right, width) << where;
            previousRight = tab->GetRect().right;
        }

        for (const ToolPaneCategory& c : ToolPaneCategories()) {
            pane->SelectCategory(pane->FindTab(c.tabId));
            vtest::ProcessEvents();
            // The page belongs to its tab and is read after the selection has been processed, so
            // its rectangle and its choice between labels and icons are those of the page in view.
            const CDrawButtonGroup* page = pane->FindTab(c.tabId)->GetPage();
            const std::string category = name + ", " + pane->FindTab(c.tabId)->GetText().toStdString();
            EXPECT_LE(page->GetRect().right, width) << category;
            EXPECT_TRUE(page->GetShowText()) << category << ": the page shows its icons alone at 1024 ("
                                             << page->GetRect().Width() << " px wide with them, of " << width << ")";
            for (int i = 0; i < page->GetCount(); ++i) {
                const CDrawButton* b = page->GetAt(i);
                // A page that fell back to icons has already failed the check above; measuring its
                // undrawn labels would only add misleading failures.
                if (b->IsSeparator() || b->GetText().isEmpty() || !page->GetShowText())
                    continue;
                ExpectLabelWhole(b, fm, category + ", " + b->GetText().toStdString());
            }
            // What a screen reader reads: every shown button named, no two alike.
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(pane);
            ASSERT_NE(bar, nullptr);
            QSet<QString> names;
            for (int i = 0; i < bar->childCount(); ++i) {
                const QString n = bar->child(i)->text(QAccessible::Name);
                // The name is required even for a button drawn without a label, since a screen
                // reader has nothing else to announce. The names are compared across the whole
                // pane, tabs included, not just within the page.
                EXPECT_FALSE(n.trimmed().isEmpty()) << category << ", child " << i;
                EXPECT_FALSE(names.contains(n)) << category << ": two buttons read " << n.toStdString();
                names.insert(n);
            }
            int pageButtons = 0;
            QSet<QString> labels;
            for (int i = 0; i < page->GetCount(); ++i)
                if (const CDrawButton* b = page->GetAt(i); !b->IsSeparator()) {
                    ++pageButtons;
                    // Buttons without text may occur more than once here; their accessible names
                    // were compared above.
                    EXPECT_TRUE(b->GetText().isEmpty() || !labels.contains(b->GetText()))
                        << category << ": two labels read " << b->GetText().toStdString();
                    labels.insert(b->GetText());
                }
            EXPECT_EQ(bar->childCount(), int(pane->ShownButtons().size())) << category;
            // The pane's children include the page's buttons and the category tabs. It is a lower
            // bound because the left group has buttons of its own: 9 page buttons and 6 tabs would
            // require at least 15.
            EXPECT_GE(bar->childCount(), pageButtons + int(ToolPaneCategories().size())) << category;
        }
        // The window is deleted before the next language is loaded, so no window is left with
        // labels of the earlier one.
        app.m_pMainWnd = nullptr;
        delete frame.data();
    }
}

} // namespace
