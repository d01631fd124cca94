/*
 * Shows a two-button bar over the view and turns its clicks into commands on the tool's selected
 * signature. The bar keeps no record of the selection: each handler hides the bar and then calls
 * the tool, which works out what to copy or remove. The constructor wires the clicks,
 * CreateControl supplies the button type that OnInitDialog then dresses, and PlaceAt moves the bar
 * without showing it.
 */
#include "signatures/SignEditPane.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"
#include "signatures/PlaceSignTool.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QPainter>

namespace {

constexpr int kGap = 20;

} // namespace

CSignEditPane::CSignEditPane(CWnd* view, CPlaceSignTool* tool) : CDialogEx(IDD_SIGN_EDIT_PANE, view), m_pTool(tool)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Together with the same policy on the buttons, this leaves the keyboard focus where it was
    // when the bar is clicked.
    setFocusPolicy(Qt::NoFocus);
    OnControlNotify(IDC_SIGN_EDIT_PANE_COPY, BN_CLICKED, [this] { OnCopy(); });
    OnControlNotify(IDC_SIGN_EDIT_PANE_DELETE, BN_CLICKED, [this] { OnDelete(); });
}

CWnd* CSignEditPane::CreateControl(const DialogControlTemplate& item)
{
    // OnInitDialog looks these two ids up as CBrxEdtIconButton, so they must be created as that
    // type here; otherwise they would get no icon, colours or tooltip.
    if (item.id == IDC_SIGN_EDIT_PANE_COPY || item.id == IDC_SIGN_EDIT_PANE_DELETE)
        return new CBrxEdtIconButton(this);
    return CDialogEx::CreateControl(item);
}

BOOL CSignEditPane::OnInitDialog()
{
    // Only the rounded face and its shadow are drawn: the page shows through around them.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    const struct {
        int id;
        const char* icon;
        UINT tip;
    } buttons[] = {{IDC_SIGN_EDIT_PANE_COPY, "AnnotEdit/AnnotPane_Copy.pdf", IDS_SIGN_COPY},
                   {IDC_SIGN_EDIT_PANE_DELETE, "AnnotEdit/AnnotPane_Delete.pdf", IDS_SIGN_DELETE}};
    for (const auto& b : buttons)
        if (auto* button = GetDlgItemAs<CBrxEdtIconButton>(b.id)) {
            button->SetIcon(SkinPath(QString::fromLatin1(b.icon)));
            button->SetColors(RGB(254, 254, 254), RGB(228, 228, 228), RGB(216, 216, 216));
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(LoadLangString("VorelPDF", b.tip));
        }
    return TRUE;
}

void CSignEditPane::PlaceAt(CPoint point)
{
    QWidget* view = parentWidget();
    const int w = width(), h = height();
    // With a bar 80 by 40 in a view 500 wide, the point (450, 50) gives top 50 - 60 = -10, so the
    // bar goes below at 70; left 470 + 80 exceeds 500, so it flips to 450 - 20 - 80 = 350.
    int top = point.y - (h + kGap);
    if (top < 0)
        top = point.y + kGap;
    int left = point.x + kGap;
    if (view && left + w > view->width())
        left = point.x - kGap - w;
    MoveWindow(left, top, w, h, TRUE);
}

void CSignEditPane::OnCopy()
{
    ShowWindow(SW_HIDE);
    if (m_pTool)
        m_pTool->CopySelected();
}

void CSignEditPane::OnDelete()
{
    ShowWindow(SW_HIDE);
    if (m_pTool)
        m_pTool->RemoveSelected();
}

void CSignEditPane::OnPaint()
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CRect client(rect());
    CRect face = client;
    // The 6 pixel margin is the room the shadow is drawn in.
    face.DeflateRect(6, 6);
    DrawRoundRect(p, float(face.left), float(face.top), float(face.Width()), float(face.Height()), 4.3f,
                  qRgb(228, 228, 228), 2, 1, 0, 1, qRgb(254, 254, 254));
    DrawPopupShadow(p, client, face);
}

#include "moc_SignEditPane.cpp"
