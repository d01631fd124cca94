#include "engine/mupdf/search/MuSearch.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOpenPassword.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPicturesAside.h"
#include "engine/mupdf/MuRecordingRun.h"
#include "engine/mupdf/search/MuSearchContext.h"
#include "engine/mupdf/search/MuSearchPage.h"
#include "engine/mupdf/search/MuTextIndex.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int kMaxThreads = 8;
// Every glyph's advance is looked up under the font library's lock, which all contexts share;
// past three threads they mostly wait for it (measured: 1,000 text pages in 330 ms on one
// thread, 170 ms on two or three, 200 ms on seven).
constexpr int kDefaultMaxThreads = 7;
// Opening the file again costs a thread about as much as reading a few pages.
constexpr int kPagesPerThread = 4;

int DefaultThreads()
{
    // The cores this process may run on (its affinity), not all the machine has.
    const int cores = QThread::idealThreadCount();
    // One core stays with the window.
    return std::clamp(cores - 1, 1, kMaxThreads);
}

MuSearch::FileIdentity IdentityOf(fz_context* ctx, pdf_document* doc)
{
    MuSearch::FileIdentity id;
    id.size = doc->file_size;
    id.startxref = doc->startxref;
    mu::TryCall(ctx, [&] { id.pages = pdf_count_pages(ctx, doc); });
    return id;
}

// A handle of the file in the thread's own context.
class OwnHandle {
public:
    OwnHandle(fz_context* ctx, const QString& path, const QByteArray& password) : m_ctx(ctx), m_doc(ctx)
    {
        if (!ctx)
            return;
        const QByteArray file = QFile::encodeName(path);
        const bool opened = mu::TryCall(ctx, [&] {
            m_doc.reset(pdf_open_document(ctx, file.constData()));
            if (pdf_needs_password(ctx, m_doc) && !mu::AuthenticatePassword(ctx, m_doc, password.constData()))
                fz_throw(ctx, FZ_ERROR_GENERIC, "password");
        });
        if (!opened)
            m_doc.reset();
    }
    ~OwnHandle()
    {
        // The map lent to the document goes back before the document goes.
        if (m_lent)
            mu::TryCall(m_ctx, [&] { pdf_drop_page_tree(m_ctx, m_doc); }); // by hand: no holder for a page map
    }
    OwnHandle(const OwnHandle&) = delete;
    OwnHandle& operator=(const OwnHandle&) = delete;
    pdf_document* Get() const { return m_doc; }

    // Lends the handle the open document's page-number map (`objects`: the object number of every
    // page's dictionary, in page order). Without it the library finds each page by walking the
    // page tree from its top, which on a flat tree reads every kid before the page: a whole-file
    // find grows with the square of the pages. The library takes a page straight from the map it
    // keeps between pdf_load_page_tree and pdf_drop_page_tree; this is that map, made from the
    // walk the open document already made instead of another walk of this handle's own.
    void LendPageMap(const std::vector<int>& objects)
    {
        pdf_document* doc = m_doc;
        if (!doc || objects.empty() || doc->page_map_nesting != 0 || doc->fwd_page_map || doc->rev_page_map)
            return;
        int* map = nullptr;
        if (!mu::TryCall(m_ctx, [&] { map = static_cast<int*>(fz_malloc(m_ctx, objects.size() * sizeof(int))); }))
            return;
        std::copy(objects.begin(), objects.end(), map);
        // No reverse map: the library then finds a page's number by its slow path, as before.
        doc->fwd_page_map = map;
        doc->map_page_count = int(objects.size());
        doc->page_map_nesting = 1;
        m_lent = true;
    }

private:
    fz_context* m_ctx;
    mu::Owned<pdf_document> m_doc;
    bool m_lent = false; // dropped (with the page map) before the document
};

} // namespace

bool MuMayDecodeJpx(fz_context* ctx, pdf_document* doc, const std::atomic<bool>& cancelled)
{
    // Reading a huge file's every object costs more time and memory than the shared lock does.
    constexpr int kMaxObjects = 200000;
    int count = 0;
    if (!mu::TryCall(ctx, [&] { count = pdf_xref_len(ctx, doc); }) || count > kMaxObjects)
        return true;
    for (int num = 1; num < count; ++num) {
        if (cancelled)
            return true;
        int jpx = 0;
        const bool read = mu::TryCall(ctx, [&] {
            pdf_xref_entry* entry = pdf_cache_object(ctx, doc, num);
            if (entry && (entry->stm_ofs || entry->stm_buf))
                jpx = pdf_is_jpx_image(ctx, entry->obj);
        });
        if (!read || jpx || doc->repair_attempted)
            return true;
    }
    return false;
}

namespace {

// Counts one page of a document that this thread may use with `ctx`.
int CountPage(fz_context* ctx, pdf_document* doc, int index, const QString& text, int flags, fz_cookie& cookie,
              MuTextIndex& scratch)
{
    mu::Owned<pdf_page> page(ctx);
    if (!mu::TryCall(ctx, [&] { page.reset(pdf_load_page(ctx, doc, index)); }) || !page)
        return -1;
    return MuCountPageMatches(ctx, &page->super, text, flags, &cookie, scratch);
}

} // namespace

MuSearch::MuSearch(MuDocument& doc, const PdfSearchRequest& request, PdfSearchPageReport onPage)
    : m_doc(doc), m_text(request.text), m_flags(request.flags), m_pages(request.pages), m_onPage(std::move(onPage))
{
    Start(request);
}

MuSearch::MuSearch(MuDocument& doc, const PdfSearchRequest& request, bool comments, PdfSearchHitsReport onHits)
    : m_doc(doc), m_text(request.text), m_flags(request.flags), m_pages(request.pages), m_onHits(std::move(onHits)),
      m_comments(comments)
{
    Start(request);
}

void MuSearch::Start(const PdfSearchRequest& request)
{
    {
        // Started by the user on the window's thread: the views' recordings give the document back
        // for the moment it takes to learn which file the threads may read.
        const RecordingsHeldOff off(&m_doc.Mutex());
        DocLock lock(m_doc.Mutex());
        pdf_document* pdf = m_doc.Pdf();
        fz_context* ctx = mu::Ctx();
        m_path = m_doc.GetPath();
        if (pdf && !m_path.isEmpty() && !request.openDocumentOnly && !m_doc.Writing() &&
            !pdf_has_unsaved_changes(ctx, pdf) && !pdf->repair_attempted && !m_doc.PlacedAtOpen()) {
            // A repaired file would be repaired again by every thread, and one whose objects the
            // open placed read otherwise: read it once, in memory.
            m_identity = IdentityOf(ctx, pdf);
            m_password = m_doc.OpenPassword();
            m_useFile = m_identity.pages >= 0;
            TakePageObjects();
        }
    }
    int threads = request.threads > 0 ? std::min(request.threads, kMaxThreads) : DefaultThreads();
    // The open document serves one reader at a time.
    if (!m_useFile)
        threads = 1;
    threads = std::clamp(int(m_pages.size() + kPagesPerThread - 1) / kPagesPerThread, 1, threads);
    m_cookies.resize(size_t(threads), fz_cookie{});
    m_threads.reserve(size_t(threads));
    for (size_t i = 0; i < size_t(threads); ++i) {
        try {
            m_threads.emplace_back([this, i] { Run(i); });
        } catch (const std::system_error&) {
            break; // fewer threads share the pages
        }
    }
    if (m_threads.empty())
        throw std::runtime_error("no search thread could be started");
}

MuSearch::~MuSearch() { m_password.clear(); }

void MuSearch::TakePageObjects()
{
    // The whole map, whichever pages are asked for: a page the lent map did not name would be
    // looked up in it all the same.
    std::vector<int> indices(size_t(std::max(m_identity.pages, 0)));
    std::iota(indices.begin(), indices.end(), 0);
    std::vector<int> objects = m_doc.PageObjectNumbers(indices);
    // A page the tree does not hold where the open took it to (mended just now, so the file's own
    // tree differs from the document's): the file's handles find their pages themselves.
    if (objects.empty() || std::find(objects.begin(), objects.end(), 0) != objects.end() ||
        pdf_has_unsaved_changes(mu::Ctx(), m_doc.Pdf()))
        return;
    m_pageObjects = std::move(objects);
}

void MuSearch::Release()
{
    {
        std::lock_guard lock(m_reportMutex);
        m_cancelled = true;
    }
    m_stop = 1;
    // The library polls the cookie; a page being read stops at its next operator.
    for (fz_cookie& cookie : m_cookies)
        std::atomic_ref<int>(cookie.abort).store(1);
    for (std::thread& t : m_threads)
        t.join();
    delete this;
}

void MuSearch::Run(size_t worker)
{
    fz_cookie& cookie = m_cookies[worker];
    if (m_useFile) {
        MuSearchContext context;
        OwnHandle own(context.Get(), m_path, m_password);
        if (own.Get() && IdentityOf(context.Get(), own.Get()) == m_identity) {
            own.LendPageMap(m_pageObjects);
            ReadOwnHandle(context, own.Get(), cookie);
            return;
        }
    }
    ReadOpenDocument();
}

void MuSearch::ReadOwnHandle(MuSearchContext& context, pdf_document* doc, fz_cookie& cookie)
{
    fz_context* ctx = context.Get();
    if (!m_jpxCheckTaken.exchange(true))
        m_jpxFree = MuMayDecodeJpx(ctx, doc, m_cancelled) ? -1 : 1;
    MuTextIndex scratch;
    bool ownFontLock = false;
    int page = -1;
    while (Claim(&page)) {
        // Switched between pages only, when the context holds no lock.
        if (!ownFontLock && m_jpxFree == 1)
            context.SetOwnFontLock(ownFontLock = true);
        Report(page, ReadPage(ctx, doc, page, cookie, scratch));
    }
}

MuSearch::PageResult MuSearch::ReadPage(fz_context* ctx, pdf_document* doc, int index, fz_cookie& cookie,
                                        MuTextIndex& scratch) const
{
    PageResult result;
    if (!m_onHits) {
        result.matches = CountPage(ctx, doc, index, m_text, m_flags, cookie, scratch);
        return result;
    }
    PdfSearchPageHits& hits = result.hits;
    hits.page = index;
    mu::Owned<pdf_page> page(ctx);
    hits.readable = mu::TryCall(ctx, [&] { page.reset(pdf_load_page(ctx, doc, index)); }) && page &&
                    MuFindPageHits(ctx, doc, page, m_text, m_flags, m_comments, &cookie, &hits, scratch);
    page.reset();
    if (!hits.readable) {
        hits.hits.clear();
        hits.comments.clear();
    }
    return result;
}

void MuSearch::Report(int page, PageResult&& result)
{
    if (m_onHits)
        Report(std::move(result.hits));
    else
        Report(page, result.matches);
}

void MuSearch::ReportUnreadable(int page)
{
    if (!m_onHits) {
        Report(page, -1);
        return;
    }
    PdfSearchPageHits hits;
    hits.page = page;
    hits.readable = false;
    Report(std::move(hits));
}

void MuSearch::ReadOpenDocument()
{
    MuTextIndex scratch;
    int page = -1;
    while (Claim(&page)) {
        // Read as a recording is: a change calls the read off and takes the document at once, and
        // the page is read again after it, from the document as the change left it.
        PageResult result;
        bool gone = false;
        bool writing = false;
        bool read = false;
        // Its JPEG 2000 pictures decoded first, with the document free (the text device is
        // handed no picture, but the interpreter decodes each one it meets).
        const mu::PicturesAside pictures(m_doc.Mutex(), &m_stop, [&](fz_context* ctx) -> pdf_obj* {
            pdf_document* pdf = m_doc.Pdf();
            if (!pdf || m_doc.Writing() || page >= m_doc.GetPageCount())
                return nullptr;
            return pdf_lookup_page_obj(ctx, pdf, page);
        });
        do {
            writing = false;
            read = mu::RunAsRecording(m_doc.Mutex(), &m_stop, [&](fz_context* ctx, fz_cookie* cookie) {
                // Pages are not read while the writer runs (a save pumps events).
                if (m_doc.Writing()) {
                    writing = true;
                    return false;
                }
                pdf_document* pdf = m_doc.Pdf();
                // The window may have changed the pages since the request was made.
                gone = !pdf || page >= m_doc.GetPageCount();
                if (!gone)
                    result = ReadPage(ctx, pdf, page, *cookie, scratch);
                return true;
            });
            if (writing)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (writing && !m_cancelled);
        if (m_cancelled)
            return;
        // Reported without the document's lock.
        if (gone || !read)
            ReportUnreadable(page);
        else
            Report(page, std::move(result));
    }
}

bool MuSearch::Claim(int* page)
{
    if (m_cancelled)
        return false;
    const size_t slot = m_next.fetch_add(1);
    if (slot >= m_pages.size())
        return false;
    *page = m_pages[slot];
    return true;
}

void MuSearch::Report(int page, int matches)
{
    std::lock_guard lock(m_reportMutex);
    if (!m_cancelled && m_onPage)
        m_onPage(page, matches);
}

void MuSearch::Report(PdfSearchPageHits&& hits)
{
    std::lock_guard lock(m_reportMutex);
    if (!m_cancelled && m_onHits)
        m_onHits(std::move(hits));
}

IPdfEngineSearch* PDSDK_StartSearch(IPdfEngineDocument* doc, const PdfSearchRequest& request,
                                    PdfSearchPageReport onPage)
{
    auto* mu = dynamic_cast<MuDocument*>(doc);
    if (!mu || !mu->IsLoaded() || request.pages.empty())
        return nullptr;
    try {
        return new MuSearch(*mu, request, std::move(onPage));
    } catch (const std::exception&) {
        return nullptr; // no thread could be started
    }
}

IPdfEngineSearch* PDSDK_StartHitSearch(IPdfEngineDocument* doc, const PdfSearchRequest& request, bool includeComments,
                                       PdfSearchHitsReport onPage)
{
    auto* mu = dynamic_cast<MuDocument*>(doc);
    if (!mu || !mu->IsLoaded() || request.pages.empty() || !onPage)
        return nullptr;
    try {
        return new MuSearch(*mu, request, includeComments, std::move(onPage));
    } catch (const std::exception&) {
        return nullptr; // no thread could be started
    }
}
