/*
 * Builds one document out of several files, added one after another. AddFile loads a file, appends
 * its pages to a shared result document made on first need, and hangs the file's bookmarks below a
 * new top-level one. Combine then closes the set: from there on AddFile refuses, and GetResult
 * gives out the document if at least one file was taken. The combiner keeps hold of the result, so
 * the pointer is good only until Release.
 */
#include "engine/PdfCombiner.h"

#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfOutline.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageOrganizer.h"

#include <QFileInfo>

#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kDeepestBookmark = 64;

// The top of page `index`: where a bookmark to the page as a whole opens it.
PdfDestination PageTop(IPdfEngineDocument* doc, int index)
{
    PdfDestination dest;
    dest.page = index;
    // Without the page, top stays 0 and the destination still names the index.
    if (const EngineRef<IPdfEnginePage> page(doc->GetPage(index)); page)
        dest.top = page->GetMediaBox().top;
    return dest;
}

// Copies the bookmarks under `fromParent` in `from` below `toParent` in `to`, their pages moved on
// by `offset` (where the source's pages now start).
void CopyBookmarks(IPdfEngineOutline* to, IPdfEngineBookmark* toParent, IPdfEngineOutline* from,
                   IPdfEngineBookmark* fromParent, IPdfEngineDocument* result, int offset, int depth)
{
    // Ends the recursion on deeply nested or circular outlines; deeper bookmarks are left out.
    if (depth > kDeepestBookmark)
        return;
    IPdfEngineBookmark* previous = nullptr;
    for (IPdfEngineBookmark* b = from->GetFirstChild(fromParent); b; b = from->GetNextSibling(b)) {
        IPdfEngineBookmark* copy = to->Insert(b->GetTitle(), toParent, previous);
        // A bookmark that cannot be inserted is skipped with its whole subtree; previous stays on
        // the last good copy, so the next sibling follows that one.
        if (!copy)
            continue;
        PdfDestination dest;
        int page = -1;
        if (b->GetDestination(&dest)) {
            // With 5 pages already in the result, a bookmark to source page 2 now leads to page 7.
            dest.page += offset;
            copy->SetDestination(dest, result);
        } else if (b->GetDestPage(&page) && page >= 0) {
            copy->SetDestination(PageTop(result, page + offset), result);
        }
        CopyBookmarks(to, copy, from, b, result, offset, depth + 1);
        previous = copy;
    }
}

// A file's bookmarks come into the combined document under one named after the file, which opens
// the file's first page.
void AddFileBookmarks(IPdfEngineDocument* result, IPdfEngineDocument* source, int firstPage, const QString& name)
{
    const EngineRef<IPdfEngineOutline> to(result->GetOutline());
    const EngineRef<IPdfEngineOutline> from(source->GetOutline());
    if (!to)
        return;
    IPdfEngineBookmark* last = nullptr;
    // Finds the last top-level bookmark, so that files appear in the outline in the order they
    // were added.
    for (IPdfEngineBookmark* b = to->GetFirstChild(nullptr); b; b = to->GetNextSibling(b))
        last = b;
    IPdfEngineBookmark* top = to->Insert(name, nullptr, last);
    if (!top)
        return;
    top->SetDestination(PageTop(result, firstPage), result);
    // A source without an outline still gets the bookmark that carries its name.
    if (from)
        CopyBookmarks(to.get(), top, from.get(), nullptr, result, firstPage, 0);
}

class CPdfCombiner : public IPdfEngineCombiner {
public:
    void Release() override { delete this; }

    int AddFile(const QString& path, const QString& name, const char* utf8Password) override
    {
        if (path.isEmpty() || m_combined)
            return kCombineBadArguments;
        EngineDocumentRef source(PDSDK_NewDocument());
        if (!source)
            return kPdfLoadFileError;
        if (utf8Password)
            source->SetPassword(QByteArray(utf8Password));
        // Load codes go back to the caller unchanged, next to the combiner's own codes.
        if (const int r = source->Load(path, 0); r != kPdfLoadOk)
            return r;
        const int pages = source->GetPageCount();
        if (pages <= 0)
            return kCombineNoPages;
        if (!m_result) {
            m_result.reset(PDSDK_NewDocument());
            if (!m_result || !m_result->CreateNew(612, 792, 0)) {
                // Dropped so that the next AddFile starts with a new document instead of one that
                // failed to set up.
                m_result.reset();
                return kCombineCopyFailed;
            }
        }
        // Settled before pages are copied, so a file whose protection cannot be taken over adds no
        // pages.
        if (m_result->TakeSecurityOf(source.get()) != kSecurityTaken)
            return kCombineProtection;
        // The organiser copies the pages with their annotations and links, and takes every page
        // or none.
        std::vector<int> indices(static_cast<size_t>(pages));
        std::iota(indices.begin(), indices.end(), 0);
        EngineRef<IPdfEnginePageOrganizer> organizer(m_result->GetPageOrganizer());
        // Read before the insertion, which raises the count: it is both the insert position and
        // the offset for the bookmarks.
        const int firstPage = m_result->GetPageCount();
        if (!organizer || !organizer->InsertPages(firstPage, source.get(), indices.data(), int(indices.size())))
            return kCombineCopyFailed;
        organizer.reset();
        // Bookmark failures are not reported; the file counts as taken once its pages are in.
        AddFileBookmarks(m_result.get(), source.get(), firstPage,
                         name.isEmpty() ? QFileInfo(path).completeBaseName() : name);
        ++m_files;
        return kCombineTaken;
    }

    int Combine(int) override
    {
        // Set even when no file was taken, so Combine ends the adding in either case.
        m_combined = true;
        return m_files > 0 ? 1 : 0;
    }

    IPdfEngineDocument* GetResult() override { return m_combined && m_files > 0 ? m_result.get() : nullptr; }
    int GetFileCount() const override { return m_files; }
    int GetPageCount() const override { return m_result ? m_result->GetPageCount() : 0; }

private:
    ~CPdfCombiner() override = default;
    EngineDocumentRef m_result;
    int m_files = 0;
    bool m_combined = false;
};

} // namespace

IPdfEngineCombiner* PDSDK_NewPDFCombinner() { return new CPdfCombiner; }
