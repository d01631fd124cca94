#include "engine/mupdf/MuPageOrganizer.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuGraft.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuPageLabels.h"
#include "engine/mupdf/MuPageReferences.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

namespace {

// Finishes the check of a long tree before its pages are changed or taken. False when the check
// mended the tree: the indices the caller holds counted the pages from before, and would name
// others now.
bool PagesAsCounted(MuDocument& doc)
{
    const unsigned mends = doc.Mends();
    doc.FinishPageTreeCheck();
    return doc.Mends() == mends;
}

bool ValidList(const int* indices, int count, int pageCount, bool unique)
{
    if (!indices || count <= 0)
        return false;
    std::set<int> seen;
    for (int i = 0; i < count; ++i) {
        if (indices[i] < 0 || indices[i] >= pageCount)
            return false;
        if (unique && !seen.insert(indices[i]).second)
            return false;
    }
    return true;
}

std::vector<int> AllPages(int count)
{
    std::vector<int> all(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        all[size_t(i)] = i;
    return all;
}

// The labels of a document's pages, read before a change to the page order when the document has
// any, and written back in the new order after it. A failure leaves the labels as they were.
std::optional<std::vector<mu::PageLabel>> LabelsBefore(fz_context* ctx, pdf_document* doc, int pages,
                                                       bool evenWithout = false)
{
    try {
        if (evenWithout || mu::HasPageLabels(ctx, doc))
            return mu::ReadPageLabels(ctx, doc, pages);
    } catch (const mu::Error&) {
    }
    return std::nullopt;
}

void LabelsAfter(fz_context* ctx, pdf_document* doc, const std::optional<std::vector<mu::PageLabel>>& labels)
{
    if (!labels)
        return;
    try {
        mu::WritePageLabels(ctx, doc, *labels);
    } catch (const mu::Error& e) {
        fz_warn(ctx, "page labels left as they were: %s", e.what());
    }
}

bool ValidBox(const PdfRectF& box)
{
    return std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) && std::isfinite(box.bottom) &&
           !box.IsEmpty();
}

// Locks one or two documents without deadlock, their recordings called off first (a change to
// `a`, a read of `b`'s pages).
struct PairLock {
    RecordingsHeldOff offA, offB;
    std::unique_lock<MuDocMutex> first, second;
    PairLock(MuDocument& a, MuDocument* b) : offA(&a.Mutex()), offB(b && b != &a ? &b->Mutex() : nullptr)
    {
        if (!b || b == &a) {
            first = std::unique_lock(a.Mutex());
        } else {
            first = std::unique_lock(a.Mutex(), std::defer_lock);
            second = std::unique_lock(b->Mutex(), std::defer_lock);
            std::lock(first, second);
        }
    }
};

// The shape of the page tree (every node's kids, count and parent, every page's parent), recorded
// before a change of several steps so that a step failing half way can be undone whole: the library
// may have applied part of that step.
class PageTreeShape {
public:
    PageTreeShape(fz_context* ctx, pdf_document* doc) : m_ctx(ctx)
    {
        std::set<int> seen;
        std::vector<pdf_obj*> todo{
            pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Pages))};
        while (!todo.empty()) {
            pdf_obj* node = todo.back();
            todo.pop_back();
            if (!pdf_is_dict(ctx, node) || (pdf_is_indirect(ctx, node) && !seen.insert(pdf_to_num(ctx, node)).second))
                continue;
            Entry entry{mu::Owned<pdf_obj>(ctx, pdf_keep_obj(ctx, node)), mu::Owned<pdf_obj>(ctx),
                        mu::Owned<pdf_obj>(ctx), mu::Owned<pdf_obj>(ctx)};
            if (pdf_obj* parent = pdf_dict_get(ctx, node, PDF_NAME(Parent)))
                entry.parent.reset(pdf_keep_obj(ctx, parent));
            if (pdf_obj* count = pdf_dict_get(ctx, node, PDF_NAME(Count)))
                entry.count.reset(pdf_keep_obj(ctx, count));
            pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
            if (pdf_is_array(ctx, kids)) {
                entry.kids.reset(pdf_copy_array(ctx, kids));
                for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i)
                    todo.push_back(pdf_array_get(ctx, kids, i));
            }
            m_entries.push_back(std::move(entry));
        }
    }
    // Best effort: what cannot be put back stays as the failed step left it.
    void Restore()
    {
        for (Entry& e : m_entries) {
            Put(e.node.get(), PDF_NAME(Parent), e.parent.get());
            Put(e.node.get(), PDF_NAME(Count), e.count.get());
            Put(e.node.get(), PDF_NAME(Kids), e.kids.get());
        }
    }

private:
    struct Entry {
        mu::Owned<pdf_obj> node, parent, count, kids;
    };
    void Put(pdf_obj* node, pdf_obj* key, pdf_obj* value)
    {
        mu::TryCall(m_ctx, [&] {
            if (value)
                pdf_dict_put(m_ctx, node, key, value);
            else
                pdf_dict_del(m_ctx, node, key);
        });
    }
    fz_context* m_ctx;
    std::vector<Entry> m_entries;
};

} // namespace

int MuPageOrganizer::DeletePages(int index, int count)
{
    DocChange change(m_doc.Mutex());
    auto changing = m_doc.ChangingPages();
    if (!PagesAsCounted(m_doc))
        return 0;
    pdf_document* doc = m_doc.Pdf();
    const int pages = m_doc.GetPageCount();
    // A document keeps at least one page: a file without pages is not a valid document.
    if (!doc || index < 0 || count <= 0 || count >= pages || index > pages - count)
        return 0;
    fz_context* ctx = mu::Ctx();
    std::vector<int> gone(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        gone[size_t(k)] = m_doc.PageObjectNumber(index + k);
    bool ok = true;
    try {
        mu::ForgetPages(ctx, doc, m_doc.PageObjectNumbers(AllPages(pages)), gone, {});
    } catch (const mu::Error&) {
        ok = false;
    }
    auto labels = LabelsBefore(ctx, doc, pages);
    ok = ok && mu::TryCall(ctx, [&] { pdf_delete_page_range(ctx, doc, index, index + count); });
    if (ok && labels) {
        labels->erase(labels->begin() + index, labels->begin() + index + count);
        LabelsAfter(ctx, doc, labels);
    }
    changing.KeepOtherPages(); // the pages left keep their dictionaries and nodes
    m_doc.PageTreeChanged();
    m_doc.BumpGeneration();
    m_doc.DetachMissingPages();
    return ok ? 1 : 0;
}

int MuPageOrganizer::InsertPages(int index, IPdfEngineDocument* source, const int* indices, int count)
{
    auto* src = dynamic_cast<MuDocument*>(source);
    if (!src)
        return 0;
    PairLock lock(m_doc, src);
    auto changing = m_doc.ChangingPages();
    if (!PagesAsCounted(m_doc) || !PagesAsCounted(*src))
        return 0;
    pdf_document* doc = m_doc.Pdf();
    if (!doc || !src->Pdf() || index < 0 || index > m_doc.GetPageCount() ||
        !ValidList(indices, count, src->GetPageCount(), false))
        return 0;
    fz_context* ctx = mu::Ctx();
    // The inserted pages bring their labels and the document's pages keep theirs (a document
    // without pages takes the source's labels with the pages themselves).
    const int pages = m_doc.GetPageCount();
    std::optional<std::vector<mu::PageLabel>> labels, sourceLabels;
    if (pages > 0 && (mu::HasPageLabels(ctx, doc) || mu::HasPageLabels(ctx, src->Pdf()))) {
        labels = LabelsBefore(ctx, doc, pages, true);
        sourceLabels = LabelsBefore(ctx, src->Pdf(), src->GetPageCount(), true);
    }
    try {
        const std::vector<int> list(indices, indices + count);
        mu::GraftPages(ctx, doc, index, src->Pdf(), list, src->PageObjectNumbers(list));
        if (labels && sourceLabels) {
            std::vector<mu::PageLabel> brought;
            for (int i : list)
                brought.push_back((*sourceLabels)[size_t(i)]);
            labels->insert(labels->begin() + index, brought.begin(), brought.end());
            LabelsAfter(ctx, doc, labels);
        }
    } catch (const mu::Error&) {
        m_doc.PageTreeChanged();
        m_doc.BumpGeneration();
        return 0;
    }
    changing.KeepOtherPages(); // the new pages are new objects; the others are as they were
    m_doc.PageTreeChanged();
    m_doc.BumpGeneration();
    return 1;
}

int MuPageOrganizer::ReplacePages(int index, int oldCount, IPdfEngineDocument* source, const int* indices, int count)
{
    auto* src = dynamic_cast<MuDocument*>(source);
    if (!src)
        return 0;
    PairLock lock(m_doc, src);
    auto changing = m_doc.ChangingPages();
    if (!PagesAsCounted(m_doc) || !PagesAsCounted(*src))
        return 0;
    pdf_document* doc = m_doc.Pdf();
    const int pages = m_doc.GetPageCount();
    if (!doc || !src->Pdf() || index < 0 || oldCount < 0 || index > pages - oldCount ||
        !ValidList(indices, count, src->GetPageCount(), false))
        return 0;
    fz_context* ctx = mu::Ctx();
    std::unique_ptr<PageTreeShape> before;
    if (!mu::TryCall(ctx, [&] { before = std::make_unique<PageTreeShape>(ctx, doc); }))
        return 0;
    // The new pages go in after the old ones, then the old ones go; a failure at either step puts
    // the page tree back as it was, so the document is unchanged.
    bool ok = true;
    try {
        const std::vector<int> order = m_doc.PageObjectNumbers(AllPages(pages));
        std::vector<int> gone(static_cast<size_t>(oldCount));
        for (int k = 0; k < oldCount; ++k)
            gone[size_t(k)] = m_doc.PageObjectNumber(index + k);
        const std::vector<int> list(indices, indices + count);
        const std::vector<int> added =
            mu::GraftPages(ctx, doc, index + oldCount, src->Pdf(), list, src->PageObjectNumbers(list));
        m_doc.PageTreeChanged();
        // What named an old page goes to the page that takes its place.
        mu::ForgetPages(ctx, doc, order, gone, added);
    } catch (const mu::Error&) {
        ok = false;
    }
    if (ok && oldCount > 0)
        ok = mu::TryCall(ctx, [&] { pdf_delete_page_range(ctx, doc, index, index + oldCount); });
    if (!ok)
        before->Restore();
    changing.KeepOtherPages();
    m_doc.PageTreeChanged();
    m_doc.BumpGeneration();
    m_doc.DetachMissingPages();
    return ok ? 1 : 0;
}

int MuPageOrganizer::ExtractPages(const int* indices, int count, IPdfEngineDocument* target)
{
    auto* dst = dynamic_cast<MuDocument*>(target);
    if (!dst || dst == &m_doc)
        return 0;
    IPdfEnginePageOrganizer* organizer = dst->GetPageOrganizer();
    if (!organizer)
        return 0;
    const int ok = organizer->InsertPages(dst->GetPageCount(), &m_doc, indices, count);
    organizer->Release();
    return ok;
}

int MuPageOrganizer::MovePages(int destination, const int* indices, int count)
{
    DocChange change(m_doc.Mutex());
    auto changing = m_doc.ChangingPages();
    if (!PagesAsCounted(m_doc))
        return 0;
    pdf_document* doc = m_doc.Pdf();
    const int pages = m_doc.GetPageCount();
    if (!doc || destination < 0 || destination > pages || !ValidList(indices, count, pages, true))
        return 0;
    fz_context* ctx = mu::Ctx();
    const std::set<int> moving(indices, indices + count);
    // The pages move in front of the first page at or after `destination` that stays put.
    int anchorNum = 0;
    for (int i = destination; i < pages; ++i) {
        if (!moving.count(i)) {
            pdf_obj* obj = nullptr;
            if (!mu::TryCall(ctx, [&] { obj = pdf_lookup_page_obj(ctx, doc, i); }))
                return 0;
            anchorNum = pdf_to_num(ctx, obj);
            break;
        }
    }
    // Keep references to the moving page objects: removing them from the tree must not free them.
    std::vector<mu::Owned<pdf_obj>> refs;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        mu::Owned<pdf_obj> obj(ctx);
        ok = mu::TryCall(ctx, [&] { obj.reset(pdf_keep_obj(ctx, pdf_lookup_page_obj(ctx, doc, indices[i]))); });
        if (ok)
            refs.push_back(std::move(obj));
    }
    std::vector<int> sorted(moving.rbegin(), moving.rend());
    size_t removed = 0;
    for (; ok && removed < sorted.size(); ++removed)
        ok = mu::TryCall(ctx, [&] { pdf_delete_page(ctx, doc, sorted[removed]); });
    auto labels = LabelsBefore(ctx, doc, pages);
    int at = -1;
    if (ok && anchorNum > 0) {
        mu::Owned<pdf_obj> anchor(ctx);
        ok = mu::TryCall(ctx, [&] {
            anchor.reset(pdf_new_indirect(ctx, doc, anchorNum, 0));
            at = pdf_lookup_page_number(ctx, doc, anchor);
        });
    }
    if (ok) {
        if (at < 0)
            at = m_doc.GetPageCount();
        for (size_t k = 0; k < refs.size() && ok; ++k)
            ok = mu::TryCall(ctx, [&] { pdf_insert_page(ctx, doc, at + int(k), refs[k]); });
    } else if (removed > 0) {
        // Put the removed pages back where they were (ascending order restores the positions).
        for (auto it = sorted.rbegin() + (sorted.size() - removed); it != sorted.rend(); ++it) {
            const int index = *it;
            const size_t k = size_t(std::find(indices, indices + count, index) - indices);
            mu::TryCall(ctx, [&] { pdf_insert_page(ctx, doc, index, refs[k]); });
        }
    }
    // The moved pages may hang from other nodes now; the others are as they were.
    std::vector<int> movedNumbers;
    for (const mu::Owned<pdf_obj>& ref : refs)
        movedNumbers.push_back(pdf_to_num(ctx, ref));
    changing.KeepOtherPages(std::move(movedNumbers));
    refs.clear();
    if (ok && labels) {
        // The labels move as their pages did: the others in order, the listed ones in list order in
        // front of the anchor.
        std::vector<mu::PageLabel> moved, others;
        int anchorAt = -1;
        for (int i = 0; i < pages; ++i) {
            if (moving.count(i))
                continue;
            if (anchorAt < 0 && i >= destination)
                anchorAt = int(others.size());
            others.push_back((*labels)[size_t(i)]);
        }
        for (int i = 0; i < count; ++i)
            moved.push_back((*labels)[size_t(indices[i])]);
        others.insert(others.begin() + (anchorAt < 0 ? int(others.size()) : anchorAt), moved.begin(), moved.end());
        *labels = std::move(others);
        LabelsAfter(ctx, doc, labels);
    }
    m_doc.PageTreeChanged();
    m_doc.BumpGeneration();
    return ok ? 1 : 0;
}

int MuPageOrganizer::SetRotation(int index, int rotation)
{
    DocChange change(m_doc.Mutex());
    auto changing = m_doc.ChangingPages();
    pdf_document* doc = m_doc.Pdf();
    if (!doc || !PagesAsCounted(m_doc) || index < 0 || index >= m_doc.GetPageCount())
        return 0;
    fz_context* ctx = mu::Ctx();
    const int degrees = ((rotation % 4) + 4) % 4 * 90;
    int num = 0;
    const bool ok = mu::TryCall(ctx, [&] {
        pdf_obj* page = pdf_lookup_page_obj(ctx, doc, index);
        num = pdf_to_num(ctx, page);
        pdf_dict_put_int(ctx, page, PDF_NAME(Rotate), degrees);
    });
    if (num > 0)
        changing.KeepOtherPages({num});
    m_doc.BumpGeneration();
    return ok ? 1 : 0;
}

int MuPageOrganizer::SetFirstBox(int index, const PdfRectF& box)
{
    DocChange change(m_doc.Mutex());
    auto changing = m_doc.ChangingPages();
    changing.KeepOtherPages(); // the page's own change names it
    if (!ValidBox(box) || !PagesAsCounted(m_doc))
        return 0;
    IPdfEnginePage* page = m_doc.GetPage(index);
    if (!page)
        return 0;
    const int ok = page->SetPageBox(kPdfMediaBox, box);
    page->Release();
    m_doc.BumpGeneration();
    return ok;
}

int MuPageOrganizer::SetCropBox(int index, const PdfRectF& box)
{
    DocChange change(m_doc.Mutex());
    auto changing = m_doc.ChangingPages();
    changing.KeepOtherPages(); // the page's own change names it
    if (!ValidBox(box) || !PagesAsCounted(m_doc))
        return 0;
    IPdfEnginePage* page = m_doc.GetPage(index);
    if (!page)
        return 0;
    // A crop box outside the media box would leave nothing visible.
    const PdfRectF media = page->GetMediaBox();
    const PdfRectF inside{std::max(box.left, media.left), std::max(box.bottom, media.bottom),
                          std::min(box.right, media.right), std::min(box.top, media.top)};
    const int ok = inside.IsEmpty() ? 0 : page->SetPageBox(kPdfCropBox, box);
    page->Release();
    m_doc.BumpGeneration();
    return ok;
}
