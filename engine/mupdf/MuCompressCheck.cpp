#include "engine/mupdf/MuCompressCheck.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOpenPassword.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPageInputs.h"
#include "engine/mupdf/MuStore.h"
#include <QFile>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Low enough to be quick, high enough that a lost image or text block shows. Lossy image levels
// change pixels a little, lost content changes them a lot. A font that is lost (and replaced by
// the engine's fallback) shows in the text's font names, which are compared as well.
constexpr float kCheckDpi = 24.f;
constexpr int kLoudDifference = 48;     // of 255: a pixel that visibly differs
constexpr double kMaxLoudShare = 0.004; // of the page's pixels
constexpr double kMaxMeanDifference = 16;

class OpenDoc {
public:
    OpenDoc() = default;
    OpenDoc(const OpenDoc&) = delete;
    OpenDoc& operator=(const OpenDoc&) = delete;
    ~OpenDoc()
    {
        const mu::StoreScope scope(m_store);
        if (m_doc)
            mu::DropPdfDocument(mu::Ctx(), m_doc); // by hand: dropped by whichever thread ends it
    }
    // False when the file cannot be opened or the password does not open it.
    bool Open(const QString& path, const QByteArray& password)
    {
        const mu::StoreScope scope(m_store);
        fz_context* ctx = mu::Ctx();
        const QByteArray file = QFile::encodeName(path);
        pdf_document* doc = nullptr;
        int readable = 0;
        mu::TryCall(ctx, [&] {
            doc = pdf_open_document(ctx, file.constData());
            readable = !pdf_needs_password(ctx, doc) || mu::AuthenticatePassword(ctx, doc, password.constData());
        });
        m_doc = doc;
        return doc && readable;
    }
    pdf_document* Get() const { return m_doc; }
    // The original and its copy share object numbers and most content: each keeps its fonts and
    // pictures apart, or the copy would be drawn with the original's.
    const std::shared_ptr<mu::Store>& Store() const { return m_store; }

private:
    pdf_document* m_doc = nullptr;
    std::shared_ptr<mu::Store> m_store = std::make_shared<mu::Store>();
};

// What the page shows: its text with blank runs as one blank, the font of each run of text, and
// its grey pixels.
struct PageLook {
    bool loaded = false;
    QString text;
    QStringList fonts;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

void ReadText(fz_context* ctx, fz_stext_page* page, PageLook& look)
{
    QString text;
    fz_font* current = nullptr;
    for (fz_stext_block* block = page->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch->c), 1);
                if (ch->font != current && !QChar::isSpace(char32_t(ch->c))) {
                    current = ch->font;
                    look.fonts << QString::fromUtf8(fz_font_name(ctx, current));
                }
            }
            text += QLatin1Char('\n');
        }
    }
    look.text = text.simplified();
}

// A page as the library records it: drawn and read from the record, on any thread.
class PageRecord {
public:
    PageRecord() = default;
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;
    ~PageRecord() { fz_drop_display_list(mu::Ctx(), m_list); } // by hand: dropped by whichever thread ends it
    // False when the page cannot be loaded or recorded. On the document's own thread.
    bool Record(pdf_document* doc, int index)
    {
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_page> page(ctx);
        mu::Owned<fz_display_list> list(ctx);
        mu::TryCall(ctx, [&] {
            page.reset(fz_load_page(ctx, &doc->super, index));
            list.reset(fz_new_display_list_from_page(ctx, page));
        });
        m_list = list.release();
        return m_list != nullptr;
    }
    fz_display_list* List() const { return m_list; }

private:
    fz_display_list* m_list = nullptr;
};

PageLook LookAt(const PageRecord& record)
{
    fz_context* ctx = mu::Ctx();
    fz_display_list* list = record.List();
    mu::Owned<fz_stext_page> text(ctx);
    mu::Owned<fz_pixmap> pix(ctx);
    const fz_matrix scale = fz_scale(kCheckDpi / 72.f, kCheckDpi / 72.f);
    const bool ok = list && mu::TryCall(ctx, [&] {
                        text.reset(fz_new_stext_page_from_display_list(ctx, list, nullptr));
                        pix.reset(fz_new_pixmap_from_display_list(ctx, list, scale, fz_device_gray(ctx), 0));
                    });
    PageLook look;
    if (ok && pix && pix->n == 1) {
        look.loaded = true;
        ReadText(ctx, text, look);
        look.width = pix->w;
        look.height = pix->h;
        look.pixels.resize(size_t(pix->w) * size_t(pix->h));
        for (int y = 0; y < pix->h; ++y)
            std::memcpy(look.pixels.data() + size_t(y) * size_t(pix->w), pix->samples + size_t(y) * pix->stride,
                        size_t(pix->w));
    }
    return look;
}

bool DrawnAlike(const PageLook& a, const PageLook& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    long long sum = 0, loud = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        sum += d;
        loud += d > kLoudDifference;
    }
    const double n = double(std::max<size_t>(a.pixels.size(), 1));
    return sum / n <= kMaxMeanDifference && loud <= std::max(2.0, n * kMaxLoudShare);
}

// One page of both files, each half recorded on its file's loading thread.
struct PagePair {
    int index = 0;
    PageRecord source, copy;
    int halves = 0; // recorded so far
};

// Empty when the page matches; else why not, for the user.
QString ComparePage(const PagePair& pair)
{
    const int index = pair.index;
    const PageLook a = LookAt(pair.source);
    if (!a.loaded)
        return {}; // a page the engine cannot draw in the source has nothing to compare with
    const PageLook b = LookAt(pair.copy);
    if (!b.loaded)
        return QStringLiteral("page %1 of the copy cannot be read").arg(index + 1);
    if (a.text != b.text)
        return QStringLiteral("the text of page %1 differs").arg(index + 1);
    if (a.fonts != b.fonts)
        return QStringLiteral("the fonts of page %1 differ").arg(index + 1);
    if (!DrawnAlike(a, b))
        return QStringLiteral("page %1 does not draw as the original").arg(index + 1);
    return {};
}

bool SameBytes(const unsigned char* a, const unsigned char* b, size_t n)
{
    return (!a && !b) || (a && b && std::memcmp(a, b, n) == 0);
}

// Same method, revision, key and stored password checks: the same passwords open the copy, with
// the same permissions.
bool SameSecurity(fz_context* ctx, pdf_document* a, pdf_document* b)
{
    pdf_crypt* x = a->crypt;
    pdf_crypt* y = b->crypt;
    if (!x || !y)
        return !x && !y;
    bool same = false;
    mu::TryCall(ctx, [&] {
        const int length = pdf_crypt_length(ctx, x);
        same = pdf_crypt_version(ctx, x) == pdf_crypt_version(ctx, y) &&
               pdf_crypt_revision(ctx, x) == pdf_crypt_revision(ctx, y) &&
               std::strcmp(pdf_crypt_method(ctx, x), pdf_crypt_method(ctx, y)) == 0 &&
               length == pdf_crypt_length(ctx, y) && pdf_crypt_permissions(ctx, x) == pdf_crypt_permissions(ctx, y) &&
               pdf_crypt_encrypt_metadata(ctx, x) == pdf_crypt_encrypt_metadata(ctx, y) &&
               SameBytes(pdf_crypt_owner_password(ctx, x), pdf_crypt_owner_password(ctx, y), 48) &&
               SameBytes(pdf_crypt_user_password(ctx, x), pdf_crypt_user_password(ctx, y), 48) &&
               SameBytes(pdf_crypt_owner_encryption(ctx, x), pdf_crypt_owner_encryption(ctx, y), 32) &&
               SameBytes(pdf_crypt_user_encryption(ctx, x), pdf_crypt_user_encryption(ctx, y), 32) &&
               SameBytes(pdf_crypt_key(ctx, x), pdf_crypt_key(ctx, y), size_t(std::clamp(length / 8, 0, 32)));
    });
    return same;
}

int PageCount(fz_context* ctx, pdf_document* doc)
{
    int n = -1;
    mu::TryCall(ctx, [&] { n = pdf_count_pages(ctx, doc); });
    return n;
}

// Pages drawn and read by several threads. One thread per file opens it once and records its
// pages; the others draw and read the records. Drawing is most of the work and most of it is glyphs:
// with one opened copy of each file every thread draws with the same fonts, so the library's
// glyph cache holds one set of them instead of one per thread (with a set per thread it
// evicted and re-rendered glyphs all the time).
class PageChecks {
public:
    // `toDraw` of the `pages` pages; the others are already known alike.
    PageChecks(const QString& source, const QString& copy, const QByteArray& password, int pages,
               std::vector<int> toDraw)
        : m_source(source), m_copy(copy), m_password(password), m_pages(pages), m_toDraw(std::move(toDraw)),
          m_slots(m_toDraw.size()), m_done(pages - int(m_toDraw.size()))
    {
    }

    // Runs the checks; `step` is called on this thread while they go on.
    CompressCheckResult Run(const std::function<bool(int, int)>& step)
    {
        const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
        std::vector<std::thread> workers;
        workers.emplace_back([this] { Load(false); });
        workers.emplace_back([this] { Load(true); });
        for (int t = 0; t < std::min(threads, std::max(1, int(m_toDraw.size()) / 4)); ++t)
            workers.emplace_back([this] { Work(); });
        CompressCheckResult result;
        {
            std::unique_lock lock(m_mutex);
            while (m_finishedWorkers < int(workers.size()) && !m_failed) {
                const int done = m_done;
                lock.unlock();
                const bool stop = step && step(done, m_pages);
                lock.lock();
                if (stop) {
                    result.cancelled = true;
                    break;
                }
                m_changed.wait_for(lock, std::chrono::milliseconds(50));
            }
            m_stop = true;
            m_changed.notify_all();
        }
        for (std::thread& w : workers)
            w.join();
        // The records go before the documents they were made from.
        m_queue.clear();
        m_slots.clear();
        if (result.cancelled)
            return result;
        result.why = m_why;
        result.passed = m_why.isEmpty() && m_done == m_pages;
        if (!result.passed && result.why.isEmpty())
            result.why = QStringLiteral("the copy cannot be read");
        return result;
    }

private:
    static constexpr size_t kQueued = 16; // pages recorded ahead of the drawing

    // Records one file's pages; a pair is queued for drawing once both of its halves are there.
    // A source page that cannot be recorded is not compared (see ComparePage).
    void Load(bool copySide)
    {
        OpenDoc& doc = copySide ? m_copyDoc : m_sourceDoc;
        const bool opened = doc.Open(copySide ? m_copy : m_source, m_password);
        const mu::StoreScope scope(doc.Store());
        for (size_t i = 0; opened && i < m_toDraw.size(); ++i) {
            PagePair* pair = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || i < m_taken + kQueued; });
                if (m_stop)
                    break;
                if (!m_slots[i]) {
                    m_slots[i] = std::make_unique<PagePair>();
                    m_slots[i]->index = m_toDraw[i];
                }
                pair = m_slots[i].get();
            }
            // The other loader leaves this half alone, and no worker sees the pair before both
            // halves are in.
            (copySide ? pair->copy : pair->source).Record(doc.Get(), pair->index);
            std::lock_guard lock(m_mutex);
            if (++pair->halves == 2) {
                m_queue.push_back(std::move(m_slots[i]));
                m_changed.notify_all();
            }
        }
        std::lock_guard lock(m_mutex);
        if (!opened)
            Fail(QStringLiteral("the copy cannot be read"));
        m_loaded = ++m_loadersDone == 2;
        ++m_finishedWorkers;
        m_changed.notify_all();
    }

    void Work()
    {
        for (;;) {
            std::unique_ptr<PagePair> pair;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || m_loaded || !m_queue.empty(); });
                if (m_stop || m_queue.empty())
                    break;
                pair = std::move(m_queue.front());
                m_queue.pop_front();
                ++m_taken;
                m_changed.notify_all();
            }
            const QString why = ComparePage(*pair);
            pair.reset();
            std::lock_guard lock(m_mutex);
            if (!why.isEmpty())
                Fail(why);
            ++m_done;
            m_changed.notify_all();
        }
        std::lock_guard lock(m_mutex);
        ++m_finishedWorkers;
        m_changed.notify_all();
    }
    // Keeps the first page that failed. Called with the mutex held.
    void Fail(const QString& why)
    {
        if (m_why.isEmpty())
            m_why = why;
        m_failed = true;
        m_stop = true;
        m_changed.notify_all();
    }

    const QString m_source, m_copy;
    const QByteArray m_password;
    const int m_pages;
    const std::vector<int> m_toDraw;
    OpenDoc m_sourceDoc, m_copyDoc;                 // declared before the records: dropped after them
    std::vector<std::unique_ptr<PagePair>> m_slots; // being recorded, by place in m_toDraw
    std::deque<std::unique_ptr<PagePair>> m_queue;  // recorded, waiting to be drawn
    size_t m_taken = 0;                             // pairs workers took from the queue
    int m_loadersDone = 0;
    bool m_stop = false;
    bool m_loaded = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_finishedWorkers = 0;
    int m_done;
    bool m_failed = false;
    QString m_why;
};

} // namespace

CompressCheckResult CheckCompressedCopy(const QString& source, const QString& candidate, const QByteArray& password,
                                        const std::function<bool(int, int)>& step)
{
    fz_context* ctx = mu::Ctx();
    CompressCheckResult result;
    int pages = 0;
    {
        OpenDoc a, b;
        if (!a.Open(source, password)) {
            result.why = QStringLiteral("the original cannot be read again");
            return result;
        }
        if (!b.Open(candidate, password)) {
            result.why = QStringLiteral("the copy does not open with the original's password");
            return result;
        }
        if (!SameSecurity(ctx, a.Get(), b.Get())) {
            result.why = QStringLiteral("the copy's security differs from the original's");
            return result;
        }
        pages = PageCount(ctx, a.Get());
        if (pages < 0 || PageCount(ctx, b.Get()) != pages) {
            result.why = QStringLiteral("the copy has a different number of pages");
            return result;
        }
        // Pages whose drawing inputs came through unchanged show the same by construction; the
        // rest (images stored again, anything else the rewrite changed) are drawn and read.
        SamePageInputs inputs(ctx, a.Get(), b.Get());
        for (int i = 0; i < pages; ++i) {
            if (!inputs.PageAlike(i))
                result.drawnPages.push_back(i);
            if ((i % 32 == 31 || i + 1 == pages) && step && step(i + 1 - int(result.drawnPages.size()), pages)) {
                result.cancelled = true;
                return result;
            }
        }
    }
    if (result.drawnPages.empty()) {
        result.passed = true;
        return result;
    }
    std::vector<int> drawn = result.drawnPages;
    CompressCheckResult checked = PageChecks(source, candidate, password, pages, result.drawnPages).Run(step);
    checked.drawnPages = std::move(drawn);
    return checked;
}
