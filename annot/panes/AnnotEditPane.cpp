/*
 * Drives the action bar of a selected annotation. SetAnnot lends it the annotation and its page,
 * OnInitDialog picks icons, tips and the state of the Property button to suit them, and a click
 * runs one handler, which hides the bar before it acts. Copy and Delete look the annotation up in
 * the document's selection and pass that entry to the selection handler; a text markup has its
 * words copied instead, at once or when the page's text has been read. SetAnnot has to come before
 * the pane is created, because OnInitDialog reads the annotation's type.
 */
#include "annot/panes/AnnotEditPane.h"

#include "annot/AnnotDocument.h"
#include "annot/panes/AnnotPropertyPane.h"
#include "app/AppServices.h"
#include "app/Language.h"
#include "app/ToolInterfaces.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "app/interfaces/SelItem.h"
#include "docview/Clipboard.h"
#include "docview/HostViewCommands.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "docview/ViewPage.h"
#include "engine/PdfAnnot.h"
#include "engine/PdfDocument.h"
#include "engine/PdfTextPage.h"
#include "frame/MainFrame.h"
#include "resources/ResourceIds.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <vector>

CAnnotEditPane::CAnnotEditPane(QWidget* owner) : CAnnotFloatPane(IDD_ANNOT_EDIT_PANE, owner)
{
    m_hideWhenLeft = false;
    // Each button is a user's action: it reads and changes the annotation with the recordings of
    // its document called off.
    const auto action = [this](void (CAnnotEditPane::*handler)()) {
        return [this, handler] {
            IDocServices* doc = m_page ? m_page->GetDocServices() : nullptr;
            // The guard lives until the lambda returns, so it covers the whole handler. Work a
            // handler leaves for later, such as the copy after a text read, runs outside it and
            // needs a guard of its own.
            const RecordingsCalledOff off(doc ? doc->GetEngineDocument() : nullptr);
            (this->*handler)();
        };
    };
    OnControlNotify(IDC_ANNOT_EDIT_PANE_COPY, BN_CLICKED, action(&CAnnotEditPane::OnCopy));
    OnControlNotify(IDC_ANNOT_EDIT_PANE_DELETE, BN_CLICKED, action(&CAnnotEditPane::OnDelete));
    OnControlNotify(IDC_ANNOT_EDIT_PANE_COMMENT, BN_CLICKED, action(&CAnnotEditPane::OnComment));
    OnControlNotify(IDC_ANNOT_EDIT_PANE_PROPERTY, BN_CLICKED, action(&CAnnotEditPane::OnProperty));
}

// The panes are held through QPointer, so one that was already destroyed elsewhere reads as null
// here and its delete does nothing.
CAnnotEditPane::~CAnnotEditPane()
{
    for (auto& pane : m_panes)
        delete pane.data();
}

// Both pointers are borrowed and may be null; the handlers test them on each use. A copy still
// waiting for the page's text compares against them and is dropped once they change.
void CAnnotEditPane::SetAnnot(IPdfEngineAnnot* annot, CBrxEdtPage* page)
{
    m_annot = annot;
    m_page = page;
}

// This is a range test, so it relies on the order of the type constants: a type added between
// highlight and caret would count as a markup too.
bool CAnnotEditPane::IsMarkup() const
{
    const int type = m_annot ? m_annot->GetType() : 0;
    return type >= kPdfAnnotHighlight && type <= kPdfAnnotCaret;
}

QString CAnnotEditPane::MarkedText(IPdfEngineAnnot* markup, IPdfEngineTextPage* text)
{
    // The characters from the first to the last whose centre lies in one of the markup's quads.
    const int n = markup ? markup->GetVertexCount() : 0;
    // A quad takes four vertices, so fewer than four mark nothing.
    if (!text || n < 4)
        return QString();
    std::vector<PdfPointF> v(static_cast<size_t>(n));
    if (markup->GetVertices(v.data(), n) < 4)
        return QString();
    std::vector<PdfRectF> quads;
    // Vertices left over after the last full quad are ignored: with 10 vertices the loop takes 0
    // to 3 and 4 to 7, then stops because 8 + 4 is more than 10.
    for (size_t q = 0; q + 4 <= v.size(); q += 4) {
        // The quad becomes its upright bounding box, so the order of its corners does not matter.
        // Page coordinates grow upwards here: bottom is the smallest y and top the largest.
        PdfRectF r{v[q].x, v[q].y, v[q].x, v[q].y};
        for (size_t k = q + 1; k < q + 4; ++k) {
            r.left = std::min(r.left, v[k].x);
            r.right = std::max(r.right, v[k].x);
            r.bottom = std::min(r.bottom, v[k].y);
            r.top = std::max(r.top, v[k].y);
        }
        quads.push_back(r);
    }
    int first = -1, last = -1;
    const int count = text->GetCharCount();
    for (int i = 0; i < count; ++i) {
        PdfRectF box;
        // Characters without a box cannot be hit themselves, but they are still copied when they
        // lie between the first and the last hit.
        if (!text->GetCharBox(i, &box))
            continue;
        // Testing the centre keeps out neighbours whose box merely touches the quad's edge.
        const float cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
        for (const PdfRectF& r : quads)
            if (cx >= r.left && cx <= r.right && cy >= r.bottom && cy <= r.top) {
                if (first < 0)
                    first = i;
                last = i;
                break;
            }
    }
    // One unbroken run is copied: with hits at 5, 6 and 9, characters 7 and 8 come along as well.
    return first < 0 ? QString() : text->GetText(first, last).trimmed();
}

UINT CAnnotEditPane::PropertyPaneFor(int type) { return CAnnotPropertyPane::TemplateFor(type); }

// A visible pane wins over the hidden ones, which stay in their slots for another use; with none
// visible the first one that exists is returned.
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
        {IDC_ANNOT_EDIT_PANE_COPY, "AnnotEdit/AnnotPane_Copy.pdf",
         IsMarkup() ? UINT(IDS_ANNOT_PANE_COPY_TEXT) : UINT(IDS_SIGN_COPY)},
        {IDC_ANNOT_EDIT_PANE_DELETE, "AnnotEdit/AnnotPane_Delete.pdf", IDS_SIGN_DELETE},
        {IDC_ANNOT_EDIT_PANE_COMMENT, "AnnotEdit/AnnotPane_Popup.pdf", IDS_ANNOT_PANE_COMMENT},
        {IDC_ANNOT_EDIT_PANE_PROPERTY,
         IsMarkup() ? "AnnotEdit/AnnotPane_Color.pdf" : "AnnotEdit/AnnotPane_Property.pdf", IDS_ANNOT_PANE_PROPERTY},
    };
    // A button absent from the template is skipped.
    for (const auto& b : buttons)
        if (auto* button = GetDlgItemAs<CBrxEdtIconButton>(b.id)) {
            button->SetIcon(SkinPath(QString::fromLatin1(b.icon)));
            button->SetColors(RGB(254, 254, 254), RGB(228, 228, 228), RGB(216, 216, 216));
            button->m_crSurround = RGB(254, 254, 254);
            // Without focus on a button, typed keys reach the pane itself, which forwards them to
            // the page view; a focused button could take Space as its own click.
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(LoadLangString("VorelPDF", b.tip));
        }
    // The static only marks a place: PaintFace draws the line through its rectangle, which
    // ControlRect also gives for a hidden control.
    if (CWnd* sep = GetDlgItem(IDC_ANNOT_EDIT_PANE_SEPARATOR))
        sep->ShowWindow(SW_HIDE);
    // Links, free text and types without a pane have nothing for Property to open.
    if (CWnd* property = GetDlgItem(IDC_ANNOT_EDIT_PANE_PROPERTY))
        property->EnableWindow(m_annot && PropertyPaneFor(m_annot->GetType()) != 0);
    return TRUE;
}

void CAnnotEditPane::PaintFace(QPainter& g, const CRect& face)
{
    // The fill is the same 254 grey that OnInitDialog gives the buttons as their surround, so the
    // two have to change together.
    DrawRoundRect(g, float(face.left), float(face.top), float(face.Width()), float(face.Height()), 4.3f,
                  qRgb(228, 228, 228), 2, 1, 0, 1, qRgb(254, 254, 254));
    PaintSeparator(g, IDC_ANNOT_EDIT_PANE_SEPARATOR);
}

// Matches on the owner name and the object pointer, since the selection can hold entries of other
// owners. A non-null result also proves that m_page is set, which OnCopy and OnDelete rely on.
ISelItem* CAnnotEditPane::FindEntry(bool newestFirst) const
{
    IDocServices* doc = m_page ? m_page->GetDocServices() : nullptr;
    if (!doc || !m_annot)
        return nullptr;
    const int count = doc->GetSelectionCount();
    for (int k = 0; k < count; ++k) {
        // With three entries, newest first visits 2, 1, 0 and otherwise 0, 1, 2; the direction
        // matters only when the annotation is listed more than once.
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
        // A page whose text is not read yet has it read aside (seconds on a heavy page), and the
        // marked words are copied once it is there, while this markup is still the pane's.
        auto* page = dynamic_cast<CBrxEdtViewPage*>(m_page);
        if (page && !page->IsTextPageRead() && page->GetEnginePage()) {
            page->ReadTextPageAside([pane = QPointer<CAnnotEditPane>(this), annot = m_annot, page] {
                // The order of the tests counts: the QPointer tells whether the pane still exists
                // before its members are read, and page is used only after it proved to be the
                // pane's current page.
                if (pane && pane->m_annot == annot && pane->m_page == page && page->IsTextPageRead())
                    pane->CopyMarkedText();
            });
            return;
        }
        CopyMarkedText();
        return;
    }
    ISelItem* entry = FindEntry(false);
    if (entry && m_handler)
        m_handler->Copy(m_page->GetDocServices(), entry);
}

// Reached straight from OnCopy or later from the callback of the text read. The button's guard has
// ended in the second case, hence the guard taken here.
void CAnnotEditPane::CopyMarkedText()
{
    IPdfEngineTextPage* text = m_page ? m_page->GetTextPage() : nullptr;
    if (!text)
        return;
    // The markup's quads are read under the document's lock: a recording under way is called off
    // first, as for any read of the window thread, rather than waited for.
    QString marked;
    {
        const RecordingsCalledOff off(EngineDocumentOf(m_page));
        if (!text->IsPrepared())
            text->Prepare();
        // The inner scope ends after this, so recordings are no longer held off during the
        // permission check and the clipboard call.
        marked = MarkedText(m_annot, text);
    }
    // The marked words are the document's own text: the same right as Ctrl+C on them.
    if (!marked.isEmpty() && CheckDocPermission(m_page->GetDocServices(), DocPermission::Copy, m_page->GetViewWnd()))
        CopyTextToClipboard(marked);
}

void CAnnotEditPane::OnDelete()
{
    hide();
    // The entry is looked up only when a handler is there to delete it, so a non-null entry
    // implies a handler below.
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
    // The position is taken while the bar is still up, so that the property pane can open in the
    // same place.
    const QPoint at = pos();
    hide();
    const UINT idd = m_annot ? PropertyPaneFor(m_annot->GetType()) : 0;
    if (!idd)
        return;
    // One slot for each kind of pane: colour 0, stroke 1, shape 2. Another template would need its
    // own slot, because anything else lands in 2.
    const int slot = idd == IDD_ANNOT_COLOR_PANE ? 0 : idd == IDD_ANNOT_STROKE_PANE ? 1 : 2;
    QPointer<CAnnotPropertyPane>& pane = m_panes[slot];
    if (!pane) {
        pane = NewAnnotPropertyPane(idd, GetOwnerWindow());
        pane->SetAnnotType(m_annot->GetType());
        pane->SetAnnot(m_annot, m_page);
        if (!pane->CreatePane()) {
            // Deleting clears the QPointer as well, so the next click tries to build the pane
            // again.
            delete pane.data();
            return;
        }
    }
    // The pane opens where the bar was.
    pane->ShowAt(at);
}

// Replaces the base version instead of extending it: the bar goes away over the tool pane, while
// leaving the bar's face does not hide it. Returning false makes mouseMoveEvent stop there.
bool CAnnotEditPane::OnPointerMove(QPoint global)
{
    CMainFrame* frame = GetAppMainFrame();
    if (frame && frame->IsPointInToolPane(CPoint(global.x(), global.y()))) {
        hide();
        return false;
    }
    return true;
}

#include "moc_AnnotEditPane.cpp"
