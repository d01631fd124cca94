#pragma once
// Push button with its own colours for the normal, hovered and disabled states and an optional
// icon that spins while its owner runs a timer on it.

#include "ui/controls/SkinButton.h"

class CBrxEdtHoverButton : public CSkinButton {
    Q_OBJECT
public:
    explicit CBrxEdtHoverButton(QWidget* parent = nullptr);

    void SetBkColors(COLORREF normal, COLORREF hover, COLORREF disabled);
    void SetTextColors(COLORREF normal, COLORREF hover, COLORREF disabled);
    void ShowIcon(int flag);
    // Whether the text shows whole on its one line (beside the icon, when one is shown).
    bool TextFits() const;

    QString m_strIconPath;
    const QFont* m_pFont = nullptr; // not owned; null uses the button's font
    int m_nIconAngle = 0;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void OnTimer(UINT_PTR id) override;

private:
    COLORREF m_bkNormal = RGB(255, 255, 255);
    COLORREF m_bkHover = RGB(255, 255, 255);
    COLORREF m_bkDisabled = RGB(0, 0, 0);
    COLORREF m_textNormal = RGB(255, 255, 255);
    COLORREF m_textHover = RGB(255, 255, 255);
    COLORREF m_textDisabled = RGB(0, 0, 0);
    int m_bShowIcon = 0;
};

// The drawn dialogs' OK and Cancel: OK in the accent colour, Cancel light (its normal, hover and
// disabled backs given, since the prompts and the framed dialogs use different greys).
struct CancelButtonBacks {
    COLORREF normal, hover, disabled;
};
CBrxEdtHoverButton* MakeOkCancelHoverButton(QWidget* parent, bool isOk, const CancelButtonBacks& cancelBacks);
