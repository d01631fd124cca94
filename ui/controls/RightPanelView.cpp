/*
 * Answers questions about the current panel from m_nCurrentPanel, an index from 0 to 5 or -1 for
 * none.
 */
#include "ui/controls/RightPanelView.h"

#include "resources/ResourceIds.h"
#include "ui/controls/ControlText.h"

CBrxEdt_RightPanelView::CBrxEdt_RightPanelView(QWidget* parent) : CWnd(parent) {}

CBrxEdt_RightPanelView::~CBrxEdt_RightPanelView() = default;

int CBrxEdt_RightPanelView::KindToIndex(int kind) { return kind >= 1 && kind <= 6 ? kind - 1 : -1; }

int CBrxEdt_RightPanelView::IsPanelShown(int kind) const
{
    // An unknown kind maps to -1, which would equal the -1 of no current panel, so the second test
    // keeps that match from counting as shown.
    return KindToIndex(kind) == m_nCurrentPanel && m_nCurrentPanel >= 0 ? 1 : 0;
}

QString CBrxEdt_RightPanelView::GetPanelTitle() const
{
    static constexpr UINT kTitles[] = {IDS_PANEL_TEXT,        IDS_PANEL_IMAGE, IDS_PANEL_ANNOTATION,
                                       IDS_PANEL_FIND_RESULT, IDS_PANEL_SIGN,  IDS_PANEL_TRANSLATION};
    if (m_nCurrentPanel < 0 || m_nCurrentPanel > 5)
        return {};
    return ControlText(kTitles[m_nCurrentPanel]);
}

#include "moc_RightPanelView.cpp"
