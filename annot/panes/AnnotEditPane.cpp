#include "annot/panes/AnnotEditPane.h"

#include "annot/panes/AnnotPropertyPane.h"
#include "app/AppServices.h"
#include "app/Language.h"
#include "app/ToolInterfaces.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/Clipboard.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfTextPage.h"
#include "frame/MainFrame.h"
#include "resources/ResourceIds.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CAnnotEditPane::CAnnotEditPane(QWidget* owner) : CAnnotFloatPane(IDD_ANNOT_EDIT_PANE, owner)
{
    m_hideWhenLeft = false;
    OnControlNotify(kCopy, BN_CLICKED, [this] { OnCopy(); });
    OnControlNotify(kDelete, BN_CLICKED, [this] { OnDelete(); });
    OnControlNotify(kComment, BN_CLICKED, [this] { OnComment(); });
    OnControlNotify(kProperty, BN_CLICKED, [this] { OnProperty(); });
}

CAnnotEditPane::~CAnnotEditPane()
{
    for (auto& pane : m_panes)
        delete pane.data();
}

void CAnnotEditPane::SetAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page)
{
    m_annot = annot;
    m_page = page;
}

bool CAnnotEditPane::IsMarkup() const
{
    const int type = m_annot ? m_annot->GetType() : 0;
    return type >= kPdfAnnotHighlight && type <= kPdfAnnotCaret;
}

UINT CAnnotEditPane::PropertyPaneFor(int type) { return CAnnotPropertyPane::TemplateFor(type); }

CAnnotPropertyPane* CAnnotEditPane::GetPropertyPane() const
{
    for (const auto& pane : m_panes)
        if (pane && pane->isVisible())
            return pane;
    for (const auto& pane : m_panes)
        if (pane)
            return pane;
    return nullptr;
}

BOOL CAnnotEditPane::OnInitDialog()
{
    const struct {
        int id;
        const char* icon;
        UINT tip;
    } buttons[] = {
        {kCopy, "AnnotEdit/AnnotPane_Copy.pdf", IsMarkup() ? UINT(IDS_ANNOT_PANE_COPY_TEXT) : UINT(IDS_SIGN_COPY)},
        {kDelete, "AnnotEdit/AnnotPane_Delete.pdf", IDS_SIGN_DELETE},
        {kComment, "AnnotEdit/AnnotPane_Popup.pdf", IDS_ANNOT_PANE_COMMENT},
        {kProperty, IsMarkup() ? "AnnotEdit/AnnotPane_Color.pdf" : "AnnotEdit/AnnotPane_Property.pdf",
         IDS_ANNOT_PANE_PROPERTY},
    };
    for (const auto& b : buttons)
        if (auto* button = GetDlgItemAs<CBrxEdtIconButton>(b.id)) {
            button->SetIcon(SkinPath(QString::fromLatin1(b.icon)));
            button->SetColors(RGB(254, 254, 254), RGB(228, 228, 228), RGB(216, 216, 216));
            button->m_crSurround = RGB(254, 254, 254);
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(LoadLangString("VorelPDF", b.tip));
        }
    if (CWnd* sep = GetDlgItem(kSeparator))
        sep->ShowWindow(SW_HIDE);
    // Links, free text and types without a pane have nothing for Property to open.
    if (CWnd* property = GetDlgItem(kProperty))
        property->EnableWindow(m_annot && PropertyPaneFor(m_annot->GetType()) != 0);
    return TRUE;
}

void CAnnotEditPane::PaintFace(QPainter& g, const CRect& face)
{
    DrawRoundRect(g, float(face.left), float(face.top), float(face.Width()), float(face.Height()), 4.3f,
                  qRgb(228, 228, 228), 2, 1, 0, 1, qRgb(254, 254, 254));
    PaintSeparator(g, kSeparator);
}

ISelItem* CAnnotEditPane::FindEntry(bool newestFirst) const
{
    IDocServices* doc = m_page ? m_page->GetDocServices() : nullptr;
    if (!doc || !m_annot)
        return nullptr;
    const int count = doc->GetSelectionCount();
    for (int k = 0; k < count; ++k) {
        ISelItem* entry = doc->GetSelectionItem(newestFirst ? count - 1 - k : k);
        QString owner;
        if (entry)
            entry->GetOwnerName(owner);
        if (entry && owner == QLatin1String("Annot") && entry->GetObject() == m_annot)
            return entry;
    }
    return nullptr;
}

void CAnnotEditPane::OnCopy()
{
    hide();
    if (!m_annot)
        return;
    const int type = m_annot->GetType();
    if (type >= kPdfAnnotHighlight && type <= kPdfAnnotStrikeOut) {
        // The text under the markup, from its first to its last character.
        PdfPointF first{0, 0}, last{0, 0};
        IPdfEngineTextPage* text = m_page ? m_page->GetTextPage() : nullptr;
        if (!text || !m_annot->GetMarkupEnds(&first, &last))
            return;
        if (!text->IsPrepared())
            text->Prepare();
        const int start = text->GetCharIndexAtPoint(first, 20.0f, 20.0f);
        const int end = text->GetCharIndexAtPoint(last, 20.0f, 20.0f);
        if (start >= 0 && end >= 0)
            CopyTextToClipboard(text->GetText(std::min(start, end), std::max(start, end)).trimmed());
        return;
    }
    ISelItem* entry = FindEntry(false);
    if (entry && m_handler)
        m_handler->Copy(m_page->GetDocServices(), entry);
}

void CAnnotEditPane::OnDelete()
{
    hide();
    ISelItem* entry = m_handler ? FindEntry(true) : nullptr;
    if (entry)
        m_handler->DeleteSelected(m_page->GetDocServices(), entry);
}

void CAnnotEditPane::OnComment()
{
    hide();
    if (m_annot && m_page)
        m_page->CreateNotePopup(m_annot, 1);
}

void CAnnotEditPane::OnProperty()
{
    const QPoint at = pos();
    hide();
    const UINT idd = m_annot ? PropertyPaneFor(m_annot->GetType()) : 0;
    if (!idd)
        return;
    const int slot = idd == IDD_ANNOT_COLOR_PANE ? 0 : idd == IDD_ANNOT_STROKE_PANE ? 1 : 2;
    QPointer<CAnnotPropertyPane>& pane = m_panes[slot];
    if (!pane) {
        pane = NewAnnotPropertyPane(idd, GetOwnerWindow());
        pane->SetAnnotType(m_annot->GetType());
        pane->SetAnnot(m_annot, m_page);
        if (!pane->CreatePane()) {
            delete pane.data();
            return;
        }
    }
    // The pane opens where the bar was.
    pane->ShowAt(at);
}

bool CAnnotEditPane::OnPointerMove(QPoint global)
{
    CMainFrame* frame = MainFrame();
    if (frame && frame->IsPointInToolPane(CPoint(global.x(), global.y()))) {
        hide();
        return false;
    }
    return true;
}
