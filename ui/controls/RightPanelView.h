#pragma once
// The right-hand task panel of a document window. No panel is ever shown in this program: the
// class gives the show view's questions a receiver that answers "not shown" and drops notices.

#include "platform/Wnd.h"

class IDocServices;

class CBrxEdt_RightPanelView : public CWnd {
    Q_OBJECT
public:
    explicit CBrxEdt_RightPanelView(QWidget* parent = nullptr);
    ~CBrxEdt_RightPanelView() override;

    // Panel kinds 1..6 to indexes 0..5; -1 for any other kind.
    static int KindToIndex(int kind);
    int IsPanelShown(int kind) const;
    QString GetPanelTitle() const;
    IDocServices* GetDocument() const { return m_pDocument; }

    IDocServices* m_pDocument = nullptr;
    int m_nCurrentPanel = -1;

protected:
    void OnPaint() override {}
};
