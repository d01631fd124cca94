#pragma once
// Icon-and-text push button of the dialogs and panes; also a toggle and a member of a toggle
// group whose other members it unchecks when it becomes checked.

#include "ui/controls/SkinButton.h"

#include <QImage>
#include <QPointer>
#include <vector>

class CBrxEdtIconButton : public CSkinButton {
    Q_OBJECT
public:
    enum Picture { kNormal, kHover, kChecked, kDisabled };

    explicit CBrxEdtIconButton(QWidget* parent = nullptr);

    void SetIcon(const QString& path);
    // Whether the text shows whole on its line (centred, or after the icon).
    bool TextFits() const;
    // The four state pictures from an icon PDF; nothing changes when it does not load.
    bool LoadIcon(const QString& path, int width, int height);
    void SetImage(Picture which, const QImage& image);
    const QImage& GetImage(Picture which) const { return m_images[which]; }
    void SetColors(COLORREF normal, COLORREF hover, COLORREF checked);
    void SetCheck(int checked);
    int GetCheck() const { return m_bChecked; }
    void AddToGroup(CBrxEdtIconButton* other);

    COLORREF m_crBorderNormal = RGB(255, 255, 255);
    COLORREF m_crBorderHover = RGB(255, 255, 255);
    COLORREF m_crBorderChecked = RGB(255, 255, 255);
    int m_bBorder = 0;
    COLORREF m_crSurround = RGB(240, 240, 240);
    COLORREF m_crText = 0;
    COLORREF m_crTextHover = 0;
    int m_bToggleGroup = 0;
    int m_nIconWidth = 16;
    int m_nIconHeight = 16;
    int m_bIconLeft = 0;
    int m_nOutlineWidth = 1;
    const QFont* m_pTextFont = nullptr; // owned by the dialog; null: no text

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;

private:
    std::vector<QPointer<CBrxEdtIconButton>> m_group;
    COLORREF m_crBack = RGB(240, 240, 240);
    COLORREF m_crBackHover = RGB(216, 216, 216);
    COLORREF m_crBackChecked = RGB(192, 192, 192);
    QImage m_images[4];
    int m_bChecked = 0;
    int m_bPressed = 0;
};
