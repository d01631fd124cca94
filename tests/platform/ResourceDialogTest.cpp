// Dialog templates, controls, menus, accelerators and message boxes built from resource files.
#include "platform/Accelerators.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/TestResourceBundle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

// Feeds small XML resources to the loaders, then drives the dialogs, menus and controls made from
// them with synthetic keys and clicks, checking ids, geometry, notices and return codes. One
// shared bundle registers the resources before the tests run, and a fixture stops a test whose
// bundle did not load. A modal dialog, menu or message box blocks its caller, so a test first
// queues a callback that runs inside the nested loop and ends it. What must be seen while the loop
// runs is copied into locals and checked once the call has returned.
const char* kDialog = R"(<dialog id="9001" width="200" height="100" text="Sample &amp; Test" font="9">
  <control id="1" class="defpushbutton" x="90" y="80" width="50" height="14" text="OK"/>
  <control id="2" class="button" x="145" y="80" width="50" height="14" text="Cancel"/>
  <control id="1001" class="edit" x="10" y="10" width="100" height="12" text="hello"/>
  <control id="1002" class="checkbox" x="10" y="30" width="100" height="10" text="Check"/>
  <control id="1003" class="radio" x="10" y="45" width="40" height="10" text="A" style="group"/>
  <control id="1004" class="radio" x="60" y="45" width="40" height="10" text="B"/>
  <control id="1005" class="combobox" x="10" y="60" width="100" height="12"/>
  <control id="1006" class="testswatch" x="120" y="10" width="20" height="20"/>
  <control id="1007" class="static" x="120" y="40" width="60" height="10" text="Label"/>
  <control id="1008" class="slider" x="120" y="55" width="60" height="10"/>
  <control id="1009" class="progress" x="120" y="68" width="60" height="8"/>
</dialog>)";

// The empty text attribute is the point here: with no caption of its own, the dialog's title has
// to come from the running program.
const char* kCaptionlessDialog = R"(<dialog id="9003" width="100" height="40" text="" font="9">
  <control id="1" class="defpushbutton" x="40" y="20" width="50" height="14" text="OK"/>
</dialog>)";

// A row of fields whose labels are narrower than their texts, as a translation makes them.
const char* kRowsDialog = R"(<dialog id="9004" width="150" height="70" text="Rows" font="9">
  <control id="1101" class="static" x="7" y="8" width="20" height="10" text="A long label of a field:"/>
  <control id="1102" class="edit" x="30" y="7" width="40" height="12" text=""/>
  <control id="1103" class="static" x="74" y="8" width="20" height="10" text="of 9"/>
  <control id="1104" class="radio" x="7" y="24" width="20" height="10" text="A radio button's text" style="group"/>
  <control id="1105" class="edit" x="30" y="23" width="40" height="12" text=""/>
  <control id="1106" class="static" x="7" y="40" width="60" height="10" text="A note standing alone, far too long"/>
  <control id="2" class="button" x="43" y="52" width="50" height="14" text="Cancel"/>
  <control id="1" class="defpushbutton" x="96" y="52" width="50" height="14" text="OK"/>
</dialog>)";

// A page shown inside another dialog, as tab pages and panels are.
const char* kPageDialog = R"(<dialog id="9005" width="100" height="40" text="" font="9" style="child">
  <control id="1201" class="edit" x="5" y="5" width="60" height="12" text=""/>
</dialog>)";

// Tests address the File entries by position: 0 Open, 1 Save, 2 the separator, 3 Open Recent, 4
// Exit. Reordering them, or adding one before the end, breaks those checks.
const char* kMenu = R"(<menu id="9101">
  <popup text="&amp;File">
    <item id="57601" text="&amp;Open..."/>
    <item id="57603" text="&amp;Save"/>
    <separator/>
    <popup text="Open Recent"><item id="33010" text="One"/><item id="33011" text="Two"/></popup>
    <item id="57665" text="E&amp;xit" grayed="true"/>
  </popup>
</menu>)";

// Strings come in as a table, as the build compiles the program's; it is read after the
// program's own (names sort after "builtin").
QByteArray StringsTable()
{
    StringTableMap texts;
    // 65101 carries an entity that must come out as a plain ampersand; 65102 is present but empty,
    // which a lookup must tell apart from an id that is absent.
    ReadStringsXml(R"(<strings section="VorelPDF"><s id="65101">First &amp; only</s><s id="65102"></s></strings>)",
                   texts);
    return WriteStringTable(texts);
}

// Builds the bundle at the first call and hands out that same object afterwards, so the
// environment and the fixture share one registration that lasts until the process ends.
TestResourceBundle& Bundle()
{
    // The path gives the kind and the id under which a resource is looked up. 9002 is cut off
    // inside a tag on purpose, to serve as the malformed template.
    static TestResourceBundle bundle({{"dialogs/9001.xml", kDialog},
                                      {"dialogs/9002.xml", "<dialog id=\"9002\" width=\"10\"><control"},
                                      {"dialogs/9003.xml", kCaptionlessDialog},
                                      {"dialogs/9004.xml", kRowsDialog},
                                      {"dialogs/9005.xml", kPageDialog},
                                      {"menus/9101.xml", kMenu},
                                      {"strings/zz_platform_test.table", StringsTable()}});
    return bundle;
}

// The program reads its string tables once, at the first lookup: the test's table is registered
// before any test of the program looks a string up.
class ResourceBundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Bundle(); }
};
// Initialising this variable is what registers the environment, before main starts the tests.
// GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kResourceBundleEnvironment = ::testing::AddGlobalTestEnvironment(new ResourceBundleEnvironment);

class ResourceTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a broken bundle is reported
    // with its own error instead of as a string of failed lookups.
    void SetUp() override { ASSERT_TRUE(Bundle().ok()) << Bundle().error().toStdString(); }
};

// A custom control class, as the skinned controls register theirs.
class TestSwatch : public CWnd {
public:
    using CWnd::CWnd;
};

// Keeps a log of what happens to the dialog, in order, so that tests can check the first entry,
// the last one or how often one occurs. It overrides the initialisation and OK steps and otherwise
// keeps the base behaviour.
class SampleDialog : public CDialogEx {
public:
    SampleDialog() : CDialogEx(9001) {}
    std::vector<std::string> log;
    using CDialog::OnControlNotify;

protected:
    BOOL OnInitDialog() override
    {
        log.push_back("init");
        CCmdTarget::OnCommand(1002, [this] { log.push_back("check clicked"); });
        // The edit's handler is attached only during initialisation; the template's own "hello"
        // leaves no entry, so a test counts just the changes it makes itself.
        OnControlNotify(1001, EN_CHANGE, [this] { log.push_back("edit changed"); });
        return TRUE;
    }
    void OnOK() override
    {
        // The field is read before the base class ends the dialog, so the entry holds the text as
        // it stood when OK was pressed.
        log.push_back("ok:" + GetDlgItemText(1001).toStdString());
        CDialogEx::OnOK();
    }
};

// Runs fn once the nested loop of a modal dialog or menu is running.
void WhenModal(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

TEST_F(ResourceTest, StringsAreLookedUpById)
{
    EXPECT_EQ(LoadResString(65101), QString("First & only"));
    // Filled beforehand so that the next checks prove the lookup really stored the empty string
    // and did not just leave the variable alone.
    QString text = "x";
    EXPECT_TRUE(FindResString(65102, &text));
    EXPECT_TRUE(text.isEmpty());
    // An id found in no table gives false, while the empty 65102 gave true; LoadResString alone
    // returns an empty text for both.
    EXPECT_FALSE(FindResString(65199, &text));
    EXPECT_TRUE(LoadResString(65199).isEmpty());
}

TEST_F(ResourceTest, TemplateControlsAreMadeByClassWithIdsAndDialogUnitGeometry)
{
    // Has to come before Create, which makes the controls by class name. The template writes
    // "testswatch" in lower case, so the match must ignore case.
    RegisterControlClass("TestSwatch", [](const DialogControlTemplate&, CWnd* p) { return new TestSwatch(p); });
    SampleDialog dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.windowTitle(), QString("Sample & Test"));
    EXPECT_EQ(dlg.font().pointSize(), 9);

    EXPECT_NE(dlg.GetDlgItemAs<CButton>(IDOK), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<CEdit>(1001), nullptr);
    EXPECT_EQ(dlg.GetDlgItemAs<CButton>(1002)->GetKind(), CButton::Kind::Check);
    EXPECT_NE(dlg.GetDlgItemAs<CComboBox>(1005), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<TestSwatch>(1006), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<CStatic>(1007), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<CSliderCtrl>(1008), nullptr);
    EXPECT_NE(dlg.GetDlgItemAs<CProgressCtrl>(1009), nullptr);
    EXPECT_EQ(dlg.GetDlgItemText(1001), QString("hello"));
    EXPECT_EQ(dlg.GetDefID(), IDOK);

    // Geometry: x by base.cx/4, y by base.cy/8, from the dialog font.
    const CSize base = dlg.DialogBaseUnits();
    // Lower bounds on the base units keep the comparisons below from passing on zero or tiny
    // sizes.
    EXPECT_GT(base.cx, 2);
    EXPECT_GT(base.cy, 6);
    const QRect edit = dlg.GetDlgItem(1001)->geometry();
    // With a base.cx of 8, for example, x = 10 units gives 10 * 8 / 4 = 20 pixels and a width of
    // 100 units gives 200. The tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(edit.x(), 10 * base.cx / 4.0, 1.0);
    EXPECT_NEAR(edit.y(), 10 * base.cy / 8.0, 1.0);
    EXPECT_NEAR(edit.width(), 100 * base.cx / 4.0, 1.0);
    EXPECT_NEAR(dlg.width(), 200 * base.cx / 4.0, 1.0);
    EXPECT_NEAR(dlg.height(), 100 * base.cy / 8.0, 1.0);
}

TEST_F(ResourceTest, ControlsKeepWindowTextAndNotifyTheDialog)
{
    SampleDialog dlg;
    ASSERT_TRUE(dlg.Create());
    auto* edit = dlg.GetDlgItemAs<CEdit>(1001);
    // Typing into the Qt widget shows up as the window text and as EN_CHANGE.
    edit->GetLineEdit()->setText("typed");
    EXPECT_EQ(dlg.GetDlgItemText(1001), QString("typed"));
    dlg.SetDlgItemText(1001, "set");
    EXPECT_EQ(edit->GetLineEdit()->text(), QString("set"));
    // One entry for the text set in the Qt widget and one for SetDlgItemText: both ways of
    // changing the text must notify, each once.
    EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "edit changed"), 2);

    dlg.GetDlgItemAs<CButton>(1002)->Click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(1002), BST_CHECKED);
    EXPECT_EQ(dlg.log.back(), "check clicked");

    // Radios of one group exclude each other.
    dlg.GetDlgItemAs<CButton>(1003)->Click();
    // Only 1003 has the group style, so 1004 belongs to the group it starts; clicking the second
    // must clear the first.
    dlg.GetDlgItemAs<CButton>(1004)->Click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(1003), BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1004), BST_CHECKED);

    auto* combo = dlg.GetDlgItemAs<CComboBox>(1005);
    combo->AddString("Alpha");
    combo->AddString("Beta");
    combo->SetItemData(1, 42);
    bool selChange = false;
    dlg.OnControlNotify(1005, CBN_SELCHANGE, [&] { selChange = true; });
    combo->SetCurSel(0);
    EXPECT_FALSE(selChange) << "a programmatic selection sends no notice";
    // Selects the way a user would, which does send the notice that SetCurSel above must not send.
    combo->SelectByUser(1);
    EXPECT_TRUE(selChange);
    EXPECT_EQ(combo->GetItemData(combo->GetCurSel()), 42u);
    // The search starts from the top with -1 and ignores case, so "beta" finds "Beta" at index 1.
    EXPECT_EQ(combo->FindStringExact(-1, "beta"), 1);
    // The list holds two entries, so index 5 is out of range and is refused with CB_ERR.
    EXPECT_EQ(combo->SetCurSel(5), CB_ERR);
}

TEST_F(ResourceTest, DoModalReturnsTheEndDialogCode)
{
    {
        SampleDialog dlg;
        // Queued before DoModal, which does not return until the dialog ends. Capturing by
        // reference works because the callback runs while this scope is still alive.
        WhenModal([&] {
            dlg.SetDlgItemText(1001, "answer");
            dlg.GetDlgItemAs<CButton>(IDOK)->Click();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.log.front(), "init");
        EXPECT_EQ(dlg.log.back(), "ok:answer");
        EXPECT_FALSE(dlg.isVisible());
    }
    {
        SampleDialog dlg;
        WhenModal([&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    {
        SampleDialog dlg;
        // An arbitrary code shows that DoModal passes on whatever EndDialog was given, not just
        // the standard button ids.
        WhenModal([&] { dlg.EndDialog(1617); });
        EXPECT_EQ(dlg.DoModal(), 1617);
    }
    {
        // Enter presses the default button; the close box cancels.
        SampleDialog dlg;
        WhenModal([&] { QTest::keyClick(&dlg, Qt::Key_Return); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        SampleDialog dlg2;
        WhenModal([&] { dlg2.close(); });
        EXPECT_EQ(dlg2.DoModal(), IDCANCEL);
    }
}

// Sends the key to a field inside a child page and expects the outer dialog to act: Escape cancels
// it, Enter presses its default button, and the page itself stays shown.
TEST_F(ResourceTest, EnterAndEscapeInAPageActOnTheDialogHoldingIt)
{
    struct Case {
        Qt::Key key;
        INT_PTR result;
        const char* lastLog;
    } cases[] = {
        {Qt::Key_Escape, IDCANCEL, "init"},
        {Qt::Key_Return, IDOK, "ok:hello"}, // the holder's default button, with its own field's text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SampleDialog dlg;
        // Declared after dlg and so destroyed before it: a Qt parent deletes the children it still
        // has, which must not happen to an object on the stack.
        CDialogEx page(9005);
        bool pageHidden = false;
        QLineEdit* field = nullptr;
        WhenModal([&] {
            // If the page or its field cannot be made, field stays null; the dialog is still ended
            // below and the assertion after the loop reports it.
            if (page.Create(9005, &dlg) && page.GetDlgItem(1201))
                field = page.GetDlgItem(1201)->findChild<QLineEdit*>();
            if (field) {
                page.ShowWindow(SW_SHOW);
                QTest::keyClick(field, c.key);
                pageHidden = page.isHidden();
            }
            // Without this a key that had no effect would leave DoModal waiting forever; -1
            // differs from both expected results, so the case then fails.
            if (dlg.isVisible())
                dlg.EndDialog(-1); // the key did nothing to the dialog
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(dlg.log.back(), c.lastLog);
        EXPECT_FALSE(pageHidden) << "the page ended itself and left a hole in its dialog";
    }
}

// A field's label or option button whose text is wider than its place grows to it, what follows
// on its row moves right as much, and the dialog widens with its button row at the edge; a note
// standing alone is left to its dialog; a dialog whose texts fit keeps its layout.
TEST_F(ResourceTest, ModalDialogsGiveTheirFieldsLabelsRoomForTheirTexts)
{
    CDialogEx dlg(9004);
    std::map<int, QRect> at;
    int width = 0;
    WhenModal([&] {
        // Geometry is taken while the dialog is shown modally, because the row adjustment under
        // test belongs to that display.
        for (int id : {1101, 1102, 1103, 1104, 1105, 1106, 1, 2})
            at[id] = dlg.GetDlgItem(id)->geometry();
        width = dlg.width();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // Turns a template rectangle in dialog units into the pixels it would have without any
    // adjustment, the yardstick for what moved. The rectangle is built from edges, hence x + w and
    // y + h.
    const auto laidOut = [&](CDialog& d, int x, int y, int w, int h) {
        CRect r(x, y, x + w, y + h);
        d.MapDialogRect(&r);
        return r.ToQt();
    };
    const QFontMetrics fm(dlg.GetDlgItem(1101)->font());
    EXPECT_GE(at[1101].width(), fm.horizontalAdvance("A long label of a field:"));
    EXPECT_GT(at[1102].left(), at[1101].right()) << "the field follows its label";
    EXPECT_GT(at[1103].left(), at[1102].right());
    auto* radio = dynamic_cast<CButton*>(dlg.GetDlgItem(1104));
    ASSERT_NE(radio, nullptr);
    // An option button needs room for its mark as well as its text, so its size hint is the
    // measure rather than the text width alone.
    EXPECT_GE(at[1104].width(), radio->GetQtButton()->sizeHint().width());
    EXPECT_GT(at[1105].left(), at[1104].right());
    // 1106 is the only control on its row, so nothing marks it as a field's label and it keeps the
    // template size although its text is too long.
    EXPECT_EQ(at[1106], laidOut(dlg, 7, 40, 60, 10)) << "a note alone keeps its place";
    // The dialog widens by what its rows grew; the buttons keep their margin and their gap.
    const QRect page = laidOut(dlg, 0, 0, 150, 70), ok = laidOut(dlg, 96, 52, 50, 14),
                cancel = laidOut(dlg, 43, 52, 50, 14);
    EXPECT_GT(width, page.width());
    // In the template OK ends at 96 + 50 = 146 of 150 units; that margin of 4 units must survive
    // the widening.
    EXPECT_EQ(width - at[IDOK].right(), page.width() - ok.right());
    // The left edges are 96 - 43 = 53 units apart in the template, so both buttons must have moved
    // by the same amount.
    EXPECT_EQ(at[IDOK].left() - at[IDCANCEL].left(), ok.left() - cancel.left());

    // Texts that fit: nothing moves.
    SampleDialog fits;
    std::map<int, QRect> shown;
    WhenModal([&] {
        // A field, a label and a button, each with a text that fits, stand for the layout that
        // must stay as the template has it.
        for (int id : {1001, 1007, IDOK})
            shown[id] = fits.GetDlgItem(id)->geometry();
        fits.EndDialog(IDCANCEL);
    });
    fits.DoModal();
    EXPECT_EQ(shown[1001], laidOut(fits, 10, 10, 100, 12));
    EXPECT_EQ(shown[1007], laidOut(fits, 120, 40, 60, 10));
    EXPECT_EQ(shown[IDOK], laidOut(fits, 90, 80, 50, 14));
}

TEST_F(ResourceTest, EnterPressesTheFocusedButtonElseTheDefaultOne)
{
    // Where the focus is when Enter comes, and what the dialog then returns.
    const struct {
        int focusId;
        INT_PTR result;
    } cases[] = {{IDCANCEL, IDCANCEL}, {IDOK, IDOK}, {1001, IDOK}, {1002, IDOK}};
    // A focused push button gets Enter itself, so Cancel returns IDCANCEL; the edit 1001 and the
    // check box 1002 do not take it, and the default OK is pressed.
    for (const auto& c : cases) {
        SampleDialog dlg;
        bool okIsStyleDefault = false;
        WhenModal([&] {
            // Read before the focus is moved, so it shows the default button as the template set
            // it.
            okIsStyleDefault = qobject_cast<QPushButton*>(dlg.GetDlgItemAs<CButton>(IDOK)->GetQtButton())->isDefault();
            // QApplication reports a focus widget only for an active window, so activation has to
            // come before setFocus.
            if (!QTest::qWaitForWindowActive(&dlg)) {
                ADD_FAILURE() << "the dialog never became active";
                // Each early way out must end the dialog, or DoModal would never return; -5
                // matches no expected result.
                dlg.EndDialog(-5);
                return;
            }
            dlg.GetDlgItem(c.focusId)->setFocus(Qt::TabFocusReason);
            // The key goes to the widget that really has the focus, which can be the Qt widget
            // inside the control and not the control itself.
            QWidget* focused = QApplication::focusWidget();
            if (!focused) {
                ADD_FAILURE() << "nothing has focus";
                dlg.EndDialog(-5);
                return;
            }
            QTest::keyClick(focused, Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << "focus on " << c.focusId;
        EXPECT_TRUE(okIsStyleDefault);
    }
}

TEST_F(ResourceTest, ADialogWithoutCaptionIsNamedAfterTheProgram)
{
    // The program object must exist before the dialogs are made, as its name is the expected
    // title.
    CWinApp app(QStringLiteral("Titled Program"));
    {
        CDialog captionless(9003);
        QString title;
        WhenModal([&] {
            title = captionless.windowTitle();
            captionless.EndDialog(IDOK);
        });
        EXPECT_EQ(captionless.DoModal(), IDOK);
        EXPECT_EQ(title, "Titled Program");
    }
    SampleDialog own;
    ASSERT_TRUE(own.Create());
    EXPECT_EQ(own.windowTitle(), "Sample & Test");
    // The same fallback must hold for a dialog made with Create, which does not go through
    // DoModal.
    CDialog modeless(9003);
    ASSERT_TRUE(modeless.Create());
    EXPECT_EQ(modeless.windowTitle(), "Titled Program");
}

TEST_F(ResourceTest, MissingOrMalformedTemplatesFailCleanly)
{
    // 9002 is registered but broken, 9999 is not registered at all; both must give null.
    EXPECT_EQ(LoadDialogTemplate(9002), nullptr);
    EXPECT_EQ(LoadDialogTemplate(9999), nullptr);
    CDialog missing(9999);
    // -1 keeps a dialog that could not be made distinct from one the user cancelled.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create());
    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(9999));
}

// Records the commands that reach it, in order. It handles 57601 and 33010, and its update handler
// puts a check on 57603; other items of the test menu have no handler here.
class MenuOwner : public CWnd {
public:
    MenuOwner()
    {
        CCmdTarget::OnCommand(57601, [this] { commands.push_back(57601); });
        CCmdTarget::OnCommand(33010, [this] { commands.push_back(33010); });
        OnUpdateCommandUI(57603, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    std::vector<UINT> commands;
};

TEST_F(ResourceTest, MenuItemsCanBeCheckedEnabledDeletedAndModified)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9101));
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemCount(), 5);
    EXPECT_EQ(file->GetMenuItemID(0), 57601u);
    EXPECT_EQ(file->GetMenuItemID(2), 0u);         // separator
    EXPECT_EQ(file->GetMenuItemID(3), kMenuError); // pop-up
    EXPECT_EQ(file->GetMenuState(57665, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    ASSERT_NE(file->GetSubMenu(3), nullptr);
    EXPECT_EQ(file->GetSubMenu(3)->GetMenuItemID(1), 33011u);

    // The call returns the state before the change, so a successful check of an unchecked item
    // answers MF_UNCHECKED.
    EXPECT_EQ(file->CheckMenuItem(57603, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(file->GetMenuState(57603, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu.EnableMenuItem(57601, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED) << "by command searches sub-menus";
    // Position 0 is the same item 57601, so the change made through the top menu must show in the
    // sub-menu.
    EXPECT_EQ(file->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(file->CheckMenuItem(777, MF_BYCOMMAND), kMenuError);

    EXPECT_TRUE(file->ModifyMenu(57603, MF_BYCOMMAND, 57604, "Save &As"));
    EXPECT_EQ(file->GetMenuItemID(1), 57604u);
    EXPECT_EQ(file->GetMenuString(1, MF_BYPOSITION), QString("Save &As"));
    EXPECT_TRUE(menu.DeleteMenu(33011, MF_BYCOMMAND));
    EXPECT_EQ(file->GetSubMenu(3)->GetMenuItemCount(), 1);
    // Removes the separator. Save and Open Recent stay around the gap, and entries behind it move
    // up by one.
    EXPECT_TRUE(file->DeleteMenu(2, MF_BYPOSITION));
    EXPECT_EQ(file->GetMenuItemCount(), 4);
    EXPECT_FALSE(file->DeleteMenu(40, MF_BYPOSITION));

    CMenu extra;
    extra.CreatePopupMenu();
    extra.AppendMenu(MF_STRING, 12001, "English");
    EXPECT_TRUE(file->AppendMenu(MF_POPUP, UINT_PTR(&extra), "Languages"));
    // Four entries were left, at positions 0 to 3, so the appended pop-up stands at 4.
    EXPECT_EQ(file->GetSubMenu(4)->GetMenuItemID(0), 12001u);
    EXPECT_TRUE(file->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR));
    EXPECT_EQ(file->GetMenuItemID(0), 0u);
}

TEST_F(ResourceTest, TrackPopupMenuReturnsOrSendsTheChosenCommand)
{
    MenuOwner owner;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9101));
    CMenu* file = menu.GetSubMenu(0);

    // Queues the choice of an item for the next popup: it finds the action by the id in its data,
    // makes it active and presses Return. The id is captured by value because the callback runs
    // after this lambda has returned.
    auto choose = [](UINT id) {
        WhenModal([id] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            for (QAction* a : popup->actions())
                if (a->data().toUInt() == id)
                    popup->setActiveAction(a);
            QTest::keyClick(popup, Qt::Key_Return);
        });
    };
    choose(57601);
    EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 57601u);
    EXPECT_TRUE(owner.commands.empty()) << "TPM_RETURNCMD only returns the id";
    // The update-UI pass ran: a handler's check, and no handler means disabled.
    EXPECT_EQ(file->GetMenuState(57603, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(file->GetMenuState(57665, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

    choose(57601);
    // Without TPM_RETURNCMD the result only says that the call succeeded; the command goes to the
    // owner, and events are run before its list is checked.
    EXPECT_EQ(file->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner), UINT(TRUE));
    vtest::ProcessEvents();
    EXPECT_EQ(owner.commands, std::vector<UINT>{57601});

    WhenModal([] { QApplication::activePopupWidget()->close(); });
    // Closing the popup without a choice gives 0, which no command of the menu uses.
    EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0u);
}

TEST(Accelerators, KeysSendTheirCommandToTheWindow)
{
    MenuOwner wnd;
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    wnd.activateWindow();
    // "Ctrl+Nothing" names no key, so two of the three entries are installed and the count says
    // so.
    EXPECT_EQ(InstallAccelerators(&wnd, {{57601, "Ctrl+O"}, {33010, "F5"}, {33011, "Ctrl+Nothing"}}), 2);
    // Installing again replaces instead of doubling the shortcuts.
    EXPECT_EQ(InstallAccelerators(&wnd, {{57601, "Ctrl+O"}, {33010, "F5"}}), 2);
    // Qt does not trigger a shortcut normally when two in the same window share its keys, so
    // leftovers of the first installation would keep the commands from arriving.
    QTest::keyClick(&wnd, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&wnd, Qt::Key_F5);
    EXPECT_EQ(wnd.commands, (std::vector<UINT>{57601, 33010}));
}

TEST(MessageBoxTest, ButtonsMapToClassicResults)
{
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;
        int expected;
    };
    // NoButton stands for pressing Escape, which must give IDCANCEL wherever the box has a Cancel
    // button.
    const Case cases[] = {{MB_OK, QMessageBox::Ok, IDOK},
                          {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO},
                          {MB_YESNOCANCEL, QMessageBox::Yes, IDYES},
                          {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL}, // Esc
                          {MB_RETRYCANCEL | MB_ICONSTOP, QMessageBox::Retry, IDRETRY},
                          {MB_OKCANCEL, QMessageBox::NoButton, IDCANCEL}};
    for (const Case& c : cases) {
        WhenModal([c] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.expected) << c.type;
    }
    // The responder answers in place of a box. No callback is queued here, so a real box would
    // block the test.
    SetMessageBoxResponder(
        [](const QString& text, const QString&, UINT type) { return text == "q" && type == MB_YESNO ? IDYES : IDNO; });
    EXPECT_EQ(AfxMessageBox("q", MB_YESNO), IDYES);
    // The responder outlives the call that set it, so it is cleared to keep it from answering for
    // later tests.
    SetMessageBoxResponder({});
}

// A "multiline" check box breaks a text too long for one line at word breaks beside its mark, as a
// plain one does not, and a click on its second line checks it.
TEST(CheckBoxText, AMultilineCheckBoxWrapsItsText)
{
    CWnd parent;
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text's width independent of the screen's resolution, on which the
    // expected number of lines depends.
    font.setPixelSize(13);
    const QString text = QStringLiteral("Enable text access for screen reader devices for the visually impaired");
    // Bands of rows with ink right of the mark.
    const auto lines = [](QWidget* w) {
        const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int bands = 0;
        bool inked = false;
        for (int y = 0; y < picture.height(); ++y) {
            bool row = false;
            for (int x = 30; x < picture.width() && !row; ++x)
                row = qGray(picture.pixel(x, y)) < 128;
            // Counts a band only where an inked row follows a blank one: rows blank, ink, ink,
            // blank, ink make 2.
            bands += row && !inked;
            inked = row;
        }
        return bands;
    };
    for (const bool wrap : {false, true}) {
        CButton box(&parent, CButton::Kind::Check, wrap);
        box.setFont(font);
        box.SetWindowText(text);
        box.setGeometry(0, 0, 260, 44);
        EXPECT_EQ(box.WrapsText(), wrap);
        EXPECT_EQ(lines(&box), wrap ? 2 : 1) << wrap;
    }
    CButton box(&parent, CButton::Kind::Check, true);
    box.setFont(font);
    box.SetWindowText(text);
    box.setGeometry(0, 0, 260, 44);
    parent.resize(300, 100);
    parent.show();
    // The inner button must first be laid out to the full 44 pixels, or the click at y = 36 could
    // fall outside it.
    ASSERT_TRUE(vtest::WaitUntil([&] { return box.GetQtButton()->height() == 44; }));
    // y = 36 lies in the lower part of the 44 pixel box, on the second line and well right of the
    // mark.
    QTest::mouseClick(box.GetQtButton(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 36));
    EXPECT_EQ(box.GetCheck(), int(BST_CHECKED));
}

} // namespace
