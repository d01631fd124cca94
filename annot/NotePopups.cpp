#include "annot/NotePopups.h"

#include "annot/AnnotDocument.h"
#include "annot/NotePopupWnd.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/PageViewInput.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfAnnot.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <memory>

CNotePopups::~CNotePopups() { DestroyAll(); }

CNotePopupWnd* CNotePopups::Find(IPdfEngineAnnot* annot) const
{
    const auto it = m_windows.find(annot);
    return it == m_windows.end() ? nullptr : it->second.data();
}

int CNotePopups::Show(CBrxEdtPage* page, IPdfEngineAnnot* annot, int show)
{
    if (!page || !annot || !m_view)
        return 0;
    // Opened for a user's action (a double click, a menu, a tool): the annotation is read with the
    // page's recordings called off.
    const RecordingsCalledOff off(EngineDocumentOf(page));
    CNotePopupWnd* wnd = Find(annot);
    if (!wnd) {
        IPdfEngineAnnot* popup = show ? annot->GetPopup() : nullptr;
        if (!popup)
            return 0;
        // The window's place and size come from the pop-up annotation, within sensible bounds
        // (its rectangle may be empty, inverted or huge).
        PdfRectF box{0, 0, 0, 0};
        popup->GetRect(&box);
        CRect r;
        if (std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) && std::isfinite(box.bottom))
            r = page->PageToDevice(box);
        wnd = new CNotePopupWnd(m_view, page->GetPageIndex(), annot);
        // Never smaller than shows its caption and a few lines of text whole.
        const QSize least = wnd->SmallestSize();
        if (r.Width() < least.width() || r.Width() > std::max(360, least.width()))
            r.right = r.left + (r.Width() < least.width() ? least.width() : 360);
        if (r.Height() < least.height() || r.Height() > std::max(280, least.height()))
            r.bottom = r.top + (r.Height() < least.height() ? least.height() : 280);
        m_windows[annot] = wnd;
        wnd->PlaceAt(r);
    }
    if (!show) {
        wnd->ClosePopup();
        return 1;
    }
    const bool opening = !wnd->isVisible();
    wnd->show();
    wnd->raise();
    wnd->Edit()->setFocus(Qt::OtherFocusReason);
    // Opened to write in: what is typed goes after the text already there.
    if (opening)
        wnd->Edit()->moveCursor(QTextCursor::End);
    return 1;
}

void CNotePopups::RefreshColour(IPdfEngineAnnot* annot)
{
    if (CNotePopupWnd* wnd = Find(annot)) {
        wnd->UpdateColor();
        wnd->ReadText();
    }
}

void CNotePopups::SaveAll()
{
    for (auto& [annot, wnd] : m_windows)
        if (wnd)
            wnd->SaveText();
}

void CNotePopups::Destroy(IPdfEngineAnnot* annot)
{
    const auto it = m_windows.find(annot);
    if (it == m_windows.end())
        return;
    if (CNotePopupWnd* wnd = it->second.data()) {
        wnd->Detach();
        wnd->hide();
        wnd->deleteLater();
    }
    m_windows.erase(it);
}

void CNotePopups::DestroyAll()
{
    for (auto& [annot, wnd] : m_windows)
        if (wnd) {
            wnd->Detach();
            wnd->hide();
            wnd->deleteLater();
        }
    m_windows.clear();
}

void CNotePopups::UpdatePositions()
{
    for (auto& [annot, wnd] : m_windows)
        if (wnd)
            wnd->UpdatePosition();
}

CNotePopups* InstallNotePopups(CVorelPDFView& view)
{
    CBrxEdt_PDFView* pageView = view.GetPDFView();
    CPageViewInput* input = CPageViewInput::Of(pageView);
    if (!input)
        return nullptr;
    auto popups = std::make_unique<CNotePopups>(pageView);
    CNotePopups* installed = popups.get();
    input->SetNotePopups(std::move(popups));
    return installed;
}
