#pragma once
// Borderless colour palette that drops down under a colour button: 91 swatches, an optional
// "Transparency" item and "Other Color..." (the system colour dialog). Modal: the caller sets
// m_crColor (and m_bTransparent) before DoModal and reads them after IDOK.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorPalette.h"

#include <QFont>
#include <QPointer>

constexpr UINT WM_COLORPICKER_CLOSED_OUTSIDE = WM_APP + 1191;

class CColorPickerPopup : public CDialogEx {
    Q_OBJECT
public:
    CColorPickerPopup(CWnd* parent, const CRect& anchor, int showTransparent);

    COLORREF m_crColor = 0;
    int m_bTransparent = 0;
    QPointer<CWnd> m_pNotifyWnd;
    int m_nItemHeight = 9;
    int m_nHot = 0;

    static COLORREF GetSwatchColor(int item, COLORREF current) { return ColorPalette::SwatchColor(item, current); }
    ColorPalette::Layout GetLayout() const;
    // Chooses an item as a click on it does (item 92 opens the colour dialog).
    void ChooseItem(int item);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnRButtonDown(UINT flags, CPoint pt) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnOK() override { ChooseItem(m_nHot); }

private:
    void SetHot(int item);

    CRect m_rcAnchor;
    int m_bShowTransparent;
    QFont m_font;
};
