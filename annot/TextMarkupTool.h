#pragma once
// The "Highlight", "Underline", "Squiggly", "StrikeOut" and "Caret" tools: the user drags over page
// text (the select-text tool does the selecting, so the feedback is its selection) and the release
// turns the selected characters into a text-markup annotation with one quad per text line. The
// tools stay current after each markup.

#include "annot/panes/ToolPropertyPane.h"
#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

class IPdfEngineAnnot;

class CTextMarkupTool : public IPDFTool {
public:
    CTextMarkupTool(const char* name, int type) : m_name(name), m_type(type), m_pane(type) {}

    const char* GetName() const override { return m_name; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    int Activate(int keep) override;
    void Deactivate(IPDFTool* next) override;
    IViewEventSink* GetEventSink() override;
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int IsCapturing() override { return 0; }
    // The selection bar's markup command: marks up the text the select-text tool has selected.
    int OnSelectionCommand(CBrxEdtPage* page, UINT commandId) override;

    static constexpr int kDragThreshold = 4;

private:
    ~CTextMarkupTool() override = default;
    // Hands a mouse event to the select-text tool without letting it set its own cursor.
    template <class Call> int Forward(Call call);
    // Makes the markup from the page's character selection; null when there is nothing to mark.
    IPdfEngineAnnot* CreateMarkup(CBrxEdtPage* page);
    // Creates and completes the markup, then drops the text selection; nonzero when one was made.
    // The markup made over the page's text selection (then cleared), or null.
    IPdfEngineAnnot* MarkSelection(CBrxEdtPage* page);

    IAppServices* m_host = nullptr;
    const char* m_name;
    int m_type;
    bool m_pressed = false;
    CBrxEdtPage* m_pressPage = nullptr; // not owned
    CPoint m_press;
    CToolPropertyPane m_pane; // each markup tool its own, the caret's too
};
