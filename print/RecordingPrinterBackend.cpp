/*
 * Creates print jobs whose output can be read after the run has dropped its sink. CreateSink sets
 * up a recording, keeps it in `jobs` and returns a wrapper that shares ownership and forwards
 * every call. Destroying the wrapper therefore leaves the recording alive.
 */
#include "print/RecordingPrinterBackend.h"

namespace {

// Hands every call to a recording the backend keeps after the job is gone.
class SharedSink : public SheetSink {
public:
    explicit SharedSink(std::shared_ptr<RecordingSheetSink> r) : m_r(std::move(r)) {}
    bool HandlesCopies() const override { return m_r->HandlesCopies(); }
    std::vector<PrintPaper> Papers() const override { return m_r->Papers(); }
    bool Begin(const QString& name, const PrinterSettings& s) override { return m_r->Begin(name, s); }
    bool BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics) override
    {
        return m_r->BeginSheet(paper, orientation, metrics);
    }
    bool DrawPage(const SheetPage& page, const std::atomic<int>& cancel) override
    {
        return m_r->DrawPage(page, cancel);
    }
    bool DrawCommands(const PrintDrawList& commands) override { return m_r->DrawCommands(commands); }
    bool EndSheet() override { return m_r->EndSheet(); }
    bool Finish() override { return m_r->Finish(); }
    void Abort() override { m_r->Abort(); }
    PrintJobState State() override { return m_r->State(); }
    QString ErrorText() const override { return m_r->ErrorText(); }
    QString WarningText() const override { return m_r->WarningText(); }

private:
    std::shared_ptr<RecordingSheetSink> m_r;
};

} // namespace

DeviceMetrics RecordingPrinterBackend::Metrics(const PrinterSettings& settings)
{
    // A throwaway sink with default dpi and margins answers, so changes setUpJob makes to a job
    // don't show here.
    return RecordingSheetSink().MetricsFor(settings.pageSize, settings.orientation);
}

std::unique_ptr<SheetSink> RecordingPrinterBackend::CreateSink(const PrinterSettings& settings)
{
    auto job = std::make_shared<RecordingSheetSink>();
    // With no printer of that name handlesCopies stays false; with duplicate names the last one
    // decides.
    for (const PrinterInfo& p : printers)
        if (p.name == settings.name)
            job->handlesCopies = p.copies;
    // Comes after the copies flag so it can override it, and before the hand-over so that
    // failBegin already counts.
    if (setUpJob)
        setUpJob(*job);
    jobs.push_back(job);
    return std::make_unique<SharedSink>(job);
}
