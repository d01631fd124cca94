#pragma once
// The action bar of a selected annotation: Copy (the marked text of a text markup, else the
// annotation), Delete, Comment (opens the annotation's pop-up note) and Property (the colour,
// stroke or shape pane of its type, in the bar's place). A click beside the bar hides it and
// reaches the page view as if the bar had not been there.

#include "annot/panes/AnnotFloatPane.h"

class CBrxEdtPage;
class ISelItem;
class CAnnotPropertyPane;
class IPdfEngineAnnot;
class IPdfEngineTextPage;
class ISelectionHandler;

class CAnnotEditPane : public CAnnotFloatPane {
    Q_OBJECT
public:
    explicit CAnnotEditPane(QWidget* owner);
    ~CAnnotEditPane() override;

    void SetAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page);
    void SetSelectionHandler(ISelectionHandler* handler) { m_handler = handler; }

    // The property pane a type gets from the Property button: IDD_ANNOT_COLOR_PANE, IDD_ANNOT_STROKE_PANE,
    // IDD_ANNOT_SHAPE_PANE, or 0 for none.
    static UINT PropertyPaneFor(int type);
    // The text a text markup marks: from its first to its last character; empty when none.
    static QString MarkedText(IPdfEngineAnnot* markup, IPdfEngineTextPage* text);
    // The pane the Property button opened, or null.
    CAnnotPropertyPane* GetPropertyPane() const;

    void OnCopy();
    void OnDelete();
    void OnComment();
    void OnProperty();

protected:
    BOOL OnInitDialog() override;
    void PaintFace(QPainter& g, const CRect& face) override;
    bool OnPointerMove(QPoint global) override;

private:
    bool IsMarkup() const;
    // The annotation's entry in the document's selection (newest first when newestFirst).
    ISelItem* FindEntry(bool newestFirst) const;
    // Copies the words a text markup marks, from its page's text (read by now).
    void CopyMarkedText();

    IPdfEngineAnnot* m_annot = nullptr; // not owned
    CBrxEdtPage* m_page = nullptr;      // not owned
    ISelectionHandler* m_handler = nullptr;
    QPointer<CAnnotPropertyPane> m_panes[3];
};
