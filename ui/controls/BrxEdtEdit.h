#pragma once
// Edit field with an optional bottom rule (always or only while focused), a frame colour for the
// window edge, grey placeholder text while it holds nothing but spaces, and optional centring.

#include "ui/controls/SkinEdit.h"

class CBrxEdtEdit : public CSkinEdit {
    Q_OBJECT
public:
    explicit CBrxEdtEdit(CWnd* parent);

    void SetPlaceholder(const QString& text);
    void SetCentered(bool horizontal, bool vertical);

    QString m_strPlaceholder;
    int m_bBottomRule = 0;
    int m_bFocusOnly = 0;
    COLORREF m_crFrame = RGB(255, 255, 255);
    int m_bCenterH = 0;
    int m_bCenterV = 0;
    int m_bHover = 0;

    bool ShowsPlaceholder() const;

protected:
    bool PaintClient(QPainter& g, const QRect& rc) override;
    void DrawFrame(QPainter& g, const CRect& window) override;
    void AfterChar(QChar ch) override;
    void OnHoverChanged(bool hover) override;
};
