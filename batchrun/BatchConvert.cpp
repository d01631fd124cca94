// Convert, OCR and create: page images made here, everything else by the cloud conversion
// service, one file after another. Create runs collect the service's PDF files in a private
// temporary folder and save them under their final names (or combined into one) at the end.
#include "batchrun/BatchOutputs.h"
#include "batchrun/BatchRights.h"
#include "batchrun/BatchRunContext.h"
#include "batchrun/BatchTasks.h"
#include "document/OutputNames.h"
#include "engine/EngineHandles.h"
#include "engine/PdfCombiner.h"
#include "engine/PdfDocument.h"
#include "platform/WriteRecords.h"

#include <QDir>

#include <memory>

namespace {

// Turns each file into page images, a converted file or a new PDF, depending on the operation.
// Image exports and plain conversions are finished inside the main loop, while create runs only
// collect temporary PDFs there, one CreatedFile record each, and save them after the loop. The
// helpers mark a failed or cancelled file themselves, and the loop then reads the summary's
// cancelled flag to choose between stopping and going on to the next file. A collected file gets
// its final mark when it is saved, or when the run is cancelled first.
struct CreatedFile {
    int index;
    QString temp;
    QString base;
    QString folder;
};

QString FailureText(BatchConvertFailure f)
{
    switch (f) {
    case BatchConvertFailure::Transfer:
        return BatchReasonText(BatchReason::DownloadFailed);
    case BatchConvertFailure::Cancelled:
        return BatchReasonText(BatchReason::Cancelled);
    default:
        return BatchReasonText(BatchReason::Refused);
    }
}

// Page images into a new folder named after the file.
void ExportImages(BatchRunContext& run, int i, bool png)
{
    const BatchFile& file = run.files[size_t(i)];
    // The image exporter is a replaceable service and may be unset; calling an empty std::function
    // would throw.
    if (!run.options.services.pageImages) {
        run.Failed(i, BatchReasonText(BatchReason::NotConvertible));
        return;
    }
    const QString parent = run.OutputFolder(file.path);
    const QString folder = FreeFolderPath(parent, PageImageBaseName(file.path));
    if (folder.isEmpty()) {
        run.Failed(i, BatchReasonText(BatchReason::NoFreeName));
        return;
    }
    // Declared outside the job because both the job and the page callback point to it, so it must
    // outlive the export call.
    std::atomic<int> stop{0};
    BatchImagesJob job;
    job.source = file.path;
    job.password = file.password;
    job.folder = folder;
    job.png = png;
    job.stop = &stop;
    // The exporter polls an int flag; the run's flag is mirrored into it between pages.
    job.onPage = [&run, &stop](int page, int count) {
        stop = run.Cancelled() ? 1 : 0;
        // Pages move the bar from 30 to 70: page 5 of 10 gives 30 + 200 / 10 = 50. The lower bound
        // of 1 keeps a zero page count from dividing by zero.
        run.report.Progress(30 + page * 40 / std::max(1, count));
    };
    const BatchImagesOutcome result = run.options.services.pageImages(job);
    // The folder is this run's own (it did not exist): a file cancelled half way leaves nothing.
    if (result.cancelled)
        QDir(folder).removeRecursively();
    else if (result.written == 0)
        QDir().rmdir(folder);
    if (result.cancelled) {
        run.SkipRest(i);
        return;
    }
    // One failed page fails the whole file, though the images already written stay in the folder.
    // An export that wrote nothing is a failure as well, even if the source opened.
    if (!result.opened || result.failed > 0 || result.written == 0) {
        run.Failed(i, result.error.isEmpty() ? BatchReasonText(BatchReason::CannotOpen) : result.error);
        return;
    }
    run.report.Progress(100);
    run.Done(i);
}

// One file through the service into `target`; false with the file marked when it failed.
bool ConvertTo(BatchRunContext& run, int i, const QString& service, const QString& target)
{
    if (!run.options.services.convert) {
        run.Failed(i, BatchReasonText(BatchReason::NotConvertible));
        return false;
    }
    BatchConvertJob job;
    job.source = run.files[size_t(i)].path;
    job.serviceName = service;
    job.ocrLanguages = run.options.ocrLanguages;
    job.pollIntervalMs = run.options.pollIntervalMs;
    job.accessToken = QString::fromStdString(run.options.accessToken);
    job.outputPath = target;
    const BatchConvertFailure failure =
        run.options.services.convert(job, run.cancel, [&run](int percent) { run.report.Progress(percent); });
    // Cancellation also returns false, but it marks this file and the rest as skipped; callers
    // tell it from a failure by the summary's cancelled flag.
    if (failure == BatchConvertFailure::Cancelled) {
        run.SkipRest(i);
        return false;
    }
    if (failure != BatchConvertFailure::None) {
        run.Failed(i, FailureText(failure));
        return false;
    }
    return true;
}

// Saves the collected create results one by one, or combined into one file.
void FinishCreate(BatchRunContext& run, const std::vector<CreatedFile>& created)
{
    // Conversion is over at this point, so the bar is set to the halfway mark for the saving that
    // follows.
    run.report.Progress(50);
    if (run.options.allInOne) {
        const EngineRef<IPdfEngineCombiner> combiner(PDSDK_NewPDFCombinner());
        std::vector<int> taken;
        for (const CreatedFile& c : created) {
            // A temporary PDF the combiner refuses fails its own source file, and the others are
            // still combined.
            if (const int r = combiner->AddFile(c.temp, c.base, nullptr); r == kCombineTaken)
                taken.push_back(c.index);
            else
                run.Failed(c.index, BatchLoadReason(r));
            QFile::remove(c.temp);
        }
        combiner->Combine(1);
        IPdfEngineDocument* result = combiner->GetResult();
        if (!result)
            return;
        // The combined file has many sources, so it goes to the chosen output folder and not to
        // the folder recorded for one of them.
        const QString output =
            FreeOutputPath(run.options.folder, QStringLiteral("VorelPDF_Combine"), QStringLiteral(".pdf"), run.sources);
        QString error = output.isEmpty() ? BatchReasonText(BatchReason::NoFreeName) : QString();
        if (error.isEmpty())
            error = SaveDocumentChecked(result, output, combiner->GetPageCount());
        // One output stands for all the files taken, so they succeed or fail together.
        for (int t : taken)
            error.isEmpty() ? run.Done(t) : run.Failed(t, error);
        if (error.isEmpty()) {
            run.Wrote(output);
            run.report.ResultPath(output);
        }
        return;
    }
    for (const CreatedFile& c : created) {
        EngineDocumentRef doc(PDSDK_NewDocument());
        QString error;
        // A result from the service is trusted only after it loads and shows at least one page;
        // otherwise its source file is marked as refused. The null test comes first, as the later
        // ones use the document.
        if (!doc || doc->Load(c.temp, 0) != kPdfLoadOk || doc->GetPageCount() <= 0) {
            error = BatchReasonText(BatchReason::Refused);
        } else {
            doc->SetInfo("Creator", QStringLiteral("VorelPDF"));
            doc->SetInfo("Producer", QStringLiteral("VorelPDF"));
            const QString output = FreeOutputPath(c.folder, c.base, QStringLiteral(".pdf"), run.sources);
            error = output.isEmpty() ? BatchReasonText(BatchReason::NoFreeName)
                                     : SaveDocumentChecked(doc.get(), output, doc->GetPageCount());
            if (error.isEmpty())
                run.Wrote(output);
        }
        // The document is released before its file is removed, since Windows can refuse to delete
        // a file that is still open.
        doc.reset();
        QFile::remove(c.temp);
        error.isEmpty() ? run.Done(c.index) : run.Failed(c.index, error);
    }
}

} // namespace

void RunConversion(BatchRunContext& run)
{
    const bool create = run.options.mode == kBatchCreate;
    // Results until they are saved; removed with everything left in it (after a kill, by the next start).
    RecordedTempFolder temporary(QDir::tempPath(), QStringLiteral("vorelpdf-convert-"));
    std::vector<CreatedFile> created;
    for (int i = 0; i < run.Count(); ++i) {
        if (run.Cancelled()) {
            // Collected files are converted but not yet saved, and they lie before i where
            // SkipRest does not reach, so they are marked as skipped here.
            for (const CreatedFile& c : created)
                run.Skipped(c.index, BatchReasonText(BatchReason::Cancelled));
            run.SkipRest(i);
            return;
        }
        const BatchFile& file = run.files[size_t(i)];
        const QFileInfo info(file.path);
        run.Begin(i, info.fileName());
        run.report.Progress(0);
        // A create run picks the operation for each file from its extension, so one batch can mix
        // source types; other runs use the one chosen operation throughout.
        const QString operation = create ? OperationForExtension(SourceExtension(file.path)) : run.options.operation;
        const QString folder = run.OutputFolder(file.path);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            run.Failed(i, BatchReasonText(BatchReason::NoFolder));
            continue;
        }
        // Image operations are handled before the task code check because they go to the page
        // image exporter, not to the conversion service.
        if (operation.compare(QLatin1String("pdf-to-png"), Qt::CaseInsensitive) == 0 ||
            operation.compare(QLatin1String("pdf-to-jpg"), Qt::CaseInsensitive) == 0) {
            ExportImages(run, i, operation.endsWith(QLatin1String("png"), Qt::CaseInsensitive));
            if (run.summary.cancelled)
                return;
            continue;
        }
        if (BatchTaskCode(operation) < 0) {
            run.Failed(i, BatchReasonText(BatchReason::NotConvertible));
            continue;
        }
        const QString base = BatchBaseName(file.path);
        if (create) {
            if (!temporary.isValid()) {
                run.Failed(i, BatchReasonText(BatchReason::WriteFailed));
                continue;
            }
            // Naming by list index keeps sources with equal base names apart: two files called
            // report become 0.pdf and 1.pdf.
            const QString temp = temporary.filePath(QString::number(i) + QStringLiteral(".pdf"));
            if (!ConvertTo(run, i, operation, temp)) {
                if (run.summary.cancelled) {
                    for (const CreatedFile& c : created)
                        run.Skipped(c.index, BatchReasonText(BatchReason::Cancelled));
                    return;
                }
                continue;
            }
            // The file is not marked done yet; FinishCreate does that once the PDF has its final
            // name.
            created.push_back({i, temp, base, folder});
            continue;
        }
        // The service reads the text and pictures out of the file: the owner's copy right.
        if (!BatchFileGrants(file, PdfRight::Copy)) {
            run.Failed(i, BatchReasonText(BatchReason::CopyForbidden));
            continue;
        }
        // With the extension ".pdf" and the base name scan, scan.pdf matches and is replaced. For
        // scan.PDF the extensions match without regard to case, but the full names differ, so it
        // takes the ordinary path below.
        if (run.options.sameFolder &&
            run.options.outputExt.compare(QLatin1String(".") + info.suffix(), Qt::CaseInsensitive) == 0 &&
            BatchBaseName(file.path) + run.options.outputExt == info.fileName()) {
            // The result takes the source's own name: it replaces the source only once it is
            // complete and has the source's pages.
            const QString temp = FreeOutputPath(folder, QStringLiteral(".") + base + QStringLiteral(".converting"),
                                                QStringLiteral(".pdf"), run.sources);
            WriteRecord record; // a killed run's result goes at the next start
            // The name is recorded before the conversion starts, so that a run killed in the
            // middle leaves a record of the file to clear.
            if (!temp.isEmpty())
                record.NameTemporary(temp);
            if (temp.isEmpty() || !ConvertTo(run, i, operation, temp)) {
                QFile::remove(temp);
                if (run.summary.cancelled)
                    return;
                // ConvertTo has already marked its own failures; only the missing name still needs
                // a reason here.
                if (temp.isEmpty())
                    run.Failed(i, BatchReasonText(BatchReason::NoFreeName));
                continue;
            }
            // The page count is read from the source while it is still in place, and its password
            // goes along for the check.
            const QString error = ReplaceWithChecked(temp, info.absoluteFilePath(),
                                                     BatchPageCount(file.path, file.password), file.password);
            if (!error.isEmpty()) {
                run.Failed(i, error);
                continue;
            }
            run.Wrote(info.absoluteFilePath());
            run.report.OutputFolder(folder);
            run.Done(i);
            continue;
        }
        // The source list is passed along so that the free name chosen does not fall on another
        // file of the batch.
        const QString target = FreeOutputPath(folder, base, run.options.outputExt, run.sources);
        if (target.isEmpty()) {
            run.Failed(i, BatchReasonText(BatchReason::NoFreeName));
            continue;
        }
        if (!ConvertTo(run, i, operation, target)) {
            if (run.summary.cancelled)
                return;
            continue;
        }
        if (run.options.sameFolder)
            run.report.OutputFolder(folder);
        run.Wrote(target);
        run.report.Progress(100);
        run.Done(i);
    }
    // Cancelled runs return from inside the loop and never get here, so none of their collected
    // PDFs is saved; the temporary folder goes with them.
    if (create)
        FinishCreate(run, created);
}
