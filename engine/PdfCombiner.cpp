#include "engine/PdfCombiner.h"

#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageOrganizer.h"

#include <memory>
#include <numeric>
#include <vector>

namespace {

class CPdfCombiner : public IPdfEngineCombiner {
public:
    void Release() override { delete this; }

    int AddFile(const QString& path, const QString&, const char* utf8Password) override
    {
        if (path.isEmpty() || m_combined)
            return kCombineBadArguments;
        EngineDocumentRef source(PDSDK_NewDocument());
        if (!source)
            return kPdfLoadFileError;
        if (utf8Password)
            source->SetPassword(QByteArray(utf8Password));
        if (const int r = source->Load(path, 0); r != kPdfLoadOk)
            return r;
        const int pages = source->GetPageCount();
        if (pages <= 0)
            return kCombineNoPages;
        if (!m_result) {
            m_result.reset(PDSDK_NewDocument());
            if (!m_result || !m_result->CreateNew(612, 792, 0)) {
                m_result.reset();
                return kCombineCopyFailed;
            }
        }
        if (m_result->TakeSecurityOf(source.get()) != kSecurityTaken)
            return kCombineProtection;
        // The organiser copies the pages with their annotations and links, and takes every page
        // or none.
        std::vector<int> indices(static_cast<size_t>(pages));
        std::iota(indices.begin(), indices.end(), 0);
        EngineRef<IPdfEnginePageOrganizer> organizer(m_result->GetPageOrganizer());
        if (!organizer ||
            !organizer->InsertPages(m_result->GetPageCount(), source.get(), indices.data(), int(indices.size())))
            return kCombineCopyFailed;
        ++m_files;
        return kCombineTaken;
    }

    int Combine(int) override
    {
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
