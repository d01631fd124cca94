#include "ui/controls/RightPanelView.h"

#include "ui/controls/ControlText.h"

CBrxEdt_RightPanelView::CBrxEdt_RightPanelView(QWidget* parent) : CWnd(parent) {}

CBrxEdt_RightPanelView::~CBrxEdt_RightPanelView() = default;

int CBrxEdt_RightPanelView::KindToIndex(int kind) { return kind >= 1 && kind <= 6 ? kind - 1 : -1; }

int CBrxEdt_RightPanelView::IsPanelShown(int kind) const
{
    return KindToIndex(kind) == m_nCurrentPanel && m_nCurrentPanel >= 0 ? 1 : 0;
}

QString CBrxEdt_RightPanelView::GetPanelTitle() const
{
    static constexpr UINT kTitles[] = {33913, 33914, 33916, 33917, 33918, 34228};
    if (m_nCurrentPanel < 0 || m_nCurrentPanel > 5)
        return {};
    return ControlText(kTitles[m_nCurrentPanel]);
}
