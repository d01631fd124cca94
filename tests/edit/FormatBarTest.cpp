// The text format bar on its own: what its lists offer, how it shows a format, what its controls
// announce to the format sinks, and that keys pressed on it reach the page view.

#include "resources/ResourceIds.h"
#include "tests/document/DocTestSupport.h"

#include "app/fonts/BrxEdtFontManager.h"
#include "edit/TextEditPane.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MyComboBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What the bar announced, in order.
class RecordingSink : public ITextFormatSink {
public:
    // Every override appends its name and value as text, so one comparison of the list checks
    // values, order and repeats together.
    void SetFont(int v) override { calls << QStringLiteral("font %1").arg(v); }
    // The general number format drops trailing zeros: 72.0f is recorded as "size 72", 5.5f as
    // "size 5.5".
    void SetFontSize(float v) override { calls << QStringLiteral("size %1").arg(double(v)); }
    void SetAlignment(int v) override { calls << QStringLiteral("align %1").arg(v); }
    void SetItalic(int v) override { calls << QStringLiteral("italic %1").arg(v); }
    void SetBold(int v) override { calls << QStringLiteral("bold %1").arg(v); }
    void SetUnderline(int v) override { calls << QStringLiteral("underline %1").arg(v); }
    // Eight padded hex digits keep the top byte visible, so a colour announced without it reads
    // differently.
    void SetTextColor(COLORREF v) override { calls << QStringLiteral("color %1").arg(v, 8, 16, QLatin1Char('0')); }
    void SetScript(int v) override { calls << QStringLiteral("script %1").arg(v); }
    QStringList calls;
};

// The page view stand-in: records the keys handed on to it.
class KeyRecorder : public CWnd {
public:
    QStringList keys;

protected:
    // Records the text, not the key code: Key_X without a modifier gives "x". Releases leave no
    // entry, so one key click counts once.
    void keyPressEvent(QKeyEvent* e) override { keys << e->text(); }
};

class FormatBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bar is given only the view; what it announces reaches the sink through this
        // registration.
        app.RegisterTextFormatSink(&sink);
        view.resize(600, 400);
        bar = new CTextEditPane(&view);
        ASSERT_TRUE(bar->Create());
        view.show();
        bar->ShowWindow(SW_SHOW);
    }
    // Runs before the members are destroyed, so the sink is still alive while the app lets go.
    void TearDown() override { app.ReleaseAll(); }
    void Press(int id)
    {
        // Events are run after the click so that anything it posted has arrived before a test
        // reads the calls.
        bar->Button(id)->Click();
        QCoreApplication::processEvents();
    }
    QStringList SizeTexts() const
    {
        QStringList out;
        for (int i = 0; i < bar->SizeBox()->GetCount(); ++i)
            out << bar->SizeBox()->GetLBText(i);
        return out;
    }

    // Members are destroyed in reverse order: the view goes first, while the sink and the app
    // still exist.
    doctest::TestApp app;
    RecordingSink sink;
    KeyRecorder view;
    CTextEditPane* bar = nullptr;
};

TEST_F(FormatBar, SizeListReadsAsPointsAndShowsOtherSizesAsText)
{
    // 21 entries, so index 0 is 5 and index 20 is 72; the choosing test below relies on both
    // positions.
    EXPECT_EQ(SizeTexts().join(' '), "5 5.5 6.5 7.5 8 9 10 10.5 11 12 14 16 18 20 22 24 26 28 36 48 72");
    bar->SetFontSize(13.3f);
    EXPECT_EQ(bar->SizeBox()->GetCurSel(), -1);
    EXPECT_EQ(bar->SizeBox()->m_strDisplay, "13.3");
    // A size read from a page shows rounded to one decimal.
    for (const auto& [size, shown] : {std::pair{9.96f, "10"}, std::pair{10.949f, "10.9"}, std::pair{0.96f, "1"}}) {
        // 9.96 gives "10" without a ".0", and 10.949 stays "10.9" although 11 is in the list.
        bar->SetFontSize(size);
        EXPECT_EQ(bar->SizeBox()->m_strDisplay, shown) << size;
    }
    // Back to a listed size after unlisted ones: the selection must return, and the "1" left by
    // the loop must not stay on show.
    bar->SetFontSize(12);
    ASSERT_GE(bar->SizeBox()->GetCurSel(), 0);
    EXPECT_EQ(bar->SizeBox()->GetLBText(bar->SizeBox()->GetCurSel()), "12");
    EXPECT_TRUE(bar->SizeBox()->m_strDisplay.isEmpty() || bar->SizeBox()->m_strDisplay == "12");
}

TEST_F(FormatBar, ChoosingFromTheListsAnnouncesTheChoice)
{
    // The first item of either list counts like any other.
    ASSERT_TRUE(bar->SizeBox()->ChooseByUser(0));
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->SizeBox()->ChooseByUser(20));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.calls, QStringList({"size 5", "size 72"}));
    // The font list depends on the machine. The size checks are already done here, so a skip loses
    // only the font half.
    if (bar->FontBox()->GetCount() == 0)
        GTEST_SKIP() << "no installed fonts";
    sink.calls.clear();
    ASSERT_TRUE(bar->FontBox()->ChooseByUser(0));
    QCoreApplication::processEvents();
    // The notice carries the item's data, not its position in the list.
    EXPECT_EQ(sink.calls, QStringList({QStringLiteral("font %1").arg(bar->FontBox()->GetItemData(0))}));
}

TEST_F(FormatBar, TogglesAnnounceTheirNewStateAndShowIt)
{
    struct Case {
        int button;
        const char* announced;
    };
    for (const Case& c : {Case{IDC_TEXT_FORMAT_BAR_BOLD, "bold"}, Case{IDC_TEXT_FORMAT_BAR_ITALIC, "italic"},
                          Case{IDC_TEXT_FORMAT_BAR_UNDERLINE, "underline"}}) {
        // Cleared for each button, so the comparison below sees just this button's two presses, on
        // and then off.
        sink.calls.clear();
        Press(c.button);
        EXPECT_EQ(bar->Button(c.button)->GetCheck(), 1) << c.announced;
        Press(c.button);
        EXPECT_EQ(bar->Button(c.button)->GetCheck(), 0) << c.announced;
        EXPECT_EQ(sink.calls,
                  QStringList({QStringLiteral("%1 1").arg(c.announced), QStringLiteral("%1 0").arg(c.announced)}));
    }
}

TEST_F(FormatBar, ScriptButtonsExcludeEachOther)
{
    Press(IDC_TEXT_FORMAT_BAR_SUPERSCRIPT);
    // Pressed while superscript is on: the change goes straight from 1 to 2, with no "script 0"
    // between.
    Press(IDC_TEXT_FORMAT_BAR_SUBSCRIPT);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_SUBSCRIPT)->GetCheck(), 1);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_SUPERSCRIPT)->GetCheck(), 0);
    // A second press on the checked button takes the script off, which is announced as 0.
    Press(IDC_TEXT_FORMAT_BAR_SUBSCRIPT);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_SUBSCRIPT)->GetCheck(), 0);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_SUPERSCRIPT)->GetCheck(), 0);
    EXPECT_EQ(sink.calls, QStringList({"script 1", "script 2", "script 0"}));
}

// Unlike the toggles and script buttons, a checked alignment button stays on when pressed again
// and announces its value once more.
TEST_F(FormatBar, AlignmentButtonsCheckOneAndRepeatTheNotice)
{
    Press(IDC_TEXT_FORMAT_BAR_ALIGN_RIGHT);
    Press(IDC_TEXT_FORMAT_BAR_ALIGN_RIGHT);
    Press(IDC_TEXT_FORMAT_BAR_JUSTIFY);
    EXPECT_EQ(sink.calls, QStringList({"align 2", "align 2", "align 3"}));
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_JUSTIFY)->GetCheck(), 1);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_ALIGN_RIGHT)->GetCheck(), 0);
    // The two ones in this call must check centre and bold, and centre must displace the justify
    // left by the last press.
    bar->SetFormat(nullptr, 10, 1, 0, 1, 0, 0, 0xFF000000u);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_ALIGN_CENTRE)->GetCheck(), 1);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_JUSTIFY)->GetCheck(), 0);
    EXPECT_EQ(bar->Button(IDC_TEXT_FORMAT_BAR_BOLD)->GetCheck(), 1);
    // Showing a format announces nothing.
    EXPECT_EQ(sink.calls.size(), 3);
}

TEST_F(FormatBar, ColourPaletteStartsAtTheTextColourAndOffersNoTransparency)
{
    bar->SetFormat(nullptr, 12, 0, 0, 0, 0, 0, 0xFF3366CCu);
    // Both start at values the checks below reject, so a palette that never appears fails the
    // test.
    COLORREF seeded = 0;
    bool transparencyOffered = true;
    // Queued before the press, since the palette comes up during it: the callback runs once events
    // are handled, finds the visible palette among the top-level windows, and answers it as a user
    // would.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* palette = dynamic_cast<CColorPickerPopup*>(w); palette && palette->isVisible()) {
                seeded = palette->m_crColor;
                transparencyOffered = palette->GetLayout().showTransparent;
                palette->m_crColor = RGB(0x12, 0x34, 0x56);
                palette->EndDialog(IDOK);
            }
    });
    Press(IDC_TEXT_FORMAT_BAR_COLOR);
    // The text colour 0xFF3366CC arrives in the palette without its top byte.
    EXPECT_EQ(seeded, RGB(0x33, 0x66, 0xCC));
    EXPECT_FALSE(transparencyOffered);
    // The chosen colour is announced with the top byte ff, though the palette was given none.
    EXPECT_EQ(sink.calls, QStringList({"color ff123456"}));
}

TEST_F(FormatBar, AKeyOnTheBarHidesItAndReachesThePageView)
{
    bar->SizeBox()->GetCombo()->setFocus();
    // The key goes to the size list's combo, which has the focus, so the view can record it only
    // if the bar hands it on.
    QTest::keyClick(bar->SizeBox()->GetCombo(), Qt::Key_X, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Exactly one entry: a key lost, or delivered twice, fails here.
    EXPECT_EQ(view.keys, QStringList({"x"}));
}

} // namespace
