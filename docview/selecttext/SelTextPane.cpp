/*
 * Runs the floating button bar of a text selection: a table pairs each button with a command, and
 * a click passes that command and the bar's page to the tool. The target must be set before the
 * dialog is created, since the buttons' enabled state is worked out from it once, at
 * initialisation. Afterwards the bar watches its parent view's paint events and hides when the
 * selection box has moved.
 */
#include "docview/selecttext/SelTextPane.h"

#include "docview/PDFViewSite.h"

#include "app/Language.h"
#include "app/ToolInterfaces.h"
#include "docview/selecttext/SelectTextTool.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinPaint.h"

#include <QEvent>
#include <QPainter>

namespace {

struct BarButton {
    int control;
    UINT command;
};
// Copy, highlight, underline, strike-out, squiggly, note, link, add bookmark, and the label.
constexpr BarButton kButtons[] = {
    {IDC_SELECT_TEXT_COPY, ID_EDIT_COPY},
    {IDC_SELECT_TEXT_BAR_HIGHLIGHT_BUTTON, ID_SELECTION_HIGHLIGHT},
    {IDC_SELECT_TEXT_BAR_UNDERLINE_BUTTON, ID_SELECTION_UNDERLINE},
    {IDC_SELECT_TEXT_BAR_STRIKEOUT_BUTTON, ID_SELECTION_STRIKEOUT},
    {IDC_SELECT_TEXT_BAR_SQUIGGLY_BUTTON, ID_SELECTION_SQUIGGLY},
    {IDC_SELECT_TEXT_BAR_NOTE_BUTTON, ID_SELECTION_NOTE},
    {IDC_SELECT_TEXT_BAR_LINK_BUTTON, ID_SELECTION_LINK},
    {IDC_SELECT_TEXT_BOOKMARK, ID_SELECTION_BOOKMARK},
    {IDC_SELECT_TEXT_BAR_TRANSLATE_BUTTON, ID_SELECTION_TRANSLATE},
};

} // namespace

CSelTextPane::CSelTextPane(CWnd* owner) : CDialog(IDD_SELECT_TEXT_BAR, owner) {}

BOOL CSelTextPane::OnInitDialog()
{
    TranslateDialog("VorelPDF", this, IDD_SELECT_TEXT_BAR);
    for (int hidden : {1511, 1489, 1478, 1479})
        if (CWnd* w = GetDlgItem(hidden))
            w->ShowWindow(SW_HIDE);
    for (const BarButton& b : kButtons) {
        CWnd* w = GetDlgItem(b.control);
        if (!w)
            continue;
        // Without a page or its site, the translate button stays disabled.
        IPDFViewSite* site = m_page ? GetViewSite(m_page) : nullptr;
        w->EnableWindow(b.command == ID_SELECTION_TRANSLATE ? site && site->CanTranslate()
                                                            : IsSelectionCommandAvailable(b.command, m_host));
        // A click must not take the keyboard focus away from the view.
        w->setFocusPolicy(Qt::NoFocus);
        const UINT command = b.command;
        OnControlNotify(b.control, BN_CLICKED, [this, command] { SendSelectionCommand(command); });
    }
    return TRUE;
}

void CSelTextPane::SendSelectionCommand(UINT command)
{
    // The tool closes (deletes) this bar while it runs the command.
    if (m_tool)
        m_tool->OnSelectionCommand(m_page, command);
}

void CSelTextPane::OnPaint()
{
    QPainter p(this);
    DrawFloatingBarBody(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void CSelTextPane::FollowSelection(const CRect& placedFor, std::function<CRect()> currentBox)
{
    m_placedFor = placedFor;
    m_currentBox = std::move(currentBox);
    if (QWidget* view = parentWidget())
        view->installEventFilter(this);
}

bool CSelTextPane::eventFilter(QObject* watched, QEvent* event)
{
    // Any difference counts: a box placed with its top at 200 and found at 160 after a scroll
    // hides the bar. Until the callback is set, nothing is compared.
    if (event->type() == QEvent::Paint && watched == parentWidget() && isVisible() && m_currentBox &&
        m_currentBox() != m_placedFor)
        hide();
    // False lets the view still handle its own event, the paint included.
    return false;
}

#include "moc_SelTextPane.cpp"
