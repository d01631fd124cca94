#pragma once
// Page navigator strip under the previews of the page-design and print dialogs: First, Previous,
// the page number, Next and Last. Every change is reported to the owner as command 34304, after
// which the owner reads GetCurrentPage and shows that page.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <QPointer>

class CBrxEdtIconButton;

class CSelectPagePane : public CDialogEx {
    Q_OBJECT
public:
    explicit CSelectPagePane(CWnd* parent = nullptr);

    void Init(CWnd* owner, int pageCount, int currentPage);
    void SetPage(int index);
    int GetCurrentPage() const { return m_nCurrent; }
    int GetPageCount() const { return m_nCount; }

    // The button commands, as a click on them does.
    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;
    // Esc never closes or hides the pane; Enter in the page field goes to the typed page.
    void OnCancel() override {}
    void OnOK() override;

private:
    void ShowPosition();
    void Enable(int id, bool on);
    void NotifyOwner();

    QPointer<CWnd> m_pOwner;
    int m_nCount = 0;
    int m_nCurrent = 0;
};
