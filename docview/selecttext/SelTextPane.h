#pragma once
// The small floating bar over freshly selected text: copy, markups, note, link, bookmark and
// "Translate". It only sends selection commands to the select-text tool for its page.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <functional>

class IAppServices;
class IPDFTool;
class CBrxEdtPage;

class CSelTextPane : public CDialog {
    Q_OBJECT
public:
    explicit CSelTextPane(CWnd* owner);

    void SetTarget(IPDFTool* tool, CBrxEdtPage* page, IAppServices* host)
    {
        m_tool = tool;
        m_page = page;
        m_host = host;
    }
    BOOL Create(UINT templateId = 0, CWnd* parent = nullptr) override
    {
        return CDialog::Create(templateId ? templateId : IDD_SELECT_TEXT_BAR, parent ? parent : GetParent());
    }
    // The bar stands over the selection box it was placed for: when the view scrolls or zooms
    // and the box moves, the bar hides.
    void FollowSelection(const CRect& placedFor, std::function<CRect()> currentBox);

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnOK() override {}
    // Escape hides the bar and leaves the selection as it is.
    void OnCancel() override { ShowWindow(SW_HIDE); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SendSelectionCommand(UINT command);

    IPDFTool* m_tool = nullptr;
    IAppServices* m_host = nullptr;
    CBrxEdtPage* m_page = nullptr;
    CRect m_placedFor;
    std::function<CRect()> m_currentBox;
};
