#pragma once
// The advanced search's result list: one row per document with hits and, under an expanded
// document, one row per hit with the text around it, the searched text coloured. A click opens
// (or activates) the document and shows the hit. The rows are laid out, painted and scrolled here.

#include "engine/EngineTypes.h"
#include "platform/Wnd.h"

#include <QFont>
#include <QImage>
#include <memory>
#include <vector>

class QPainter;
class QScrollBar;
class QFontMetrics;

// One hit: its page, the text from its first character, its rectangles (page points).
class CSearchResultHitNode {
public:
    virtual ~CSearchResultHitNode() = default;
    // The row's height for a width, measured with the font.
    virtual void Measure(const QFontMetrics& fm, int width, int* height) const;
    virtual void Draw(QPainter& g, int offset, const QString& searchText) const;
    virtual int IsFileNode() const { return 0; }

    int page = -1;
    QString text;
    std::vector<PdfRectF> rects; // empty for a comment
    int annotId = 0;             // a comment hit's annotation
    QImage icon;
    CRect row;     // list space, before scrolling
    int state = 0; // 0 normal, 1 under the pointer, 2 clicked

protected:
    void FillRow(QPainter& g, const QRect& r) const;
};

// One document: its path and its hits in the order found.
class CSearchResultFileNode : public CSearchResultHitNode {
public:
    void Measure(const QFontMetrics& fm, int width, int* height) const override;
    void Draw(QPainter& g, int offset, const QString& searchText) const override;
    int IsFileNode() const override { return 1; }
    // The expander's rectangle in list space.
    CRect ExpanderRect() const;
    // Inserts a hit after the hits of its page and those before it.
    void AddHit(std::unique_ptr<CSearchResultHitNode> hit);

    QString path;
    std::vector<std::unique_ptr<CSearchResultHitNode>> children;
    QImage expandedIcon, collapsedIcon;
    int expanded = 0;
};

class CSearchResultTree : public CWnd {
    Q_OBJECT
public:
    explicit CSearchResultTree(QWidget* parent = nullptr);
    ~CSearchResultTree() override;

    void SetDrawFont(const QFont& font) { m_font = font; }
    void SetSearchText(const QString& text) { m_searchText = text; }
    // Appends a document, laying out and repainting when its row would show.
    CSearchResultFileNode* AddNode(std::unique_ptr<CSearchResultFileNode> node);
    // A document's hits changed: lays out again when they show.
    void HitsAdded(CSearchResultFileNode* node);
    void Clear();
    int GetNodeCount() const { return int(m_nodes.size()); }
    CSearchResultFileNode* GetNode(int i) const { return m_nodes[size_t(i)].get(); }
    // The row under a point in list space.
    CSearchResultHitNode* NodeFromPoint(CPoint pt) const;
    void Layout();
    int GetOffset() const { return m_offset; }
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    // Expands or collapses a document as a click on its expander does.
    void Toggle(CSearchResultFileNode* node);
    // Opens the node's document and shows the hit (a document's first hit): what a click does.
    void ShowHit(CSearchResultHitNode* node);

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPt) override;

private:
    CSearchResultFileNode* FileOf(const CSearchResultHitNode* node) const;
    int LastBottom() const;
    // Sets the offset within its limits; true when it changed.
    bool SetOffset(int offset);
    void UpdateScrollBar();
    int ClientWidth() const;

    std::vector<std::unique_ptr<CSearchResultFileNode>> m_nodes;
    CSearchResultHitNode* m_hover = nullptr;
    CSearchResultHitNode* m_clicked = nullptr;
    int m_offset = 0; // 0 or negative
    int m_total = 0;
    QString m_searchText;
    QFont m_font;
    QScrollBar* m_scrollBar; // child
};
