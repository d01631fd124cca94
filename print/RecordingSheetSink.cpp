/*
 * Plays a printer in memory: sheets are appended to `sheets`, and drawing goes to the last one. A
 * run must therefore have a successful BeginSheet behind it before it draws or ends a sheet.
 * Failures are reported by returning false with m_error set, while a job removed from the queue
 * shows only in State().
 */
#include "print/RecordingSheetSink.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

bool RecordingSheetSink::Begin(const QString& name, const PrinterSettings& jobSettings)
{
    if (failBegin) {
        m_error = LoadLangString(IDS_PRINT_REFUSED);
        return false;
    }
    documentName = name;
    settings = jobSettings;
    began = true;
    m_state = PrintJobState::Active;
    return true;
}

DeviceMetrics RecordingSheetSink::MetricsFor(const QPageSize& paper, int orientation) const
{
    QSizeF inches = paper.size(QPageSize::Inch);
    // Letter, 8.5 by 11 inches, becomes 11 by 8.5 in landscape.
    if (orientation == 2)
        inches.transpose();
    return DeviceMetrics::ForSheet(inches.width(), inches.height(), dpi, dpi, marginInches);
}

bool RecordingSheetSink::BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics)
{
    // Compares with the sheet about to start: with failAtSheet 3, two sheets are recorded and the
    // third is refused without an entry.
    if (failAtSheet == int(sheets.size()) + 1) {
        m_error = LoadLangString(IDS_PRINT_STOPPED_AT_SHEET).arg(failAtSheet);
        return false;
    }
    sheets.push_back({paper, orientation, {}, {}, false});
    *metrics = MetricsFor(paper, orientation);
    return true;
}

bool RecordingSheetSink::DrawPage(const SheetPage& page, const std::atomic<int>&)
{
    // A page without an engine page is still recorded, so the order of pages stays complete, and
    // is noted for WarningText.
    if (!page.page)
        m_unreadable.Unreadable(page.pageIndex);
    sheets.back().pages.push_back(page);
    return true;
}

bool RecordingSheetSink::DrawCommands(const PrintDrawList& commands)
{
    sheets.back().commands.insert(sheets.back().commands.end(), commands.begin(), commands.end());
    return true;
}

bool RecordingSheetSink::EndSheet()
{
    sheets.back().ended = true;
    const int number = int(sheets.size());
    // EndSheet still succeeds; the state is set before onSheetEnded, so the callback already sees
    // Cancelled.
    if (removedAfterSheet && number >= removedAfterSheet)
        m_state = PrintJobState::Cancelled;
    if (onSheetEnded)
        onSheetEnded(number);
    return true;
}

bool RecordingSheetSink::Finish()
{
    if (failFinish) {
        m_error = LoadLangString(IDS_PRINT_END_FAILED);
        return false;
    }
    finished = true;
    m_state = PrintJobState::Completed;
    return true;
}

void RecordingSheetSink::Abort()
{
    ++aborts;
    m_state = PrintJobState::Aborted;
}

std::vector<std::vector<int>> RecordingSheetSink::PageNumbers() const
{
    std::vector<std::vector<int>> out;
    for (const Sheet& s : sheets) {
        std::vector<int> numbers;
        for (const SheetPage& p : s.pages)
            numbers.push_back(p.pageIndex + 1);
        out.push_back(numbers);
    }
    return out;
}
