#pragma once
// Drawn controls of the tool pane: tool buttons with coloured highlights, category tabs that
// open a page of buttons, and button groups (the search group draws its own background).

#include "ui/DrawButton.h"

class CToolButton : public CDrawButton {
public:
    ~CToolButton() override;
    CDrawButtonGroup* GetPage() override { return m_page.get(); }
    void SetPage(CDrawButtonGroup* page) { m_page.reset(page); } // takes ownership
    void Draw(CDC* dc) override;
    void OnLButtonDown(CPoint pt) override;
    void OnLButtonUp(CPoint pt) override;

    void SetHighlightModes(BOOL hover, BOOL pressed)
    {
        m_hoverHighlight = hover;
        m_pressedHighlight = pressed;
    }
    void SetHighlightImage(const QImage& image) { m_highlightImage = image; }
    // Highlight colour the button draws now, kNoColor for none.
    COLORREF HighlightColor() const;

protected:
    std::unique_ptr<CDrawButtonGroup> m_page;
    BOOL m_hoverHighlight = FALSE, m_pressedHighlight = FALSE, m_uncheckOnClick = FALSE;
    QImage m_highlightImage;
};

class CToolCategoryButton : public CToolButton {
public:
    void Draw(CDC* dc) override;
};

class CToolButtonGroup : public CDrawButtonGroup {
public:
    using CDrawButtonGroup::CDrawButtonGroup;
    ~CToolButtonGroup() override;
    void Layout() override;
    void SetStretch(BOOL on) { m_stretch = on; }

protected:
    BOOL m_stretch = FALSE;
};

class CSearchButtonGroup : public CToolButtonGroup {
public:
    using CToolButtonGroup::CToolButtonGroup;
    void Layout() override;
    void Draw(CDC* dc) override;
};

// Rounded rectangle of the tool pane's highlights: radii of a 4.3th of the size, outlined and
// filled in one colour.
void DrawToolHighlight(QPainter* p, const QRectF& rc, const QColor& color);
// The capsule of the category tabs: half circles at both ends of a box of height h.
QPainterPath CategoryCapsule(const QRectF& box);
