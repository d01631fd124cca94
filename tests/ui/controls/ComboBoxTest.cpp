// Skinned combo box and its drop list: selection rules, WM_COMBO_SELCHANGED, choosing with the
// mouse and the keyboard, cancelling, disabled items, wheel scrolling and menu-style lists.
#include "ControlTestSupport.h"
#include "tests/common/TestSupport.h"

#include "ui/controls/ComboBox.h"
#include "ui/controls/DropList.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// Builds a combo box with numbered items inside a message-recording window, and drives it and its
// drop list with synthetic mouse, key and wheel input. ShowDropList and DoModal block until the
// list closes, so a test first queues its input with WhenModal and then opens the list; the queued
// function also has to get the list closed. A choice reaches the parent as a posted message, so it
// shows in the counts only after the event loop has run. The DropList tests run the list on its
// own, as a menu.
struct ComboFixture {
    MessageRecorder parent{WM_COMBO_SELCHANGED};
    // Has to stay declared after parent, because its initialiser takes parent's address.
    CBrxEdtComboBox* combo = new CBrxEdtComboBox(&parent);

    explicit ComboFixture(int items = 4)
    {
        combo->SetDlgCtrlID(1234);
        combo->setGeometry(10, 10, 160, 28);
        for (int i = 0; i < items; ++i)
            combo->SetItemData(combo->AddString(QString("Item %1").arg(i)), 100 + i);
        parent.show();
    }

    // The open list while the combo box's modal loop runs.
    static CBrxEdtDropList* OpenList()
    {
        // A list that was closed but still exists is passed over by the visibility test, so a null
        // result means that no list is open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<CBrxEdtDropList*>(w); list && list->isVisible())
                return list;
        return nullptr;
    }
    static QPoint ItemCentre(CBrxEdtDropList* list, int index)
    {
        // Item rectangles do not move when the list scrolls. The scroll offset is zero or negative
        // and is added to get widget coordinates: with an offset of -100, a row at 300 is clicked
        // at 200. The index must name an existing item, since the pointer is used unchecked.
        CRect rc = list->GetItem(index)->m_rect;
        rc.OffsetRect(0, list->GetScrollOffset());
        return rc.ToQt().center();
    }
};

} // namespace

TEST(ComboBox, SelectionRulesAndLookups)
{
    ComboFixture f;
    CBrxEdtComboBox& c = *f.combo;
    EXPECT_EQ(c.GetCurSel(), -1);
    EXPECT_EQ(c.GetSelectedItem(), nullptr);
    c.SetCurSel(2);
    EXPECT_EQ(c.GetWindowText(), QString("Item 2"));
    // An index out of range clears the selection and keeps the text.
    c.SetCurSel(c.GetCount());
    EXPECT_EQ(c.GetCurSel(), -1);
    EXPECT_EQ(c.GetSelectedItem(), nullptr);
    EXPECT_EQ(c.GetWindowText(), QString("Item 2"));
    EXPECT_EQ(c.FindString("Item 3"), 3);
    EXPECT_EQ(c.FindString("item 3"), -1);
    // Starts non-empty, so the check below proves that an index out of range empties the caller's
    // string instead of leaving it alone.
    QString text = "x";
    c.GetItemText(9, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(c.GetItemData(nullptr), 0);
    // The fixture stores 100 plus the index as item data, so item 1 holds 101.
    EXPECT_EQ(c.GetItemData(c.GetItem(1)), 101);
    // Without this, a wrongly posted message would still be waiting in the queue and the count
    // would be 0 for the wrong reason.
    vtest::ProcessEvents();
    EXPECT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 0); // SetCurSel posts nothing

    c.DeleteItem(c.GetItem(0));
    EXPECT_EQ(c.GetCount(), 3);
    c.ResetContent();
    EXPECT_EQ(c.GetCount(), 0);
}

TEST(ComboBox, SelectItemPostsTheControlIdEvenForAForeignItem)
{
    ComboFixture f;
    f.combo->SelectItem(f.combo->GetItem(1));
    CBrxEdtComboItem foreign("elsewhere");
    // An item that belongs to no list still causes a post but leaves the selection where it was.
    // That makes two messages in all, with item 1 still selected.
    f.combo->SelectItem(&foreign);
    EXPECT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 0); // posted, not sent
    vtest::ProcessEvents();
    ASSERT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 2);
    EXPECT_EQ(f.parent.received[0].wParam, WPARAM(1234));
    EXPECT_EQ(f.combo->GetCurSel(), 1);
}

TEST(ComboBox, ChoosingFromTheListSelectsAndPosts)
{
    ComboFixture f;
    QPoint listTopLeft;
    WhenModal([&] {
        CBrxEdtDropList* list = ComboFixture::OpenList();
        ASSERT_NE(list, nullptr);
        // Noted here because the list can be looked up only while it is visible; the comparison
        // with the field follows after the loop.
        listTopLeft = list->pos();
        Mouse(list, QEvent::MouseMove, ComboFixture::ItemCentre(list, 2));
        EXPECT_EQ(list->GetItem(2)->m_bHot, 1);
        Mouse(list, QEvent::MouseButtonPress, ComboFixture::ItemCentre(list, 2));
        // Press and release on the same row make the choice, and this ends the modal loop so that
        // ShowDropList returns.
        Mouse(list, QEvent::MouseButtonRelease, ComboFixture::ItemCentre(list, 2));
    });
    f.combo->ShowDropList();
    vtest::ProcessEvents();
    EXPECT_EQ(f.combo->GetCurSel(), 2);
    EXPECT_EQ(f.combo->GetWindowText(), QString("Item 2"));
    EXPECT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 1);
    // The list opens under the field.
    EXPECT_EQ(listTopLeft, f.combo->mapToGlobal(QPoint(-1, 28 - 2)));
}

TEST(ComboBox, ListClosesWithoutChoosingOnOutsideClickOtherReleaseOrEscape)
{
    const std::function<void(CBrxEdtDropList*)> ways[] = {
        [](CBrxEdtDropList* l) { Mouse(l, QEvent::MouseButtonPress, QPoint(-50, -50)); },
        [](CBrxEdtDropList* l) {
            // Pressing on row 0 and releasing on row 1 chooses neither. The list stays open after
            // that, so it must be ended by hand or ShowDropList would not return.
            Mouse(l, QEvent::MouseButtonPress, ComboFixture::ItemCentre(l, 0));
            Mouse(l, QEvent::MouseButtonRelease, ComboFixture::ItemCentre(l, 1));
            l->EndDialog(IDCANCEL); // released elsewhere: still open
        },
        [](CBrxEdtDropList* l) { Key(l, Qt::Key_Escape); },
    };
    for (const auto& way : ways) {
        // A new fixture for each way keeps the message counts separate.
        ComboFixture f;
        // Item 3 is none of the rows touched above, so a choice made by mistake would change the
        // selection.
        f.combo->SetCurSel(3);
        WhenModal([&] { way(ComboFixture::OpenList()); });
        f.combo->ShowDropList();
        vtest::ProcessEvents();
        EXPECT_EQ(f.combo->GetCurSel(), 3);
        EXPECT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 0);
    }
}

TEST(ComboBox, DisabledItemsCannotBeHotOrChosenAndKeysSkipThem)
{
    ComboFixture f;
    f.combo->GetItem(1)->m_bEnabled = 0;
    WhenModal([&] {
        CBrxEdtDropList* list = ComboFixture::OpenList();
        Mouse(list, QEvent::MouseMove, ComboFixture::ItemCentre(list, 1));
        EXPECT_EQ(list->GetItem(1)->m_bHot, 0);
        // A full click on the disabled row must neither choose it nor close the list; the keyboard
        // steps below need the list still open.
        Mouse(list, QEvent::MouseButtonPress, ComboFixture::ItemCentre(list, 1));
        Mouse(list, QEvent::MouseButtonRelease, ComboFixture::ItemCentre(list, 1));
        ASSERT_TRUE(list->isVisible());
        // Down from item 0 skips the disabled item; Enter chooses.
        Mouse(list, QEvent::MouseMove, ComboFixture::ItemCentre(list, 0));
        Key(list, Qt::Key_Down);
        EXPECT_EQ(list->GetItem(2)->m_bHot, 1);
        Key(list, Qt::Key_Return);
    });
    f.combo->ShowDropList();
    vtest::ProcessEvents();
    EXPECT_EQ(f.combo->GetCurSel(), 2);
    EXPECT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 1);

    // The field itself steps with Up and Down.
    Key(f.combo, Qt::Key_Up);
    // From item 2, Up passes over the disabled item 1 and lands on 0.
    EXPECT_EQ(f.combo->GetCurSel(), 0);
}

TEST(ComboBox, LongListIsCutAtTheScreenAndScrollsOnlyWithinItsItems)
{
    // Enough items to make the list taller than the screen, which forces both the cut and the
    // scrolling.
    ComboFixture f(200);
    int lowest = 0, bottom = 0, screenBottom = 0;
    WhenModal([&] {
        CBrxEdtDropList* list = ComboFixture::OpenList();
        // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge
        // below it. The list's bottom is taken the same way.
        screenBottom = list->screen()->availableGeometry().bottom() + 1;
        bottom = list->geometry().bottom() + 1;
        Wheel(list, QPoint(20, 20), 120); // already at the top
        EXPECT_EQ(list->GetScrollOffset(), 0);
        // One notch per item, meant to run into the lower limit, so that the offset read
        // afterwards is the furthest the list will go.
        for (int i = 0; i < 200; ++i)
            Wheel(list, QPoint(20, 20), -120);
        lowest = list->GetScrollOffset();
        const CRect last = list->GetItem(199)->m_rect;
        // At the limit the last item must end inside the list, with at most 16 pixels left under
        // it. For a list 1000 high, its bottom edge has to fall between 984 and 1000.
        EXPECT_LE(last.bottom + lowest, list->height());
        EXPECT_GE(last.bottom + lowest, list->height() - 16);
        list->EndDialog(IDCANCEL);
    });
    f.combo->ShowDropList();
    EXPECT_EQ(bottom, screenBottom);
    // Scrolling down makes the offset negative; 0 would mean that the wheel did nothing.
    EXPECT_LT(lowest, 0);
}

TEST(ComboBox, DropUpListEndsAtTheFieldsTop)
{
    ComboFixture f;
    f.combo->m_bDropUp = 1;
    // Moves the field down the screen so that a list opening upwards has room above it.
    f.parent.move(100, 300);
    int listBottom = 0;
    WhenModal([&] {
        CBrxEdtDropList* list = ComboFixture::OpenList();
        listBottom = list->geometry().bottom() + 1;
        list->EndDialog(IDCANCEL);
    });
    f.combo->ShowDropList();
    // The list overlaps the field by two pixels, as it does at the lower edge when it opens
    // downwards.
    EXPECT_EQ(listBottom, f.combo->mapToGlobal(QPoint(0, 2)).y());
}

TEST(DropList, MenuStyleListReturnsOkWithTheChosenItemElseCancel)
{
    MessageRecorder owner({});
    owner.show();
    {
        CBrxEdtDropList menu(&owner);
        menu.AddString("Short date");
        // Kept so that the result can be compared by address: the menu hands back the very item
        // that AddString returned.
        CBrxEdtComboItem* longDate = menu.AddString("Long date");
        menu.m_ptAnchor = CPoint(50, 50);
        WhenModal([&] {
            Mouse(&menu, QEvent::MouseButtonPress, ComboFixture::ItemCentre(&menu, 1));
            Mouse(&menu, QEvent::MouseButtonRelease, ComboFixture::ItemCentre(&menu, 1));
        });
        EXPECT_EQ(menu.DoModal(), IDOK);
        EXPECT_EQ(menu.GetSelectedItem(), longDate);
    }
    {
        CBrxEdtDropList menu(&owner);
        menu.AddString("Short date");
        WhenModal([&] { Key(&menu, Qt::Key_Escape); });
        EXPECT_EQ(menu.DoModal(), IDCANCEL);
        EXPECT_EQ(menu.GetSelectedItem(), nullptr);
    }
}

TEST(DropList, ItemWithSubItemsOpensACascadeWhoseChoiceIsTheResultData)
{
    MessageRecorder owner({});
    owner.show();
    CBrxEdtDropList menu(&owner);
    menu.AddString("Plain");
    CBrxEdtComboItem* formats = menu.AddString("Formats");
    formats->AddSubItem("1/2/2026", 7);
    formats->AddSubItem("2026-01-02", 8);
    menu.m_ptAnchor = CPoint(50, 50);
    WhenModal([&] {
        // Hovering alone opens the sub-list; no click is needed.
        Mouse(&menu, QEvent::MouseMove, ComboFixture::ItemCentre(&menu, 1));
        CBrxEdtDropList* sub = menu.GetChildList();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetItemCount(), 2);
        // Clicking the parent item does nothing; clicking in the sub-list chooses.
        Mouse(&menu, QEvent::MouseButtonPress, ComboFixture::ItemCentre(&menu, 1));
        Mouse(&menu, QEvent::MouseButtonRelease, ComboFixture::ItemCentre(&menu, 1));
        ASSERT_TRUE(menu.isVisible());
        // The mouse input goes to the parent menu even when the pointer is over the sub-list, so
        // the point is converted from sub-list to screen to menu coordinates. The menu has to pass
        // it on to its child.
        const QPoint inSub = menu.mapFromGlobal(sub->mapToGlobal(ComboFixture::ItemCentre(sub, 1)));
        Mouse(&menu, QEvent::MouseMove, inSub);
        Mouse(&menu, QEvent::MouseButtonPress, inSub);
        Mouse(&menu, QEvent::MouseButtonRelease, inSub);
    });
    // A choice in the sub-list ends the menu with IDCANCEL, not IDOK. A caller has to read
    // GetResultData to learn of it: row 1 of the sub-list carries 8.
    EXPECT_EQ(menu.DoModal(), IDCANCEL);
    EXPECT_EQ(menu.GetResultData(), 8);
}

TEST(ComboBox, EmptyComboBoxOpensAnEmptyListAndIgnoresKeys)
{
    ComboFixture f(0);
    Key(f.combo, Qt::Key_Down);
    // With no items even index 0 is out of range, so the selection stays cleared.
    f.combo->SetCurSel(0);
    EXPECT_EQ(f.combo->GetCurSel(), -1);
    bool opened = false;
    WhenModal([&] {
        CBrxEdtDropList* list = ComboFixture::OpenList();
        opened = list != nullptr;
        if (!list)
            return;
        Key(list, Qt::Key_Down);
        Key(list, Qt::Key_Return);
        Mouse(list, QEvent::MouseButtonPress, QPoint(20, 10));
        Mouse(list, QEvent::MouseButtonRelease, QPoint(20, 10));
        // Enter and the click chose nothing and left the list open, so Escape is what ends the
        // loop.
        Key(list, Qt::Key_Escape);
    });
    f.combo->ShowDropList();
    vtest::ProcessEvents();
    EXPECT_TRUE(opened);
    EXPECT_EQ(f.parent.Count(WM_COMBO_SELCHANGED), 0);
}
