#pragma once
// The action bar of a selected signature: Copy (places a duplicate 10 points right and down and
// selects it) and Delete. It shows up beside the pointer after each release on the selection and
// hides at the next press, Escape, or its own buttons.

#include "platform/Dialog.h"

class CPlaceSignTool;

class CSignEditPane : public CDialogEx {
    Q_OBJECT
public:
    CSignEditPane(CWnd* view, CPlaceSignTool* tool);
    // Places the bar 20 pixels above and right of the point (view pixels), below it near the
    // view's top, left of it near the view's right edge.
    void PlaceAt(CPoint point);

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }

private:
    void OnCopy();
    void OnDelete();

    CPlaceSignTool* m_pTool;
};
