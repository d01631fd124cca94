#include "edit/ParaEditSession.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "app/UndoManager.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/Clipboard.h"
#include "docview/HostViewCommands.h"
#include "docview/PDFViewSite.h"
#include "docview/PageRefresh.h"
#include "docview/PdfView.h"
#include "edit/EditRefusals.h"
#include "edit/PageObjActions.h"
#include "edit/PageObjUndo.h"
#include "edit/ParaUndo.h"
#include "edit/ParagraphFrames.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr float kNewBoxWidth = 200.0f;
constexpr float kNewBoxHeight = 14.0f;

QPolygon ToView(CBrxEdtPage* page, const PdfPointF corners[4])
{
    QPolygon poly;
    for (int i = 0; i < 4; ++i) {
        const CPoint d = page->PageToDevice(corners[i]);
        poly << QPoint(d.x, d.y);
    }
    return poly;
}

CWnd* Owner(CBrxEdtPage* page)
{
    IPDFViewSite* site = page ? GetViewSite(page) : nullptr;
    return site ? site->GetView() : nullptr;
}

// Text as the paragraph takes it: CR LF and CR become line breaks, tabs a space, and other
// control characters (and lone surrogates, which QString::toUcs4 turns into U+FFFD) are dropped.
std::u32string CleanText(const std::u32string& in)
{
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c == U'\r') {
            if (i + 1 < in.size() && in[i + 1] == U'\n')
                ++i;
            c = U'\n';
        } else if (c == U'\t') {
            c = U' ';
        }
        if ((c < 0x20 && c != U'\n') || (c >= 0x7F && c < 0xA0) || c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        out.push_back(c);
    }
    return out;
}

// Runs `f` on the window thread after the events already waiting, the view's repaint among them
// (posted at low priority, as the repaint is).
void RunAfterPaint(std::function<void()> f)
{
    class Runner : public QObject {
    public:
        explicit Runner(std::function<void()> f) : m_f(std::move(f)) {}
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            m_f();
            deleteLater();
            return true;
        }

    private:
        std::function<void()> m_f;
    };
    QCoreApplication::postEvent(new Runner(std::move(f)), new QEvent(QEvent::User), Qt::LowEventPriority);
}

} // namespace

CParaEditSession::~CParaEditSession()
{
    if (m_stopReading)
        m_stopReading->store(1);
}

CBrxEdtPage* CParaEditSession::Page() const
{
    CBrxEdtPage* page = m_doc && m_handle ? m_doc->FindPageByEnginePage(m_handle) : nullptr;
    return page && page->GetEnginePage() ? page : nullptr;
}

IPdfEngineParagraph* CParaEditSession::Paragraph() const
{
    WaitForReading();
    return m_analyser && m_id && Page() ? m_analyser->GetParagraphById(m_id) : nullptr;
}

int CParaEditSession::ParagraphIndex() const
{
    IPdfEngineParagraph* para = Paragraph();
    for (int i = 0; para && i < m_analyser->GetParagraphCount(); ++i)
        if (m_analyser->GetParagraph(i) == para)
            return i;
    return -1;
}

bool CParaEditSession::Analyse(CBrxEdtPage* page)
{
    FinishReading();
    if (m_doc == page->GetDocServices() && m_handle == page->GetEnginePage()->GetHandle() && m_analyser)
        return true;
    EngineRef<IPdfEngineStructAnalyser> analyser;
    // Read on a worker already (the touch-up tool has every press wait for that): taken as read.
    if (std::optional<EngineRef<IPdfEngineStructAnalyser>> read = m_readPage ? m_readPage(page) : std::nullopt) {
        if (!*read)
            return false;
        analyser = std::move(*read);
    } else {
        analyser.reset(PDSDK_CreateLogicalStructAnalyser());
        // The page is read for the user's action: its recordings give it back meanwhile.
        const RecordingsCalledOff off(page->GetDocServices() ? page->GetDocServices()->GetEngineDocument() : nullptr);
        if (!analyser || !analyser->Analyse(page->GetEnginePage()))
            return false;
        paraframe::LayOutParagraphs(analyser.get());
    }
    Leave();
    m_analyser = std::move(analyser);
    // After an undo, and after a write that cannot read again its paragraph alone, the session
    // reads the page again aside itself (Resync, ReadAfterWrite).
    m_analyser->SetUndoReadAside(1);
    m_analyser->SetReadAside(1);
    m_doc = page->GetDocServices();
    m_handle = page->GetEnginePage()->GetHandle();
    m_edition = page->GetEnginePage()->GetContentEdition();
    return true;
}

IPdfEngineStructAnalyser* CParaEditSession::AnalyserFor(IDocServices* doc, PdfPageHandle page) const
{
    // Only the session's own page waits for its reading; after a write its paragraphs stand as
    // read, but for the one written, as the write left it (read under the document, held if free).
    if (!m_analyser || doc != m_doc || page != m_handle)
        return nullptr;
    if (!ReadingAfterWrite())
        WaitForReading();
    return m_analyser.get();
}

IPdfEngineStructAnalyser* CParaEditSession::CurrentAnalyserFor(IDocServices* doc, PdfPageHandle page) const
{
    if (!m_analyser || doc != m_doc || page != m_handle || m_readQueued || m_reading.valid())
        return nullptr;
    return m_analyser->IsReadCurrent() ? m_analyser.get() : nullptr;
}

void CParaEditSession::Resync(bool held)
{
    CBrxEdtPage* page = Page();
    IPdfEnginePage* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || !m_analyser) {
        DropReading();
        m_analyser.reset();
        m_id = 0;
        return;
    }
    // The session's analyser made the change and read the page again itself, keeping all but a few
    // paragraphs as read and laid out (an undo or redo that read only its paragraph): those few
    // are laid out here, and the page is not read again.
    constexpr int kLaidOutHere = 8;
    if (held && !IsReadingAgain() && m_analyser->IsReadCurrent() && m_analyser->GetUnlaidCount() <= kLaidOutHere) {
        paraframe::LayOutParagraphs(m_analyser.get());
        TakeReading(true, engine->GetContentEdition());
        return;
    }
    ReadAgain(engine);
}

void CParaEditSession::PagesChanged(IDocServices* doc, const std::vector<int>& pageIndexes)
{
    CBrxEdtPage* page = doc && doc == m_doc ? Page() : nullptr;
    if (!page || !m_analyser || !m_id || IsReadingAgain() ||
        std::find(pageIndexes.begin(), pageIndexes.end(), page->GetPageIndex()) == pageIndexes.end())
        return;
    if (!m_analyser->IsReadCurrent())
        ReadAgain(page->GetEnginePage());
}

void CParaEditSession::ReadAfterWrite(CBrxEdtPage* page, bool keepsRange)
{
    // The write left the page unread (its paragraph could not be shown to read alone): the page is
    // read on a worker, the written paragraph as the write meant it and the others as read, which
    // the paint goes on showing meanwhile. The caret stands where the written layout put it until
    // the read places it (TakeReading).
    if (!page || !m_analyser || m_analyser->IsCurrent())
        return;
    ReadAgain(page->GetEnginePage());
    m_readingWrite = true;
    m_readingKeepsRange = keepsRange;
}

void CParaEditSession::ReadAgain(IPdfEnginePage* engine)
{
    DropReading();
    m_readingWrite = false;
    // Reading a page of thousands of objects takes longer than a frame. It starts on a worker once
    // the view has painted the changed page (the reading holds the document, which the paint also
    // reads), and its result is taken as soon as it is there. Until then every use of the analyser
    // waits for it in FinishReading (or reads the page itself when the worker has not started);
    // the touch-up tool keeps its input meanwhile (IsReadingAgain).
    engine->AddRef();
    m_readingPage.reset(engine);
    m_readQueued = true;
    const std::weak_ptr<CParaEditSession> self = weak_from_this();
    RunAfterPaint([self] {
        if (const std::shared_ptr<CParaEditSession> session = self.lock())
            session->StartReading();
    });
}

void CParaEditSession::DropReading()
{
    const bool pending = IsReadingAgain();
    m_readQueued = false;
    m_readingWrite = false;
    if (m_reading.valid()) {
        // It reads as a recording: once stopped it gives the page back at once, keeping nothing.
        m_stopReading->store(1);
        m_reading.wait();
        m_reading = {};
    }
    m_readingPage.reset();
    if (pending && m_readNotice)
        m_readNotice();
}

void CParaEditSession::StartReading()
{
    if (!m_readQueued)
        return;
    m_readQueued = false;
    IPdfEngineStructAnalyser* analyser = m_analyser.get();
    IPdfEnginePage* engine = m_readingPage.get();
    const std::weak_ptr<CParaEditSession> self = weak_from_this();
    // The worker's notice may arrive before its result is stored: it names the reading it is
    // for, and taking that result waits no longer than the worker's return.
    const unsigned reading = ++m_readings;
    // A change during the read calls it off and it reads again: the page is then past this edition,
    // and a press reads it anew.
    m_readingEdition = engine->GetContentEdition();
    m_stopReading = std::make_shared<std::atomic<int>>(0);
    m_reading = std::async(std::launch::async, [analyser, engine, self, reading, stop = m_stopReading] {
        // Read as a recording: a change made meanwhile calls the read off and it reads again.
        const bool read = analyser->AnalyseAside(engine, stop.get()) != 0;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, reading] {
                const std::shared_ptr<CParaEditSession> session = self.lock();
                if (session && session->m_reading.valid() && session->m_readings == reading)
                    session->FinishReading();
            },
            Qt::QueuedConnection);
        return read;
    });
}

bool CParaEditSession::IsReading(CBrxEdtPage* page) const
{
    return IsReadingAgain() && !m_readingWrite && page && page->GetEnginePage() == m_readingPage.get();
}

bool CParaEditSession::IsReadingOnWorker() const
{
    return m_reading.valid() && m_reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void CParaEditSession::FinishReading()
{
    bool read = false;
    if (m_readQueued) {
        m_readQueued = false;
        // Read here, for the user's action waiting on it: the recordings give the page back.
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        m_readingEdition = m_readingPage->GetContentEdition();
        read = m_analyser->Analyse(m_readingPage.get()) != 0;
        if (read)
            paraframe::LayOutParagraphs(m_analyser.get());
    } else if (m_reading.valid() && IsReadingOnWorker()) {
        // Wanted now (a key, a press): the worker gives up, since it reads as a recording, which
        // waits for a change the window may be making. A read it finished stands (the paragraphs
        // it replaced are laid out here); else the page is read here with the recordings called off.
        m_stopReading->store(1);
        read = m_reading.get();
        const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
        if (!read) {
            m_readingEdition = m_readingPage->GetContentEdition();
            read = m_analyser->Analyse(m_readingPage.get()) != 0;
        }
        if (read)
            paraframe::LayOutParagraphs(m_analyser.get());
    } else if (m_reading.valid()) {
        read = m_reading.get();
    } else {
        return;
    }
    m_readingPage.reset();
    TakeReading(read, m_readingEdition);
}

void CParaEditSession::TakeReading(bool read, unsigned edition)
{
    CBrxEdtPage* page = Page();
    m_edition = edition;
    const bool afterWrite = std::exchange(m_readingWrite, false);
    if (!read || !page) {
        m_analyser.reset();
        m_id = 0;
    } else if (IPdfEngineParagraph* para = m_id ? m_analyser->GetParagraphById(m_id) : nullptr) {
        if (afterWrite && !m_readingKeepsRange) {
            // The write's read placed the caret, as a read on the window thread would have.
            m_caret = m_anchor = std::clamp(para->GetCaretIndex(), 0, para->GetCharCount());
            m_atLineEnd = false;
        }
        // The entered paragraph may be gone (undo of its creation) or shorter.
        m_caret = std::clamp(m_caret, 0, para->GetCharCount());
        m_anchor = std::clamp(m_anchor, 0, para->GetCharCount());
    } else {
        m_id = 0;
    }
    // The paint left the page's paragraph frames out while it was read.
    if (IPDFViewSite* site = page ? GetViewSite(page) : nullptr)
        site->Invalidate();
    // Last: what the notice runs may use the session as read.
    if (m_readNotice)
        m_readNotice();
}

CParaEditSession::Press CParaEditSession::PressAt(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    FinishReading();
    if (!page || !page->GetEnginePage() || !page->GetDocServices())
        return Press::None;
    // Re-read the page when it is not the one held, or when its content changed since the
    // session's analyser read or wrote it (another tool, an undo entry applied without it).
    const bool samePage =
        m_analyser && m_doc == page->GetDocServices() && m_handle == page->GetEnginePage()->GetHandle();
    if (!samePage || !Paragraph()) {
        Leave();
        // A new box left empty is not on the page: a read lets go of it.
        bool asRead = samePage && m_analyser && page->GetEnginePage()->GetContentEdition() == m_edition;
        for (int i = 0; asRead && i < m_analyser->GetParagraphCount(); ++i)
            asRead = !m_analyser->GetParagraph(i)->IsModified();
        if (!asRead) {
            m_analyser.reset();
            if (!Analyse(page))
                return Press::None;
        }
    }
    const PdfPointF p = page->DeviceToPage(pt);
    const PdfPointF q = page->DeviceToPage(CPoint(pt.x + 3, pt.y));
    IPdfEngineParagraph* para = m_analyser->GetParagraphAt(p.x, p.y, std::abs(q.x - p.x));
    if (!para) {
        Leave();
        return Press::None;
    }
    QString reason;
    if (!para->GetEditability(&reason)) {
        Leave();
        // Told after the press has ended: a modal box inside the press would swallow the release.
        IPDFViewSite* site = GetViewSite(page);
        QPointer<CBrxEdt_PDFView> owner(site ? site->GetView() : nullptr);
        const QString text = EditRefusalMessage(reason);
        QTimer::singleShot(0, owner.data(), [owner, text] {
            if (owner)
                MessageBox(owner.data(), text, QString(), MB_OK | MB_ICONINFORMATION);
        });
        return Press::Refused;
    }
    if (!pageobj::MayModify(page))
        return Press::Refused;
    int atLineEnd = 0;
    const int index = std::max(0, para->GetCharIndexAt(p.x, p.y, &atLineEnd));
    const bool extend = (flags & MK_SHIFT) && para->GetId() == m_id;
    if (para->GetId() != m_id) {
        Leave();
        m_id = para->GetId();
        m_caret = m_anchor = index;
    }
    EndRun();
    MoveCaretTo(index, extend, atLineEnd != 0);
    m_dragging = true;
    return Press::Entered;
}

bool CParaEditSession::AddParagraphAt(CBrxEdtPage* page, CPoint pt)
{
    if (!page || !page->GetEnginePage() || !page->GetDocServices() || !pageobj::MayModify(page))
        return false;
    FinishReading();
    Leave();
    m_analyser.reset();
    if (!Analyse(page))
        return false;
    const PdfPointF p = page->DeviceToPage(pt);
    IPdfEngineParagraph* para = m_analyser->CreateParagraph(p.x, p.y, kNewBoxWidth, kNewBoxHeight);
    if (!para)
        return false;
    // The paragraph reaches the page with its first text; nothing is recorded until then.
    m_id = para->GetId();
    m_caret = m_anchor = 0;
    m_format = Format();
    LoadFormat();
    EndRun();
    Repaint();
    return true;
}

void CParaEditSession::DragTo(CPoint pt)
{
    IPdfEngineParagraph* para = Paragraph();
    if (!m_dragging || !para)
        return;
    // The user's drag reads the paragraph's characters and fonts: its recordings give the page back.
    const RecordingsCalledOff off(m_doc ? m_doc->GetEngineDocument() : nullptr);
    const PdfPointF p = Page()->DeviceToPage(pt);
    int atLineEnd = 0;
    const int index = std::max(0, para->GetCharIndexAt(p.x, p.y, &atLineEnd));
    MoveCaretTo(index, true, atLineEnd != 0);
}

void CParaEditSession::PlaceCaretNear(CPoint pt)
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para)
        return;
    const PdfPointF p = Page()->DeviceToPage(pt);
    EndRun();
    int atLineEnd = 0;
    const int index = std::max(0, para->GetCharIndexAt(p.x, p.y, &atLineEnd));
    MoveCaretTo(index, false, atLineEnd != 0);
}

void CParaEditSession::Leave()
{
    m_dragging = false;
    EndRun();
    if (!m_id)
        return;
    IPdfEngineParagraph* para = Paragraph();
    // Changes are written as they are made; a paragraph still marked changed (a write that failed)
    // gets one more try so nothing typed is lost.
    if (para && para->IsModified() && para->GetCharCount() > 0 && para->Commit())
        RefreshChangedPage(Page());
    m_id = 0;
    m_caret = m_anchor = 0;
    Repaint();
    if (m_leaveNotice)
        m_leaveNotice();
}

void CParaEditSession::Forget(IDocServices* doc)
{
    if (doc != m_doc)
        return;
    // The page is dropped: a reading pending is not made; one underway gives up (keeping nothing).
    // A paragraph whose write failed gets its last try (Leave) on the page as it stands.
    DropReading();
    bool unwritten = false;
    for (int i = 0; m_analyser && i < m_analyser->GetParagraphCount(); ++i)
        unwritten |= m_analyser->GetParagraph(i)->IsModified() != 0;
    if (CBrxEdtPage* page = unwritten && !m_analyser->IsReadCurrent() ? Page() : nullptr) {
        const RecordingsCalledOff off(m_doc->GetEngineDocument());
        m_analyser->Analyse(page->GetEnginePage());
    }
    Leave();
    m_analyser.reset();
    m_doc = nullptr;
    m_handle = nullptr;
}

void CParaEditSession::Repaint()
{
    // Only the paragraph's frame, where the caret and the range are drawn too, and where it was.
    CBrxEdtPage* page = Page();
    IPDFViewSite* site = page ? GetViewSite(page) : nullptr;
    const CRect now = paraframe::PaintedArea(paraframe::ViewBounds(page, Paragraph()));
    CRect area;
    area.UnionRect(m_shownArea, now);
    m_shownArea = now;
    if (site && !area.IsRectEmpty())
        site->InvalidateRect(area.left, area.top, area.right, area.bottom);
}

void CParaEditSession::MoveCaretTo(int index, bool extend, bool atLineEnd)
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para)
        return;
    m_caret = std::clamp(index, 0, para->GetCharCount());
    m_atLineEnd = atLineEnd;
    if (!extend)
        m_anchor = m_caret;
    LoadFormat();
    Repaint();
}

template <class F> bool CParaEditSession::Change(int kind, const QString& name, F&& change)
{
    IPdfEngineParagraph* para = Paragraph();
    CBrxEdtPage* page = Page();
    if (!para || !page || !pageobj::MayModify(page))
        return false;
    // A change of the page (a key, a format command): its recordings are called off, not waited
    // for, until the page is written and its paragraphs laid out again.
    const RecordingsCalledOff off(page->GetEnginePage() ? page->GetEnginePage()->GetDocument() : nullptr);
    CUndoManager* history = m_doc->GetUndoManager();
    // The run goes on only while its entry is still the last one done (no undo, save or other
    // change came between).
    const int position = history->GetPosition();
    auto* last = position > 0 && position == history->GetCount()
                     ? dynamic_cast<CParaUndoItem*>(history->GetItem(position - 1))
                     : nullptr;
    const bool newRun = !m_run || m_runKind != kind || !last || last->Record() != m_run;
    EngineRef<IPdfEngineParaUndo> fresh(newRun ? PDSDK_CreateParaUndoItem(kind) : nullptr);
    IPdfEngineParaUndo* record = newRun ? fresh.get() : m_run;
    const int caret = m_caret, anchor = m_anchor;
    if (!change(para, record))
        return false;
    if (!para->Commit()) {
        if (para->GetRefusal() == kPdfParaRefusedNotKept) {
            // The engine left the page and the paragraph as they were, and the run's record as
            // it was before this change: the caret goes back to where the change was asked.
            m_caret = caret;
            m_anchor = anchor;
            Repaint();
            ExplainRefusal(kPdfParaRefusedNotKept, para->GetRefusalReason());
            return false;
        }
        // The page keeps what it had; the paragraph's model is read again from it.
        Resync();
        MessageBox(Owner(page), LoadLangString(IDS_EDIT_TEXT_NOT_WRITTEN), QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (newRun && record) {
        history->AddItem(new CParaUndoItem(m_doc, m_handle, fresh.release(), name, weak_from_this()));
        m_run = record;
        m_runKind = kind;
    }
    if (m_keepRange) {
        m_caret = std::clamp(m_caret, 0, para->GetCharCount());
        m_anchor = std::clamp(m_anchor, 0, para->GetCharCount());
    } else {
        m_caret = m_anchor = std::clamp(para->GetCaretIndex(), 0, para->GetCharCount());
    }
    m_atLineEnd = false;
    page->SetEditFlags(page->GetEditFlags() | 2);
    m_doc->SetModified(1);
    m_edition = page->GetEnginePage()->GetContentEdition();
    RefreshChangedPage(page);
    paraframe::LayOutParagraphs(m_analyser.get());
    ReadAfterWrite(page, m_keepRange);
    return true;
}

bool CParaEditSession::ChangeOnce(int kind, const QString& name,
                                  const std::function<bool(IPdfEngineParagraph*, IPdfEngineParaUndo*)>& change)
{
    EndRun();
    const bool done = Change(kind, name, change);
    EndRun();
    return done;
}

bool CParaEditSession::DeleteSelection(IPdfEngineParaUndo* record)
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para || m_caret == m_anchor)
        return false;
    const int from = std::min(m_caret, m_anchor);
    const bool done = para->DeleteRange(m_caret, m_anchor, record) > 0;
    m_caret = m_anchor = from;
    return done;
}

bool CParaEditSession::InsertPlain(const std::u32string& text, IPdfEngineParaUndo* record)
{
    IPdfEngineParagraph* para = Paragraph();
    bool changed = false;
    size_t start = 0;
    while (para && start <= text.size()) {
        size_t end = text.find(U'\n', start);
        const std::u32string piece =
            text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        if (!piece.empty()) {
            const Format& f = m_format;
            const int style = (f.bold ? kPdfStyleBold : 0) | (f.italic ? kPdfStyleItalic : 0);
            if (para->InsertText(m_caret, f.font.get(), f.size, f.argb, piece, style,
                                 f.underline ? kPdfDecorationUnderline : 0, f.script, record) <= 0) {
                ExplainRefusal(para->GetRefusal()); // stop before what cannot go in, and say why
                return changed;
            }
            changed = true;
            m_caret = para->GetCaretIndex();
        }
        if (end == std::u32string::npos)
            break;
        if (para->InsertLineBreak(m_caret, record) <= 0)
            return changed;
        changed = true;
        m_caret = para->GetCaretIndex();
        start = end + 1;
    }
    m_anchor = m_caret;
    return changed;
}

void CParaEditSession::ExplainRefusal(int refusal, const QString& reason)
{
    if (refusal == kPdfParaRefusedNotKept) {
        MessageBox(Owner(Page()), TranslateEngineReason(reason), QString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const UINT id = refusal == kPdfParaRefusedNoRoom           ? IDS_PARA_REFUSED_NO_ROOM
                    : refusal == kPdfParaRefusedNoFace         ? IDS_PARA_REFUSED_NO_FACE
                    : refusal == kPdfParaRefusedLeader         ? IDS_PARA_REFUSED_LEADER
                    : refusal == kPdfParaRefusedParagraphStart ? IDS_PARA_REFUSED_PARAGRAPH_START
                    : refusal == kPdfParaRefusedLineEndStays   ? IDS_PARA_REFUSED_LINE_END_STAYS
                                                               : 0;
    if (id)
        MessageBox(Owner(Page()), LoadLangString(id), QString(), MB_OK | MB_ICONINFORMATION);
}

int CParaEditSession::OnText(const std::u32string& typed)
{
    const std::u32string text = CleanText(typed);
    if (!Paragraph() || text.empty())
        return Paragraph() ? 1 : 0;
    Change(kPdfParaUndoInsert, QStringLiteral("Typing"), [&](IPdfEngineParagraph*, IPdfEngineParaUndo* record) {
        const bool deleted = DeleteSelection(record);
        return InsertPlain(text, record) || deleted;
    });
    return 1;
}

int CParaEditSession::OnKey(UINT key, UINT flags)
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para)
        return 0;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool ctrl = (flags & MK_CONTROL) != 0;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        EndRun();
        const int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -2 : 2;
        // A plain left or right arrow over a range goes to its start or end.
        if (!shift && m_caret != m_anchor && (step == -1 || step == 1)) {
            MoveCaretTo(step < 0 ? std::min(m_caret, m_anchor) : std::max(m_caret, m_anchor), false);
            return 1;
        }
        MoveCaretTo(para->MoveCaret(m_caret, step, m_atLineEnd), shift);
        return 1;
    }
    case VK_HOME:
        EndRun();
        MoveCaretTo(ctrl ? 0 : para->GetLineStart(m_caret, m_atLineEnd), shift);
        return 1;
    case VK_END:
        EndRun();
        // End stays on the caret's line: where it ends with no gap to the next, at its end.
        MoveCaretTo(ctrl ? para->GetCharCount() : para->GetLineEnd(m_caret, m_atLineEnd), shift, !ctrl);
        return 1;
    case VK_BACK:
    case VK_DELETE: {
        // Delete takes only the character after the caret, never the whole paragraph. A key the
        // engine refuses (a join that would need room the page does not have) says why.
        int refusal = kPdfParaRefusedNone;
        Change(kPdfParaUndoDelete, QStringLiteral("Delete"), [&](IPdfEngineParagraph* p, IPdfEngineParaUndo* record) {
            bool done = false, asked = true;
            if (m_caret != m_anchor)
                done = DeleteSelection(record);
            else if (key == VK_BACK)
                done = p->DeleteBackward(m_caret, record) > 0;
            else if (m_caret < p->GetCharCount())
                done = p->DeleteRange(m_caret, m_caret + 1, record) > 0;
            else
                asked = false; // Delete at the paragraph's end: nothing after the caret
            if (!done && asked)
                refusal = p->GetRefusal();
            return done;
        });
        ExplainRefusal(refusal);
        return 1;
    }
    case VK_RETURN:
        Change(kPdfParaUndoInsert, QStringLiteral("Typing"), [&](IPdfEngineParagraph*, IPdfEngineParaUndo* record) {
            const bool deleted = DeleteSelection(record);
            return InsertPlain(U"\n", record) || deleted;
        });
        return 1;
    case VK_SPACE:
        // Taken here: the view would scroll with it before it reaches the typed text.
        return ctrl ? 0 : OnText(U" ");
    case VK_ESCAPE:
        Leave();
        return 1;
    default:
        return 0;
    }
}

int CParaEditSession::SelectAll()
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para)
        return 0;
    EndRun();
    m_anchor = 0;
    m_caret = para->GetCharCount();
    LoadFormat();
    Repaint();
    return 1;
}

int CParaEditSession::Copy() const
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para || m_caret == m_anchor || !CheckDocPermission(m_doc, DocPermission::Copy, Owner(Page())))
        return 0;
    return CopyTextToClipboard(para->GetText(m_caret, m_anchor)) ? 1 : 0;
}

int CParaEditSession::Cut()
{
    if (!Copy())
        return 0;
    EndRun();
    Change(kPdfParaUndoDelete, QStringLiteral("Cut"),
           [&](IPdfEngineParagraph*, IPdfEngineParaUndo* record) { return DeleteSelection(record); });
    EndRun();
    return 1;
}

int CParaEditSession::Paste()
{
    if (!Paragraph())
        return 0;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    const std::u32string clean = CleanText(text.toStdU32String());
    if (clean.empty())
        return 1;
    EndRun();
    Change(kPdfParaUndoInsert, QStringLiteral("Paste Text"), [&](IPdfEngineParagraph*, IPdfEngineParaUndo* record) {
        const bool deleted = DeleteSelection(record);
        return InsertPlain(clean, record) || deleted;
    });
    EndRun();
    return 1;
}

void CParaEditSession::Draw(CBrxEdtPage* page, QPainter* painter) const
{
    if (IsReading(page))
        return; // drawn when the page has been read
    // Read again after a write: drawn as written while the worker leaves the document free, and
    // drawn again once the page is read.
    const bool afterWrite = ReadingAfterWrite();
    const DocumentHeldIfFree held(afterWrite && m_doc ? m_doc->GetEngineDocument() : nullptr);
    if (afterWrite && !held)
        return;
    IPdfEngineParagraph* para =
        afterWrite ? (m_id && Page() ? m_analyser->GetParagraphById(m_id) : nullptr) : Paragraph();
    if (!para || !painter || page != Page())
        return;
    painter->save();
    if (para->IsFrameless()) {
        // A turned paragraph has no frame with handles: its outline shows where it is.
        PdfPointF box[4];
        para->GetBounds(box);
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(ToView(page, box));
    }
    if (m_caret != m_anchor) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x33, 0x80, 0xE0, 90));
        const int pieces = para->GetRangeQuadCount(m_caret, m_anchor);
        for (int i = 0; i < pieces; ++i) {
            PdfPointF quad[4];
            if (para->GetRangeQuad(m_caret, m_anchor, i, quad))
                painter->drawPolygon(ToView(page, quad));
        }
    }
    PdfPointF top, bottom;
    if (para->GetCaretLine(m_caret, &top, &bottom, m_atLineEnd)) {
        const CPoint a = page->PageToDevice(top), b = page->PageToDevice(bottom);
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    }
    painter->restore();
}

IPdfEngineStructAnalyser* CParaEditSession::AnalyserOn(CBrxEdtPage* page)
{
    if (!page || !page->GetEnginePage() || !page->GetDocServices())
        return nullptr;
    return Analyse(page) ? m_analyser.get() : nullptr;
}

bool CParaEditSession::MoveParagraph(CBrxEdtPage* page, unsigned id, float dx, float dy)
{
    IPdfEngineStructAnalyser* analyser = AnalyserOn(page);
    IPdfEngineParagraph* para = analyser ? analyser->GetParagraphById(id) : nullptr;
    if (!para || !para->GetEditability() || !pageobj::MayModify(page))
        return false;
    EndRun();
    EngineRef<IPdfEngineParaUndo> record(PDSDK_CreateParaUndoItem(kPdfParaUndoMove));
    if (!para->Translate(dx, dy, record.get()))
        return false;
    if (record)
        m_doc->GetUndoManager()->AddItem(
            new CParaUndoItem(m_doc, m_handle, record.release(), QStringLiteral("Move Text"), weak_from_this()));
    page->SetEditFlags(page->GetEditFlags() | 2);
    m_doc->SetModified(1);
    m_edition = page->GetEnginePage()->GetContentEdition();
    RefreshChangedPage(page);
    paraframe::LayOutParagraphs(m_analyser.get());
    ReadAfterWrite(page, true);
    return true;
}

int CParaEditSession::MoveParagraphs(CBrxEdtPage* page, const std::vector<unsigned>& ids, float dx, float dy)
{
    IPdfEngineStructAnalyser* analyser = ids.empty() ? nullptr : AnalyserOn(page);
    if (!analyser)
        return 0;
    EndRun();
    return analyser->TranslateParagraphs(ids.data(), int(ids.size()), dx, dy);
}

int CParaEditSession::RemoveParagraphs(CBrxEdtPage* page, const std::vector<unsigned>& ids)
{
    IPdfEngineStructAnalyser* analyser = ids.empty() ? nullptr : AnalyserOn(page);
    if (!analyser)
        return 0;
    if (std::find(ids.begin(), ids.end(), m_id) != ids.end())
        Leave();
    EndRun();
    return analyser->RemoveParagraphs(ids.data(), int(ids.size()));
}

bool CParaEditSession::ResizeParagraph(const CRect& frame)
{
    IPdfEngineParagraph* para = Paragraph();
    CBrxEdtPage* page = Page();
    if (!para || !page || para->IsFrameless() || frame.IsRectEmpty())
        return false;
    PdfPointF q[4];
    para->GetBounds(q);
    CPoint v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = page->PageToDevice(q[i]);
    const CRect old = paraframe::FrameRect(page, para);
    // Each corner of the box goes to the corner of the new frame on its side; the box may be shown
    // turned by the view.
    auto cornerOf = [&](const CRect& r, CPoint c) {
        return CPoint(std::abs(c.x - old.left) <= std::abs(c.x - old.right) ? r.left : r.right,
                      std::abs(c.y - old.top) <= std::abs(c.y - old.bottom) ? r.top : r.bottom);
    };
    auto growth = [&](CPoint a, CPoint b) {
        auto length = [&](CPoint m, CPoint n) {
            const PdfPointF p = page->DeviceToPage(m), r = page->DeviceToPage(n);
            return std::hypot(r.x - p.x, r.y - p.y);
        };
        return length(cornerOf(frame, a), cornerOf(frame, b)) - length(cornerOf(old, a), cornerOf(old, b));
    };
    // Sizes change by what the drag added, so an edge not dragged keeps its exact length.
    const float width = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y) + growth(v[0], v[1]);
    const float height = std::hypot(q[3].x - q[0].x, q[3].y - q[0].y) + growth(v[0], v[3]);
    // The box grows from its upper left corner (of its own text): that corner follows the drag.
    const CPoint was = cornerOf(old, v[3]), corner = cornerOf(frame, v[3]);
    const PdfPointF from = page->DeviceToPage(was), to = page->DeviceToPage(corner);
    const float dx = corner == was ? 0.0f : to.x - from.x, dy = corner == was ? 0.0f : to.y - from.y;
    if (!(width > 0) || !(height > 0))
        return false;
    m_keepRange = true;
    const bool done = ChangeOnce(kPdfParaUndoResize, QStringLiteral("Resize Text"),
                                 [&](IPdfEngineParagraph* p, IPdfEngineParaUndo* record) {
                                     int changed = p->SetBoxSize(width, height, record);
                                     if (dx != 0 || dy != 0)
                                         changed += p->Translate(dx, dy, record);
                                     return changed > 0;
                                 });
    m_keepRange = false;
    return done;
}

bool CParaEditSession::SelectWordAt(CPoint pt)
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para)
        return false;
    const PdfPointF p = Page()->DeviceToPage(pt);
    const int index = para->GetCharIndexAt(p.x, p.y);
    int start = 0, end = 0;
    if (index < 0 || !para->GetRangeOfChar(std::min(index, para->GetCharCount() - 1), &start, &end) || start >= end)
        return false;
    EndRun();
    m_dragging = false;
    m_anchor = start;
    MoveCaretTo(end, true);
    return true;
}
