#pragma once
// The translucent triangle that joins a note pop-up window to its annotation while the pointer
// rests over the pop-up: its apex touches the middle of the annotation's side facing the pop-up,
// its base lies on the pop-up's facing edge. A child of the page view drawn above the pages and
// transparent for the mouse.

#include "platform/WinTypes.h"

#include <QColor>
#include <QPolygon>
#include <QWidget>

// The triangle between an annotation (n) and its pop-up (p), both in view pixels: the bounding
// rectangle and the apex and the two base points relative to its top-left corner. false when the
// two touch or overlap, or nothing is left to draw.
bool CalcNoteConnector(const CRect& n, const CRect& p, CRect* rect, CPoint points[3]);

class CNoteConnectorWnd : public QWidget {
public:
    explicit CNoteConnectorWnd(QWidget* view);
    // Places the triangle; hidden when there is none.
    void Place(const CRect& annotRect, const CRect& popupRect);
    // The annotation's colour, drawn translucent.
    void SetColour(COLORREF colour);
    const QPolygon& Triangle() const { return m_triangle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPolygon m_triangle;
    QColor m_colour;
};
