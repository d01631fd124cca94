/*
 * Keeps a zero-based current page and page count, and shows them as a one-based number with arrows
 * enabled to match. The arrows and Enter in the page field store the new index, redraw the
 * position and then send the owner a command. Init supplies the owner and the count; until then
 * the count is 0 and the forward arrows are disabled. SetPage changes the position without that
 * command.
 */
#include "ui/controls/SelectPagePane.h"

#include "resources/ResourceIds.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/NumberText.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QPainter>

CSelectPagePane::CSelectPagePane(CWnd* parent) : CDialogEx(IDD_SELECT_PAGE_PANE, parent)
{
    OnControlNotify(IDC_SELECT_PAGE_PANE_FIRST, BN_CLICKED, [this] { GoFirst(); });
    OnControlNotify(IDC_SELECT_PAGE_PANE_PREV, BN_CLICKED, [this] { GoPrevious(); });
    OnControlNotify(IDC_SELECT_PAGE_PANE_NEXT, BN_CLICKED, [this] { GoNext(); });
    OnControlNotify(IDC_SELECT_PAGE_PANE_LAST, BN_CLICKED, [this] { GoLast(); });
}

void CSelectPagePane::Init(CWnd* owner, int pageCount, int currentPage)
{
    m_pOwner = owner;
    m_nCount = pageCount;
    m_nCurrent = currentPage;
    // A pane already shown (its owner learnt the count later) shows the new position at once.
    ShowPosition();
}

CWnd* CSelectPagePane::CreateControl(const DialogControlTemplate& item)
{
    // The arrows are picked by id range, so the ids from First to Last must contain only arrow
    // buttons.
    if (item.id >= IDC_SELECT_PAGE_PANE_FIRST && item.id <= IDC_SELECT_PAGE_PANE_LAST)
        return new CBrxEdtIconButton(this);
    if (item.id == IDC_SELECT_PAGE_PANE_PAGE) {
        auto* edit = new CBrxEdtEdit(this);
        edit->SetCentered(true, true);
        edit->m_crFrame = RGB(250, 250, 250);
        return edit;
    }
    return CDialogEx::CreateControl(item);
}

BOOL CSelectPagePane::OnInitDialog()
{
    static const char* const kIcons[] = {"SelectPagePane/FirstPage.pdf", "SelectPagePane/PrevPage.pdf",
                                         "SelectPagePane/NextPage.pdf", "SelectPagePane/LastPage.pdf"};
    // The id minus the First id indexes kIcons, so the ids must be consecutive and in the order
    // first, previous, next, last.
    for (int id = IDC_SELECT_PAGE_PANE_FIRST; id <= IDC_SELECT_PAGE_PANE_LAST; ++id)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id)) {
            b->SetIcon(SkinPath(QString::fromLatin1(kIcons[id - IDC_SELECT_PAGE_PANE_FIRST])));
            b->SetColors(RGB(250, 250, 250), RGB(240, 240, 240), RGB(192, 192, 192));
            b->m_crSurround = RGB(250, 250, 250);
            // Clicking an arrow leaves the keyboard focus where it was, for example in the page
            // field.
            b->setFocusPolicy(Qt::NoFocus);
            // Without the skin the template's arrow glyphs stand in for the pictures.
            if (b->GetImage(CBrxEdtIconButton::kNormal).isNull())
                b->m_pTextFont = &font();
        }
    if (m_pOwner)
        if (CWnd* page = GetDlgItem(IDC_SELECT_PAGE_PANE_PAGE))
            page->setFont(m_pOwner->font());
    ShowPosition();
    return TRUE;
}

void CSelectPagePane::SetPage(int index)
{
    // An index outside the document is ignored and the old page stays. No command is sent, so an
    // owner can call this while handling one without starting a loop.
    if (index < 0 || index >= m_nCount)
        return;
    m_nCurrent = index;
    ShowPosition();
}

// The page number and the arrows that can move from it.
void CSelectPagePane::ShowPosition()
{
    SetDlgItemText(IDC_SELECT_PAGE_PANE_PAGE, QString::number(m_nCurrent + 1));
    Enable(IDC_SELECT_PAGE_PANE_FIRST, m_nCurrent > 0);
    Enable(IDC_SELECT_PAGE_PANE_PREV, m_nCurrent > 0);
    // With 5 pages, index 3 gives 4 < 5 and enables the arrow, and index 4 gives 5 < 5 and
    // disables it. A count of 0 disables it too.
    Enable(IDC_SELECT_PAGE_PANE_NEXT, m_nCurrent + 1 < m_nCount);
    Enable(IDC_SELECT_PAGE_PANE_LAST, m_nCurrent + 1 < m_nCount);
}

void CSelectPagePane::Enable(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(on);
}

void CSelectPagePane::NotifyOwner()
{
    // The QPointer turns null when the owner is destroyed, so a pane that outlives its owner sends
    // nothing. Callers set m_nCurrent first, because the command carries no page number.
    if (m_pOwner)
        m_pOwner->SendMessage(WM_COMMAND, ID_SELECTPAGE_CHANGED, 0);
}

void CSelectPagePane::GoFirst()
{
    m_nCurrent = 0;
    ShowPosition();
    NotifyOwner();
}

void CSelectPagePane::GoPrevious()
{
    m_nCurrent = std::max(0, m_nCurrent - 1);
    ShowPosition();
    NotifyOwner();
}

void CSelectPagePane::GoNext()
{
    // On the last of 5 pages this is min(4, 5) = 4, so the page stays. With no pages the inner
    // result is -1, and the outer max brings it back to 0.
    m_nCurrent = std::max(0, std::min(m_nCount - 1, m_nCurrent + 1));
    ShowPosition();
    NotifyOwner();
}

void CSelectPagePane::GoLast()
{
    m_nCurrent = std::max(0, m_nCount - 1);
    ShowPosition();
    NotifyOwner();
}

void CSelectPagePane::OnOK()
{
    const int typed = NumberText::ParseInteger(GetDlgItemText(IDC_SELECT_PAGE_PANE_PAGE));
    // std::clamp needs its lower bound not above its upper one, so a count below 1 must leave
    // before the call.
    if (m_nCount <= 0)
        return;
    // The typed number is one-based. With 10 pages, 25 is clamped to 10 and gives index 9, and 0
    // is clamped to 1 and gives index 0.
    const int index = std::clamp(typed, 1, m_nCount) - 1;
    m_nCurrent = index;
    // Rewrites the field, so an out-of-range entry is replaced by the page actually chosen.
    ShowPosition();
    NotifyOwner();
}

void CSelectPagePane::OnPaint()
{
    QPainter g(this);
    const CRect client(rect());
    g.fillRect(client.ToQt(), ToQColor(RGB(250, 250, 250)));
    StrokeRoundRect(g, client, 6, RGB(192, 192, 192), 2.0);
}

#include "moc_SelectPagePane.cpp"
