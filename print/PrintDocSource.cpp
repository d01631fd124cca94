/*
 * Gives print code a document's page count, sizes, rotation, print right and loaded pages. Open
 * loads a document this object owns, while Attach borrows one the caller already has; both go
 * through m_document afterwards. Either way BuildTables fills tables indexed by page, and GetPage
 * then loads pages on demand into a cache built to the same count.
 */
#include "print/PrintDocSource.h"

#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"

CPrintDocSource::~CPrintDocSource() { Reset(); }

int CPrintDocSource::Open(const QString& path, const QByteArray& password)
{
    if (path.isEmpty())
        return 0;
    Reset();
    m_path = path;
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc)
        return 0;
    int status = doc->Load(path, 0);
    // The password is used only when the first load asks for one, so a document that opens without
    // it ignores the argument.
    if (status == kPdfLoadPassword) {
        doc->SetPassword(password);
        status = doc->Load(path, 0);
    }
    if (status != kPdfLoadOk)
        return 0;      // the failed document is closed and released here
    doc->CheckPages(); // a long tree checked whole: the pages counted now are those printed
    // m_document is a plain pointer to what m_owned keeps alive; after Attach m_owned stays empty,
    // so Reset never releases a borrowed document.
    m_document = doc.get();
    m_owned = std::move(doc);
    m_pageCount = m_document->GetPageCount();
    if (m_pageCount <= 0 || !BuildTables()) {
        Reset();
        m_path = path;
        return 0;
    }
    return 1;
}

int CPrintDocSource::Attach(IPdfEngineDocument* document)
{
    // Copied first because Reset clears m_path, and attaching must not lose the path.
    const QString path = m_path;
    Reset();
    m_path = path;
    m_document = document;
    if (!document)
        return 0;
    {
        const RecordingsCalledOff calledOff(document);
        document->CheckPages(); // a long tree checked whole: the pages counted are those printed
    }
    m_pageCount = document->GetPageCount();
    if (m_pageCount <= 0) {
        m_pageCount = 0;
        return 0;
    }
    // Every page's size, read once as the print dialog opens: the views' recordings give the
    // document back for it rather than keep the window waiting for the rest of their page.
    const RecordingsCalledOff calledOff(document);
    return BuildTables();
}

int CPrintDocSource::BuildTables()
{
    m_widths.assign(m_pageCount, 0.0f);
    m_heights.assign(m_pageCount, 0.0f);
    m_paperCodes.assign(m_pageCount, -1);
    m_document->GetPageSizes(m_pageCount, m_widths.data(), m_heights.data());
    RebuildPageCache();
    return 1;
}

void CPrintDocSource::Reset()
{
    // Cached pages go before m_owned releases the document they came from.
    ClearPageCache();
    m_widths.clear();
    m_heights.clear();
    m_paperCodes.clear();
    m_pageCount = 0;
    m_document = nullptr;
    m_owned.reset();
    m_path.clear();
}

float CPrintDocSource::GetPageWidth(int index) const { return Valid(index) ? m_widths[index] : 0.0f; }

float CPrintDocSource::GetPageHeight(int index) const { return Valid(index) ? m_heights[index] : 0.0f; }

int CPrintDocSource::GetPageRotation(int index) const
{
    if (!m_document || index < 0)
        return 0;
    // Takes a page reference just for this call, without loading the page or touching the cache.
    EngineRef<IPdfEnginePage> page(m_document->GetPage(index));
    return page ? page->GetRotation() : 0;
}

int CPrintDocSource::CanPrint() const { return GetPrintRight() != PdfPrintRight::None ? 1 : 0; }

PdfPrintRight CPrintDocSource::GetPrintRight() const
{
    if (!m_document)
        return PdfPrintRight::Full;
    return PdfComputePrintRight(m_document->GetPermissions(), m_document->IsOwnerAccess());
}

// The cache keeps the reference, so callers must not use the pointer after ReleasePage,
// ClearPageCache or Reset. A failed load returns null but leaves loaded unset, so the next call
// tries again.
IPdfEnginePage* CPrintDocSource::GetPage(int index)
{
    if (!Valid(index) || index >= int(m_cache.size()) || !m_cache[index].present)
        return nullptr;
    CacheEntry& entry = m_cache[index];
    try {
        if (!entry.page)
            entry.page.reset(m_document->GetPage(index));
        if (entry.page && !entry.loaded) {
            if (!entry.page->Load())
                return nullptr;
            entry.loaded = true;
        }
    } catch (...) {
        return nullptr;
    }
    return entry.page.get();
}

void CPrintDocSource::ReleasePage(int index)
{
    if (index >= 0 && index < int(m_cache.size()))
        m_cache[index] = CacheEntry{};
}

// Sizes and paper codes stay, but GetPage returns null until RebuildPageCache runs.
void CPrintDocSource::ClearPageCache() { m_cache.clear(); }

void CPrintDocSource::RebuildPageCache()
{
    m_cache.clear();
    m_cache.resize(m_pageCount);
    for (auto& entry : m_cache)
        entry.present = true;
}

int CPrintDocSource::GetPaperSize(int index) const
{
    // Without tables the answer is 9; once they are built, a page gives -1 until SetPaperSize
    // stores a code.
    if (m_paperCodes.empty())
        return 9;
    return Valid(index) ? m_paperCodes[index] : -1;
}

void CPrintDocSource::SetPaperSize(int index, int code)
{
    if (Valid(index) && !m_paperCodes.empty())
        m_paperCodes[index] = code;
}
