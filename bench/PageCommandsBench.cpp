// Page commands on a long document, beside qpdf in the same run (made here: a 1,000-page text file):
//  1. extracting pages 1-500 into a new document and saving it, against
//     `qpdf --empty --pages in.pdf 1-500 -- out.pdf`, in interleaved pairs; medians and their ratio;
//  2. deleting those 500 pages and undoing it: the time of each and the heap the undo copies hold.
#include "app/AppServicesImpl.h"
#include "app/UndoManager.h"
#include "bench/inputs/BenchFiles.h"
#include "document/DocPrompts.h"
#include "document/DocumentWriter.h"
#include "document/PendingSecurity.h"
#include "document/SaveProgress.h"
#include "document/VorelPDFDoc.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <numeric>
#include <vector>

namespace {

class BenchApp : public CWinApp, public CAppServices {
public:
    BenchApp() : CWinApp(QStringLiteral("VorelPDFBench")) {}
};

// Answers each question with a refusal and sends error messages to stderr, so an unattended run
// never waits for a dialog.
class SilentPrompts : public IDocPrompts {
public:
    bool AskOpenPassword(const QString&, QString*) override { return false; }
    bool AskPermissionPassword(QString*) override { return false; }
    void ShowOpenError(const QString& p) override { std::fprintf(stderr, "open error: %s\n", qPrintable(p)); }
    void ShowFileUnreadable(const QString& p) override { std::fprintf(stderr, "unreadable: %s\n", qPrintable(p)); }
    bool AskSaveTarget(const QString&, QString*) override { return false; }
    void ShowSaveFailed(const QString&, const QString& why) override { std::fprintf(stderr, "%s\n", qPrintable(why)); }
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return nullptr; }
    void ShowProtected() override {}
};

// Takes a copy, so sorting leaves the caller's samples in run order. An even count gives the upper
// of the two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Ours: the extract command's work (pages into a new engine document) and a complete save of it.
double ExtractOurs(CVorelPDFDoc& doc, const PageList& pages, const QString& out)
{
    QElapsedTimer t;
    t.start();
    // The clock is already running, so creating the target document counts as part of the work.
    // Any failure here or in the save returns -1, which main tells apart from a real time by its
    // sign.
    EngineDocumentRef target(PDSDK_NewDocument());
    if (!target || !target->CreateNew(1.0f, 1.0f, 0) || !doc.ExtractPages(pages, target.get()))
        return -1;
    CSaveProgress progress(nullptr);
    const WriteResult written = WriteDocumentFile(target.get(), CPendingSecurity(), QString(), out, &progress);
    // The time is read before the locals are destroyed, so tearing down the target document is not
    // measured.
    return written.outcome == WriteOutcome::Written ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// Returns milliseconds, or -1 if qpdf does not start, runs past two minutes or exits with a
// nonzero code. The time includes starting the process. The range 1-500 is fixed here and has to
// match the page list built in main.
double ExtractQpdf(const QString& in, const QString& out)
{
    QElapsedTimer t;
    t.start();
    QProcess qpdf;
    qpdf.start("qpdf", {"--empty", "--pages", in, "1-500", "--", out});
    if (!qpdf.waitForFinished(120000) || qpdf.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    BenchApp app;
    PDF_LoadSDK();
    // The lookup gives 0 when RUNS is unset or not a number, which selects 5 runs; a negative
    // value gets past that test and is raised to 1.
    const int runs = std::max(1, qEnvironmentVariableIntValue("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 5);
    QTemporaryDir dir;
    const QString in = dir.filePath("text.pdf");
    if (!bench::MakeTextPdf(in, 1000))
        return 1;
    CVorelPDFDoc doc;
    // Set before opening, so that a failure to open is already reported through these prompts.
    doc.SetPrompts(std::make_unique<SilentPrompts>());
    if (!doc.OnOpenDocument(in))
        return 1;
    PageList first(500);
    // Fills in the zero-based indexes 0 to 499, the same pages that qpdf calls 1-500.
    std::iota(first.begin(), first.end(), 0);

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        const QString a = dir.filePath(QStringLiteral("ours%1.pdf").arg(i)),
                      b = dir.filePath(QStringLiteral("q%1.pdf").arg(i));
        // The order alternates so that neither side always profits from what the other has just
        // warmed up, such as the file cache. With 5 runs, ours goes first in runs 0, 2 and 4.
        if (i % 2 == 0) {
            ours.push_back(ExtractOurs(doc, first, a));
            theirs.push_back(ExtractQpdf(in, b));
        } else {
            theirs.push_back(ExtractQpdf(in, b));
            ours.push_back(ExtractOurs(doc, first, a));
        }
        // Stops at the first failed run, since a -1 among the samples would pull the median down.
        if (ours.back() < 0 || theirs.back() < 0) {
            std::fprintf(stderr, "extract run %d failed\n", i);
            return 1;
        }
    }
    // Each side's median is taken on its own, so the printed ratio is that of two medians, not the
    // median of the pairwise ratios.
    const double o = Median(ours), q = Median(theirs);
    std::printf("extract pages 1-500 of 1,000 and save : %.0f ms (qpdf --empty --pages: %.0f ms), ratio %.2f\n", o, q,
                o / q);

    // Delete the same 500 pages, then undo: what the undo copies cost.
    malloc_trim(0);
    // Counts bytes in use, not memory that malloc keeps for reuse, so blocks freed during the
    // deletion do not show up as held.
    const size_t heapBefore = mallinfo2().uordblks;
    QElapsedTimer t;
    t.start();
    if (!doc.DeletePages(0, 500))
        return 1;
    const double deleteMs = double(t.nsecsElapsed()) / 1e6;
    // Read before the undo, while the deletion can still be undone, and between the two timings,
    // so its cost falls into neither.
    const size_t heapHeld = mallinfo2().uordblks;
    t.restart();
    doc.GetUndoManager()->Undo();
    const double undoMs = double(t.nsecsElapsed()) / 1e6;
    // Nothing is printed for this part unless the undo has brought the document back to 1,000
    // pages.
    if (doc.GetPageCount() != 1000)
        return 1;
    // Both sizes become doubles before the subtraction, because an unsigned difference would wrap
    // to a huge number if the heap had shrunk. The result is a net change: whatever the deletion
    // freed is already taken off.
    std::printf("delete 500 pages : %.0f ms; undo : %.0f ms; heap held by the undo copies: %.1f MB\n", deleteMs, undoMs,
                (double(heapHeld) - double(heapBefore)) / (1 << 20));
    return 0;
}
