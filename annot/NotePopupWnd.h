#pragma once
// The pop-up window of an annotation's comment: a child of the page view beside the annotation,
// with the annotation's type, author and date, its text in an edit area, five colour swatches and
// a close icon. The caption moves it, the lower corners resize it. The text is written into the
// annotation when it differs from the annotation's, at a loss of focus, at the close icon and
// before the document is saved or closed, as one undo step that keeps its rich text.

#include "annot/NoteConnector.h"
#include "engine/EngineTypes.h"
#include "platform/WinTypes.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CBrxEdt_PDFView;

class CBrxEdtPage;
class IPdfEngineAnnot;
class IPdfEngineDocument;
class QPlainTextEdit;

// The title a pop-up shows for an annotation of a type (and subtype: a line with an arrow end is an
// "Arrow"), in the interface language; empty for a type the tools do not draw.
QString NotePopupTitle(int type, int subtype);

class CNotePopupWnd : public QWidget {
    Q_OBJECT
public:
    CNotePopupWnd(CBrxEdt_PDFView* view, int pageIndex, IPdfEngineAnnot* annot);
    ~CNotePopupWnd() override;

    // Forgets the annotation (it is gone): the window writes nothing any more.
    void Detach() { m_annot = nullptr; }
    // The least size that shows the caption (title, author, date) and three lines of text whole
    // above the colour swatches.
    QSize SmallestSize() const;
    // Places the window on a rectangle in view pixels, fitted to the visible part of its page.
    void PlaceAt(CRect rect);
    // Fits a rectangle (view pixels) into the visible part of the page.
    void FitRect(CRect* rect) const;
    // Moves the window back to its place on the page after the view scrolled or zoomed.
    void UpdatePosition();
    // Writes the text into the annotation when it differs; true when something was written.
    bool SaveText();
    // Takes the annotation's colour again.
    void UpdateColor();
    // Takes the annotation's text again, unless the user is typing in it.
    void ReadText();
    // Hides the window after writing its text.
    void ClosePopup();
    QPlainTextEdit* Edit() const { return m_edit; }
    // The type's name shown at the top ("Arrow" for a line with an arrow end), empty for none.
    QString Title() const;
    // Shows the triangle joining the window to its annotation (while the pointer is over the
    // window and nothing is dragged), or hides it.
    void ShowConnector(bool show);
    CNoteConnectorWnd* Connector() const { return m_connector; }

    static constexpr int kSwatchCount = 5;
    static const COLORREF kSwatchColours[kSwatchCount];
    // Rectangles in client pixels.
    QRect CloseRect() const;
    QRect CaptionRect() const;
    QRect SwatchRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Drag { None, Move, LeftGrip, RightGrip };
    CBrxEdtPage* Page() const;
    // The document of the annotation's page; null without a page.
    IPdfEngineDocument* EngineDocument() const;
    QString DateText() const;
    // Reads the caption's title, author and date from the annotation again.
    void ReadCaption();
    // The caption to paint: read again when the document is free; while a worker records a page
    // the last one read, and the window paints again shortly.
    void RefreshCaptionWithoutWaiting();
    void ApplyColour(COLORREF colour);
    void SetColour(COLORREF colour);
    void RememberPlace();
    Drag DragAt(QPoint p) const;
    bool EditBorderShown() const;
    // Where the window goes for a drag from the press to the screen point; false when that is
    // smaller than the pop-up may be.
    bool DraggedRect(QPoint global, QRect* out) const;

    CBrxEdt_PDFView* m_view;
    int m_pageIndex;
    IPdfEngineAnnot* m_annot;
    QPlainTextEdit* m_edit;
    QPointer<CNoteConnectorWnd> m_connector; // a child of the view, made on first use
    COLORREF m_colour = 0xAFFFFF;
    PdfPointF m_pagePosition{0, 0}; // the top-left corner in page points
    Drag m_drag = Drag::None;
    bool m_dragFrameShown = false;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    QString m_title, m_author, m_date; // the caption as last read
    PdfRectF m_annotBox{0, 0, 0, 0};   // the annotation's rectangle as last read
    QTimer m_captionRetry;
};
