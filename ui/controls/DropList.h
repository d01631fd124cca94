#pragma once
// The borderless drop-down list of the skinned combo box, also used alone as a popup menu: items
// with a hot highlight, a soft shadow round a translucent margin, wheel scrolling and cascading
// sub-lists. Runs modally; a menu-style list returns IDOK when an item was chosen.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ComboItem.h"

#include <QPointer>
#include <memory>
#include <vector>

class CBrxEdtComboBox;

class CBrxEdtDropList : public CDialogEx {
    Q_OBJECT
public:
    explicit CBrxEdtDropList(CWnd* owner);
    ~CBrxEdtDropList() override;

    // A new item owned by the list.
    CBrxEdtComboItem* AddString(const QString& text);
    // An item the list shows but does not own (the combo box's items).
    void AddBorrowedItem(CBrxEdtComboItem* item);
    void SetWidth(int width) { m_nWidth = width; }
    void SetItemHeight(int height) { m_nItemHeight = height; }
    int GetResultData() const { return m_nResultData; }
    CBrxEdtComboItem* GetSelectedItem() const;
    int GetItemCount() const { return int(m_items.size()); }
    CBrxEdtComboItem* GetItem(int index) const;
    int GetScrollOffset() const { return m_nScroll; }
    CBrxEdtDropList* GetChildList() const { return m_child.get(); }

    // The margin round a popup's face is see-through: the window is made translucent, so what
    // lies behind shows without a screen capture (PaintPopupFace paints that margin clear).
    static void CaptureScreenBehind(QWidget* popup);

    CPoint m_ptAnchor;
    int m_bDropUp = 0;
    int m_bCaptureOnShow = 1;
    CBrxEdtComboBox* m_pOwnerCombo = nullptr;
    COLORREF m_crBack = RGB(240, 240, 240);

    // Input in client coordinates (the popup receives all mouse input while open).
    void HandleMouseMove(CPoint pt);
    void HandleButtonDown(CPoint pt);
    void HandleButtonUp(CPoint pt);
    void HandleWheel(int delta);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override { HandleMouseMove(pt); }
    void OnLButtonDown(UINT flags, CPoint pt) override { HandleButtonDown(pt); }
    void OnLButtonUp(UINT flags, CPoint pt) override { HandleButtonUp(pt); }
    void OnRButtonDown(UINT flags, CPoint pt) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnCancel() override;
    // Enter chooses the hot item.
    void OnOK() override { OnKeyDown(0x0D, 1, 0); }

private:
    void LayoutItems();
    void Place();
    CBrxEdtComboItem* ItemAt(CPoint clientPt) const;
    void OpenChildFor(CBrxEdtComboItem* item);
    void CloseChild();
    void Close(int result);
    // The child list when the screen point lies in it.
    CBrxEdtDropList* ChildAt(CPoint screenPt) const;
    // The child list under a point of this list, with childPt set to that point in the child.
    CBrxEdtDropList* ChildUnder(CPoint clientPt, CPoint* childPt) const;

    QPointer<CWnd> m_owner;
    std::vector<CBrxEdtComboItem*> m_items;
    std::vector<std::unique_ptr<CBrxEdtComboItem>> m_owned;
    QFont m_font;
    int m_nWidth = 0;
    int m_nItemHeight = 32;
    int m_nWidest = 0;
    int m_nScroll = 0;
    int m_bEntered = 0;
    CRect m_rcContent;
    CBrxEdtComboItem* m_pPressed = nullptr;
    std::unique_ptr<CBrxEdtDropList> m_child;
    CBrxEdtDropList* m_pParentList = nullptr;
    int m_nResultData = -1;
    bool m_modeless = false;
    int m_nState = 0; // hover-tracking bits as in the skinned controls
};
