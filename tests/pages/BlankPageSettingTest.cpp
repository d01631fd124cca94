// The blank page settings: sizes from the language text, landscape, titles without ".pdf", a custom
// size in inches, and counts and sizes outside their bounds refused with the dialog kept open.
#include "tests/navpanes/NavTestSupport.h"

#include "pages/BlankPageSettingDlg.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace navtest;

namespace {

// Runs the blank page dialog in its own modal loop and checks what it hands back. A test describes
// the user's input as an Answer. RunDialog queues that input, opens the dialog and presses OK, and
// the test then reads the dialog's members or the message texts collected meanwhile. A null string
// or -1 leaves a control as the dialog set it, so a row states just what it changes. The size
// table test calls the parser directly, without a dialog.
struct Answer {
    const char* title;
    int size;        // list position, -1 to leave it
    int orientation; // -1 to leave it
    const char* width;
    const char* height;
    const char* pages;
};

// Runs the dialog with the answers; false when it did not close with OK.
bool RunDialog(CBlankPageSettingDlg& dlg, const Answer& a, QStringList* messages)
{
    SetMessageBoxResponder([messages](const QString& text, const QString&, UINT) {
        *messages << text;
        return IDOK;
    });
    // DoModal blocks until the dialog closes, so the input has to be queued before it and runs
    // inside the modal loop.
    QTimer::singleShot(0, [&dlg, a] {
        if (a.title)
            dlg.SetDlgItemText(IDC_BLANK_PAGE_TITLE, QString::fromUtf8(a.title));
        if (a.size >= 0) {
            dlg.GetDlgItemAs<CComboBox>(IDC_BLANK_PAGE_SIZE)->SetCurSel(a.size);
            // By Win32 convention a selection set from code sends no CBN_SELCHANGE, so it is sent
            // by hand. This comes before the width and height are typed, so the size handler has
            // already run by then.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1163, CBN_SELCHANGE), 0);
        }
        if (a.orientation >= 0) {
            dlg.GetDlgItemAs<CComboBox>(IDC_BLANK_PAGE_ORIENTATION)->SetCurSel(a.orientation);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1164, CBN_SELCHANGE), 0);
        }
        if (a.width)
            dlg.SetDlgItemText(IDC_BLANK_PAGE_WIDTH, QString::fromLatin1(a.width));
        if (a.height)
            dlg.SetDlgItemText(IDC_BLANK_PAGE_HEIGHT, QString::fromLatin1(a.height));
        if (a.pages)
            dlg.SetDlgItemText(IDC_BLANK_PAGE_COUNT, QString::fromLatin1(a.pages));
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // A refused OK leaves the dialog open, and without this Cancel DoModal would not return.
        if (dlg.isVisible())
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const bool ok = dlg.DoModal() == IDOK;
    // The responder holds a pointer to the caller's list, which dies with each loop pass, so it
    // must not stay installed.
    SetMessageBoxResponder({});
    return ok;
}

TEST(BlankPageSettings, SizesOrientationTitleAndPages)
{
    TestApp app;
    struct Case {
        Answer in;
        float width, height;
        int pages;
        const char* title;
    };
    // Expected sizes are in points, 72 to the inch: 2 x 3 inches is 144 x 216, and orientation 1
    // turns it into 216 x 144. The first row pins the defaults, and 1000 is an accepted page
    // count.
    const Case cases[] = {
        {{nullptr, -1, -1, nullptr, nullptr, nullptr}, 612, 792, 1, "Untitled"},
        {{"Report.PDF", 5, 1, nullptr, nullptr, "3"}, 841.68f, 595.44f, 3, "Report"}, // A4 landscape
        {{".pdf", 3, 0, nullptr, nullptr, "5"}, 612, 1008, 5, ".pdf"},                // Legal
        {{"Scan.pdf.pdf", 0, 0, "8.5", "11", nullptr}, 612, 792, 1, "Scan.pdf"},      // custom, in inches
        {{"x", 0, 1, "2", "3", "1000"}, 216, 144, 1000, "x"},
    };
    for (const Case& c : cases) {
        CBlankPageSettingDlg dlg;
        QStringList messages;
        ASSERT_TRUE(RunDialog(dlg, c.in, &messages)) << c.title << messages.join('|').toStdString();
        EXPECT_NEAR(dlg.m_fWidth, c.width, 0.01) << c.title;
        EXPECT_NEAR(dlg.m_fHeight, c.height, 0.01) << c.title;
        EXPECT_EQ(dlg.m_nPageCount, c.pages) << c.title;
        EXPECT_EQ(dlg.m_strTitle, QString::fromLatin1(c.title));
    }
}

TEST(BlankPageSettings, RefusesCountsAndSizesOutsideTheirBounds)
{
    TestApp app;
    // The first four rows keep the default size and vary the count, with 1001 just past the
    // accepted 1000. The others pick list position 0, the custom size, so that the typed inches
    // matter.
    const Answer refused[] = {
        {nullptr, -1, -1, nullptr, nullptr, "0"},
        {nullptr, -1, -1, nullptr, nullptr, "-5"},
        {nullptr, -1, -1, nullptr, nullptr, "1000000000"},
        {nullptr, -1, -1, nullptr, nullptr, "1001"},
        {nullptr, 0, -1, "0", "11", nullptr},
        {nullptr, 0, -1, "8.5", "201", nullptr},
        {nullptr, 0, -1, "abc", "11", nullptr},
        {nullptr, 0, -1, "-3", "-3", nullptr},
    };
    for (const Answer& a : refused) {
        CBlankPageSettingDlg dlg;
        QStringList messages;
        EXPECT_FALSE(RunDialog(dlg, a, &messages)) << (a.pages ? a.pages : a.width);
        // One message even for "-3" by "-3", where both sides are wrong.
        EXPECT_EQ(messages.size(), 1) << (a.pages ? a.pages : a.width);
    }
}

TEST(BlankPageSettings, SizeTableReadsNameWidthHeightTriples)
{
    const std::vector<PageSizeEntry> sizes =
        ParsePageSizeTable("Custom\n0\n0\nLetter\n61200\n79200\nA4\n59544\n84168\n");
    // An assertion, because sizes[2] is read next. Values are hundredths of a point: 59544 is the
    // 595.44 expected for A4 above.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[2].name, "A4");
    EXPECT_EQ(sizes[2].width, 59544);
    EXPECT_EQ(sizes[2].height, 84168);
}

} // namespace
