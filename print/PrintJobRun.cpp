// The print run: sheets of every copy onto a sheet sink, with paper per page, cancel, errors that
// end the run and a job that ends in the queue.
#include "print/PrintJob.h"

#include "app/Language.h"
#include "docview/ViewHost.h"
#include "print/PrintDocSource.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace {
QString Fallback(const QString& text, const QString& otherwise) { return text.isEmpty() ? otherwise : text; }
} // namespace

int CPrintJob::FirstEntryOfSheet(int sheet) const
{
    const auto& pages = m_pOptions->m_arrPages;
    const long long n = PagesPerSheet();
    for (long long i = static_cast<long long>(sheet) * n; i < std::min<long long>(pages.size(), (sheet + 1LL) * n); ++i)
        if (pages[i]->m_bPrintable && !pages[i]->IsBlank())
            return int(i);
    return -1;
}

int CPrintJob::PosterEntryOfSheet(int sheet) const
{
    auto it = std::upper_bound(m_posterSheets.begin(), m_posterSheets.end(), std::make_pair(sheet, INT_MAX));
    if (it == m_posterSheets.begin())
        return -1;
    --it;
    const CPrintPageEntry& e = *m_pOptions->m_arrPages[it->second];
    const long long tiles = static_cast<long long>(std::max(1, e.m_nTileColumns)) * std::max(1, e.m_nTileRows);
    return sheet < e.m_nFirstTileSheet + tiles ? it->second : -1;
}

QPageSize CPrintJob::SheetPaper(SheetSink& sink, const PrinterSettings& settings, int sheet, int* orientation)
{
    if (!m_pOptions->UsesChosenPaper() || m_pOptions->m_bMultiple || !m_pSource)
        return settings.pageSize;
    const int index = FirstEntryOfSheet(sheet);
    if (index < 0)
        return settings.pageSize;
    const int page = m_pOptions->m_arrPages[index]->m_nPage;
    int code = m_pSource->GetPaperSize(page);
    if (code < 0)
        code = ChoosePaperForPage(sink.Papers(), page);
    const QPageSize paper = PageSizeForPaperCode(code);
    // No paper suits the page: the printer's own paper.
    if (!paper.isValid())
        return settings.pageSize;
    // The paper is the page's own size, so it lies as the page lands on it: a landscape page that
    // auto-rotate did not turn gets landscape paper, not portrait paper that would cut it.
    const CPrintPageEntry& e = *m_pOptions->m_arrPages[index];
    if (e.m_fWidth != e.m_fHeight)
        *orientation = e.m_fWidth > e.m_fHeight ? 2 : 1;
    return paper;
}

bool CPrintJob::PrintsLowResolutionOnly() const
{
    // The page view knows owner access given after the open (the permission password).
    const PdfPrintRight right =
        m_pHost ? m_pHost->GetPrintRight() : (m_pSource ? m_pSource->GetPrintRight() : PdfPrintRight::Full);
    return right == PdfPrintRight::LowResolution;
}

bool CPrintJob::DrawEntry(SheetSink& sink, int index, const CRect& rect, const CRect& clip, bool lastPass)
{
    const CPrintPageEntry& e = *m_pOptions->m_arrPages[index];
    SheetPage page;
    page.page = GetPage(e.m_nPage);
    page.pageIndex = e.m_nPage;
    if (!page.page) // the document cannot give it: the sink leaves its place blank and names it
        return sink.DrawPage(page, m_bCancel);
    page.rect = rect;
    page.clip = clip;
    page.rotation = e.m_nRotation;
    page.printWhat = m_pOptions->m_nPrintWhat;
    page.grayscale = m_pOptions->m_bGrayscale != 0;
    page.asImage = m_pOptions->m_bPrintAsImage != 0;
    if (PrintsLowResolutionOnly()) {
        page.asImage = true;
        page.maxImageDpi = kPdfLowResolutionPrintDpi;
    }
    // A page drawn in bands moves the progress on inside its sheet (a poster tile at a high
    // resolution takes long); the report goes out on the printing thread.
    if (m_pSink && m_runSheets > 0) {
        const int sheet = m_runSheet, sheets = m_runSheets;
        IPrintProgressSink* progress = m_pSink;
        page.onBands = [progress, sheet, sheets](int done, int bands) {
            progress->OnSheetProgress(sheet, sheets, int(1000LL * done / std::max(bands, 1)));
        };
    }
    if (!sink.DrawPage(page, m_bCancel))
        return false;
    PrintDrawList border;
    DrawPageBorder(&border, rect);
    if (!border.empty() && !sink.DrawCommands(border))
        return false;
    // Free the page once no later entry needs it; copies still to come keep it.
    if (lastPass && e.m_nPage < int(m_lastEntryOfPage.size()) && m_lastEntryOfPage[e.m_nPage] == index)
        m_pSource->ReleasePage(e.m_nPage);
    return true;
}

bool CPrintJob::PrintSheet(SheetSink& sink, const PrinterSettings& settings, int sheet, int sheetCount, bool lastPass)
{
    const bool poster = IsPoster();
    const int posterEntry = poster ? PosterEntryOfSheet(sheet) : -1;
    int orientation = settings.orientation;
    const bool turned = posterEntry >= 0 && m_pOptions->m_arrPages[posterEntry]->m_bTurnedSheet;
    if (turned)
        orientation = orientation == 2 ? 1 : 2;
    DeviceMetrics metrics;
    const QPageSize paper = SheetPaper(sink, settings, sheet, &orientation);
    if (!sink.BeginSheet(paper, orientation, &metrics))
        return false;
    if (metrics.IsValid()) {
        // The layout follows the sheet the device really gives (paper changes, turned posters).
        const DeviceMetrics upright = turned ? metrics.Turned() : metrics;
        if (!(upright == m_device)) {
            SetDeviceMetrics(upright);
            if (!poster) {
                const long long n = PagesPerSheet();
                const long long end = std::min<long long>(m_pOptions->m_arrPages.size(), (sheet + 1LL) * n);
                for (long long i = static_cast<long long>(sheet) * n; i < end; ++i)
                    RescaleEntry(int(i));
            }
        }
    }
    if (poster) {
        if (posterEntry >= 0) {
            const CPrintPageEntry& e = *m_pOptions->m_arrPages[posterEntry];
            const CRect clip = GetPlacementRect(posterEntry, sheet);
            if (!DrawEntry(sink, posterEntry, GetPosterPageRect(posterEntry, sheet), clip,
                           lastPass && sheet == e.m_nFirstTileSheet + e.m_nTileColumns * e.m_nTileRows - 1))
                return false;
            PrintDrawList marks;
            DrawTileLabel(&marks, posterEntry, sheet, m_printTime);
            DrawCutMarks(&marks, posterEntry, sheet);
            if (!marks.empty() && !sink.DrawCommands(marks))
                return false;
        }
    } else if (m_pOptions->m_bMultiple) {
        const std::vector<CRect> rects = PlaceSheet(sheet);
        const int first = sheet * PagesPerSheet();
        for (int k = 0; k < int(rects.size()) && !m_bCancel; ++k) {
            const CPrintPageEntry& e = *m_pOptions->m_arrPages[first + k];
            if (e.IsBlank() || !e.m_bPrintable)
                continue;
            if (!DrawEntry(sink, first + k, rects[k], CRect(), lastPass))
                return false;
        }
    } else {
        const int index = FirstEntryOfSheet(sheet);
        if (index >= 0) {
            const CRect clip = IsCurrentView() ? GetViewClipRect() : CRect();
            if (!DrawEntry(sink, index, GetPlacementRect(index), clip, lastPass))
                return false;
        }
    }
    if (m_bCancel)
        return false;
    return sink.EndSheet();
}

int CPrintJob::Print(SheetSink& sink, const PrinterSettings& settings)
{
    // A cancel made before the run got going counts (the progress window may be faster than the
    // worker); the flag is cleared when the run ends, so the next run starts afresh.
    m_strError.clear();
    m_strWarning.clear();
    m_printTime = QDateTime::currentDateTime();
    const auto done = [this](int result) {
        m_bCancel = 0;
        if (m_pSink)
            m_pSink->OnDone();
        return result;
    };
    if (!m_pOptions || !m_pSource) {
        m_strError = LoadLangString(IDS_PRINT_NO_DOCUMENT);
        return done(0);
    }
    // Work lists made once, so the run stays linear in the pages.
    const auto& pages = m_pOptions->m_arrPages;
    m_lastEntryOfPage.assign(std::max(0, m_pSource->GetPageCount()), -1);
    m_posterSheets.clear();
    const int sheets = GetSheetCount();
    for (int i = 0; i < int(pages.size()); ++i) {
        const CPrintPageEntry& e = *pages[i];
        if (!e.IsBlank() && e.m_nPage < int(m_lastEntryOfPage.size()))
            m_lastEntryOfPage[e.m_nPage] = i;
        if (!e.IsBlank() && e.m_bPrintable)
            m_posterSheets.emplace_back(e.m_nFirstTileSheet, i);
    }
    std::stable_sort(m_posterSheets.begin(), m_posterSheets.end());

    const int copies = std::max(1, settings.copies);
    PrinterSettings job = settings;
    const bool deviceCopies = sink.HandlesCopies();
    job.copies = deviceCopies ? copies : 1;
    job.collate = deviceCopies && settings.collate;
    if (!sink.Begin(GetFileTitle(), job)) {
        m_strError = Fallback(sink.ErrorText(), LoadLangString(IDS_PRINT_START_FAILED));
        sink.Abort();
        return done(0);
    }
    // Copies the device does not make are repeated here: whole sets when collated (1,2,3,1,2,3),
    // each sheet in turn otherwise (1,1,2,2,3,3).
    const int passes = deviceCopies ? 1 : copies;
    const long long total = static_cast<long long>(sheets) * passes;
    long long emitted = 0;
    const auto printOne = [&](int sheet, bool lastPass) {
        if (m_bCancel)
            return false;
        bool ok;
        m_runSheet = int(std::min<long long>(emitted, INT_MAX));
        m_runSheets = int(std::min<long long>(total, INT_MAX));
        try {
            ok = PrintSheet(sink, settings, sheet, sheets, lastPass);
        } catch (const std::exception& e) {
            m_strError = QString::fromUtf8(e.what());
            ok = false;
        }
        if (!ok) {
            if (!m_bCancel)
                m_strError =
                    LoadLangString(IDS_PRINT_SHEET_NOT_PRINTED)
                        .arg(sheet + 1)
                        .arg(Fallback(m_strError, Fallback(sink.ErrorText(), LoadLangString(IDS_PRINT_PRINTER_ERROR))));
            return false;
        }
        if (IsTerminalWhilePrinting(sink.State())) {
            m_strError = LoadLangString(IDS_PRINT_JOB_REMOVED);
            return false;
        }
        ++emitted;
        if (m_pSink)
            m_pSink->OnProgress(int(std::min<long long>(emitted - 1, INT_MAX)),
                                int(std::min<long long>(total, INT_MAX)));
        return true;
    };
    bool ok = true;
    const bool collated = settings.collate || passes == 1;
    if (collated) {
        for (int c = 0; c < passes && ok; ++c)
            for (int j = 0; j < sheets && ok; ++j)
                ok = printOne(j, c == passes - 1);
    } else {
        for (int j = 0; j < sheets && ok; ++j)
            for (int c = 0; c < passes && ok; ++c)
                ok = printOne(j, c == passes - 1);
    }
    if (ok && m_bCancel)
        ok = false;
    if (ok && !sink.Finish()) {
        m_strError = Fallback(sink.ErrorText(), LoadLangString(IDS_PRINT_JOB_INCOMPLETE));
        ok = false;
    }
    if (!ok) {
        sink.Abort();
        return done(0);
    }
    m_strWarning = sink.WarningText();
    return done(1);
}
