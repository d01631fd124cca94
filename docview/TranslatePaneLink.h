#pragma once
// What the page view needs of the floating translation pane, which the online services provide:
// the view makes it on the first translation, places it by the selection and hands it the lines.
#include <QStringList>

#include <functional>

class CBrxEdtPage;
class CBrxEdt_PDFView;
class CWnd;
class IPDFTool;

class ITranslatePane {
public:
    virtual ~ITranslatePane() = default;
    // The pane's window, a child of the page view.
    virtual CWnd* GetPaneWnd() = 0;
    // The page of the latest selection and the select-text tool.
    virtual void SetHostPage(CBrxEdtPage* page, IPDFTool* tool) = 0;
    // Nailed: a new selection does not move the pane.
    virtual int IsPinned() const = 0;
    // Records the pane's place as a point of its page.
    virtual void SaveAnchor() = 0;
    // Moves the pane back to its recorded point after the view scrolled or zoomed.
    virtual void FollowAnchor() = 0;
    // Clears the result and translates the lines shortly after.
    virtual void SetSourceLines(CBrxEdtPage* page, const QStringList& lines) = 0;
};

// Makes the pane as a hidden child of the page view; null when it cannot be made.
using TranslatePaneFactory = std::function<ITranslatePane*(CBrxEdt_PDFView* view)>;
