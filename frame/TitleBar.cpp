// The drawn title bar: its buttons, their layout across the window, painting and tips.

#include "frame/TitleBar.h"

#include "frame/CaptionButton.h"
#include "frame/FrameFonts.h"
#include "frame/MainFrame.h"
#include "frame/TitleBarHomeButton.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/PdfIcon.h"
#include "ui/UiText.h"
#include "ui/controls/SkinIcons.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// One button of a fixed table: the command it sends, the text id of its tip, and its icon's path
// within the skin.
struct TitleButtonRow {
    int commandId;
    int tooltipId;
    const char* icon;
};

const TitleButtonRow kCaptionButtons[] = {
    {ID_CAPTION_MINIMIZE, IDS_MINIMIZE, "TitleBar/min.pdf"},
    {ID_CAPTION_MAXIMIZE, IDS_MAXIMIZE, "TitleBar/max.pdf"},
    {ID_CAPTION_CLOSE, IDS_CLOSE, "TitleBar/close.pdf"},
};

// For these two the command id also serves as the id of the tip text.
const TitleButtonRow kFunctionButtons[] = {
    {ID_ACCOUNT, ID_ACCOUNT, "TitleBar/login.pdf"},
    {ID_MORE_SETTINGS, ID_MORE_SETTINGS, "TitleBar/settings.pdf"},
};

} // namespace

CTitleBar::CTitleBar(CMainFrame* frame) : m_frame(frame) {}

CTitleBar::~CTitleBar() = default;

// Builds the tab bar, the logo and the three button groups. The buttons get empty rectangles
// because nothing has a place until Layout runs with the window's width.
void CTitleBar::Create(const QString& accountName)
{
    m_largeFont = MakeFrameFont(26, 400);
    m_smallFont = MakeFrameFont(20, 400);

    m_tabBar = std::make_unique<CDocTabBar>();
    m_tabBar->SetHost(m_frame);
    m_tabBar->SetTabSize(300, 36);
    m_tabBar->SetFont(m_largeFont);
    m_tabBar->Init();

    m_logo = RenderPdfIconToBitmap(SkinPath(QStringLiteral("TitleBar/logo.pdf")), 0, 32, 32);

    m_homeGroup = std::make_unique<CDrawButtonGroup>(m_frame, FALSE);
    auto* home = new CTitleBarHomeButton();
    home->SetTextColor(RGB(255, 255, 255));
    home->SetHoverTextColor(RGB(202, 202, 202));
    home->SetCheckedTextColor(RGB(22, 22, 22));
    home->SetBkColor(RGB(217, 237, 253));
    home->SetFont(m_largeFont);
    const QString homeText = LoadUiText(IDS_HOME), noTip;
    home->Create(&homeText, &noTip, CRect(), m_frame, m_frame, QString(), ID_HOME);
    // Home starts out checked; SetHotButton gives a checked button no hover look.
    home->SetCheck(TRUE);
    m_homeGroup->Add(home);

    m_functionGroup = std::make_unique<CDrawButtonGroup>(m_frame, FALSE);
    m_functionGroup->SetSpacing(8);
    for (const TitleButtonRow& row : kFunctionButtons) {
        auto* b = new CDrawButton();
        b->SetTextColor(RGB(88, 246, 177));
        b->SetHoverTextColor(RGB(88, 246, 177));
        b->SetIconSize(24, 24);
        b->SetFont(m_smallFont);
        // The label stays empty for the settings button, which therefore shows its icon alone.
        QString label;
        if (row.commandId == ID_MORE_SETTINGS) {
            b->SetMenuId(IDR_MORE_SETTINGS);
            b->HideMenuItem(ID_FEEDBACK);
            b->SetTitleBarFlag(TRUE);
        }
        if (row.commandId == ID_ACCOUNT)
            label = accountName.isEmpty() ? LoadUiText(IDS_SIGN_IN) : accountName;
        const QString tip = LoadUiText(UINT(row.tooltipId));
        b->Create(&label, &tip, CRect(), m_frame, m_frame, SkinPath(QString::fromLatin1(row.icon)), row.commandId);
        m_functionGroup->Add(b);
    }

    m_captionGroup = std::make_unique<CDrawButtonGroup>(m_frame, FALSE);
    m_captionGroup->SetSpacing(18);
    for (const TitleButtonRow& row : kCaptionButtons) {
        auto* b = new CCaptionButton();
        b->SetIconSize(32, 32);
        const QString empty, tip = LoadUiText(UINT(row.tooltipId));
        b->Create(&empty, &tip, CRect(), m_frame, m_frame, SkinPath(QString::fromLatin1(row.icon)), row.commandId);
        m_captionGroup->Add(b);
    }
}

// Places the account and settings buttons to the left of the caption buttons, which must already
// have their place. With the caption group at left 1000, top 5 and height 32, and this group 150
// by 24 at the origin, the shift is 826 across and 11 down, so it ends at 976, a gap of 24.
void CTitleBar::PlaceFunctionGroup()
{
    // Starting from the origin each time keeps the shifts of earlier calls from adding up.
    m_functionGroup->SetOrigin(CPoint(0, 0));
    m_functionGroup->Layout();
    const CRect f = m_functionGroup->GetRect();
    const CRect c = m_captionGroup->GetRect();
    m_functionGroup->Offset(c.left - f.right - 24, c.top + c.Height() / 2 - f.Height() / 2 - f.top + 2);
    m_functionGroup->Inflate(0, 2);
}

// Works inwards from both ends: logo and Home from the left, caption buttons from the right, the
// function group against those, and the tabs in what remains. Each step reads rectangles set by
// the one before, so the order must hold.
void CTitleBar::Layout(int width, int captionHeight)
{
    if (width <= 0 || !m_homeGroup)
        return;
    const CSize logo = LogicalSize(m_logo);
    // A missing logo still takes 32 by 32, so Home starts at 24 + 32 + 6 = 62 either way.
    m_logoRect = CRect(24, 8, 24 + (logo.cx ? logo.cx : 32), 8 + (logo.cy ? logo.cy : 32));

    m_homeGroup->SetOrigin(CPoint(m_logoRect.right + 6, 8));
    m_homeGroup->Layout();
    CRect r = m_homeGroup->GetRect();
    // The Home button runs down to the bottom of the title bar, where the tool pane joins it.
    const int e = captionHeight - r.bottom;
    // Group and button grow by the same amount, since HitTestButtons asks the group's rectangle
    // before it asks the button.
    r.bottom += e;
    if (CDrawButton* home = m_homeGroup->GetAt(0)) {
        CRect hr = home->GetRect();
        hr.bottom += e;
        home->SetRect(hr);
    }
    m_homeGroup->SetRect(r, TRUE);

    m_captionGroup->SetOrigin(CPoint(0, 0));
    m_captionGroup->Layout();
    const CRect c = m_captionGroup->GetRect();
    // The group ends 20 pixels before the window's right edge. A group 32 high gets a top of (42 -
    // 32) / 2 = 5.
    m_captionGroup->Offset(width - c.right - 20, (42 - c.Height()) / 2);

    PlaceFunctionGroup();

    // In a narrow window the account and settings buttons give way so that the tabs' overflow
    // button and the caption buttons keep their room.
    const int left = m_homeGroup->GetRect().right + 1;
    // Measured up to the function group whether or not it is visible now, so that a hidden group
    // returns once the window is wide enough.
    const int tabSpace = m_functionGroup->GetRect().left - 40 - left;
    m_functionGroup->SetVisible(tabSpace >= CDocTabBar::kMinTabWidth + 80);
    // With the function group hidden, the tabs may run on to 24 pixels before the caption buttons.
    const int right =
        m_functionGroup->IsVisible() ? m_functionGroup->GetRect().left - 40 : m_captionGroup->GetRect().left - 24;
    // In a very narrow window right can fall below left; the width then becomes 0 and not
    // negative.
    m_tabBar->SetRect(left, 6, std::max(0, right - left), 36);
    if (m_tabBar->GetCount() > 0)
        m_tabBar->Layout();
}

void CTitleBar::Draw(CDC* dc)
{
    if (!m_logo.isNull())
        dc->DrawImage(m_logoRect.left, m_logoRect.top, m_logo);
    dc->GetPainter()->setRenderHint(QPainter::Antialiasing, true);
    m_homeGroup->Draw(dc);
    m_functionGroup->Draw(dc);
    m_captionGroup->Draw(dc);
    m_tabBar->Draw(dc);
    // The separator is rendered at the first paint. The flag, not the picture, records the
    // attempt, so a missing icon is not looked up again at every paint.
    if (!m_separatorLoaded) {
        m_separatorLoaded = true;
        m_separator = RenderIconToBitmap("TitleBar\\sep.pdf", 24, 24);
    }
    if (!m_separator.isNull() && m_functionGroup->IsVisible()) {
        const CRect f = m_functionGroup->GetRect(), c = m_captionGroup->GetRect();
        const CSize s = LogicalSize(m_separator);
        // Centred in the gap between the two groups. From 976 to 1000 a separator 24 wide starts
        // at 976 and just fills it.
        dc->DrawImage(f.right + (c.left - f.right - s.cx) / 2, f.top + (f.Height() - s.cy) / 2, m_separator);
    }
}

// Searches hidden groups too, unlike HitTestButtons, so a button's state can be changed while its
// group is not shown.
CDrawButton* CTitleBar::FindButton(int commandId) const
{
    for (CDrawButtonGroup* g : {m_homeGroup.get(), m_functionGroup.get(), m_captionGroup.get()})
        if (g)
            if (CDrawButton* b = g->FindById(commandId))
                return b;
    return nullptr;
}

// A point in the gap between two buttons passes the group's test but hits no button, and so gives
// -1. On a miss rc is left as it was.
int CTitleBar::HitTestButtons(CPoint pt, CRect* rc) const
{
    for (CDrawButtonGroup* g : {m_homeGroup.get(), m_functionGroup.get(), m_captionGroup.get()}) {
        if (!g || !g->IsVisible() || !g->GetRect().PtInRect(pt))
            continue;
        if (CDrawButton* b = g->HitTest(pt)) {
            if (rc)
                *rc = b->GetRect();
            return b->GetId();
        }
    }
    return -1;
}

void CTitleBar::UpdateCmdUI()
{
    for (CDrawButtonGroup* g : {m_homeGroup.get(), m_functionGroup.get(), m_captionGroup.get()})
        if (g)
            g->UpdateCmdUI();
}

// Moves the hover look to another button; -1 clears it. Going from minimize to close sends a leave
// to the first and an enter to the second, and returns true to tell the caller to repaint.
bool CTitleBar::SetHotButton(int commandId)
{
    const int old = m_hotButton ? m_hotButton->GetId() : -1;
    if (commandId == old)
        return false;
    if (m_hotButton)
        m_hotButton->OnMouseLeave();
    m_hotButton = commandId >= 0 ? FindButton(commandId) : nullptr;
    if (m_hotButton && !m_hotButton->IsChecked())
        m_hotButton->OnMouseEnter();
    return true;
}

// Buttons are asked first, then tabs. The rectangle handed to Qt makes the tip vanish once the
// pointer leaves that button or tab. False lets the frame hide a tip that is still showing.
bool CTitleBar::ShowToolTip(const QHelpEvent* help) const
{
    CRect rc;
    const int id = HitTestButtons(CPoint(help->pos()), &rc);
    CDrawButton* b = id >= 0 ? FindButton(id) : nullptr;
    if (b && !b->GetTooltip().isEmpty()) {
        QToolTip::showText(help->globalPos(), b->GetTooltip(), m_frame, rc.ToQt());
        return true;
    }
    // A narrow tab shows its whole title as a tip.
    for (int i = 0; m_tabBar && i < m_tabBar->GetCount(); ++i) {
        const CDocTabItem* tab = m_tabBar->GetAt(i);
        if (tab->GetRect().PtInRect(CPoint(help->pos()))) {
            QToolTip::showText(help->globalPos(), tab->GetTitle(), m_frame, tab->GetRect().ToQt());
            return true;
        }
    }
    return false;
}

void CTitleBar::UpdateAccountButton(const QString& text)
{
    CDrawButton* b = m_functionGroup ? m_functionGroup->FindById(ID_ACCOUNT) : nullptr;
    if (!b)
        return;
    b->SetText(text.isEmpty() ? LoadUiText(IDS_SIGN_IN) : text);
    // The new label may change the button's width, so the group is laid out again; its right end
    // stays fixed and the change shows on the left.
    PlaceFunctionGroup();
}
// Replaces the label while keeping the present layout where it can. The text is measured before
// and after, and only growth of more than 10 pixels moves anything; a shorter text leaves the
// rectangles alone.
void CTitleBar::SetAccountButtonText(const QString& text)
{
    CDrawButton* b = m_functionGroup ? m_functionGroup->FindById(ID_ACCOUNT) : nullptr;
    if (!b)
        return;
    int before = 0, after = 0, th = 0;
    b->CalcTextSize(&before, &th);
    b->SetText(text);
    b->CalcTextSize(&after, &th);
    const int g = after - before;
    if (g > 10 && m_tabBar) {
        bool widen = true;
        if (m_tabBar->GetCount() > 0) {
            int lastRight = 0;
            for (int i = 0; i < m_tabBar->GetCount(); ++i)
                lastRight = std::max(lastRight, m_tabBar->GetAt(i)->GetRect().right);
            // The group grows to the left, towards the tabs. With its left edge at 700, a growth
            // of 40 and the last tab ending at 670, it would reach 660 and cover that tab, so it
            // is hidden instead.
            if (m_functionGroup->GetRect().left - g < lastRight) {
                m_functionGroup->SetVisible(FALSE);
                widen = false;
            }
        }
        if (widen) {
            // A copy of the old rectangle, because the loop changes the account button's own while
            // later buttons are still compared with it.
            const CRect account = b->GetRect();
            for (int i = 0; i < m_functionGroup->GetCount(); ++i) {
                CDrawButton* item = m_functionGroup->GetAt(i);
                CRect r = item->GetRect();
                // The account button keeps its right edge and grows to the left. Buttons wholly to
                // its left move over by the same amount, and those to its right stay put.
                if (item == b)
                    r.left -= g;
                else if (r.right <= account.left)
                    r.OffsetRect(-g, 0);
                else
                    continue;
                item->SetRect(r);
            }
            // The group's rectangle grows with its buttons, or hit testing would miss the newly
            // covered strip.
            CRect gr = m_functionGroup->GetRect();
            gr.left -= g;
            m_functionGroup->SetRect(gr, FALSE);
        }
    }
}
