// Page design: the design handed in by a page-design dialog added to, updated on or removed from
// each file. The document that dialog belongs to is changed through the editor (on the
// user-interface thread, undoably); every other file through a private document of the worker.
#include "batchrun/BatchOutputs.h"
#include "batchrun/BatchRunContext.h"
#include "batchrun/BatchTasks.h"
#include "document/DesignSourceFile.h"
#include "document/PendingSecurity.h"
#include "engine/EngineHandles.h"
#include "engine/PageDesignCopy.h"
#include "engine/PageDesignTokens.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPage.h"
#include "engine/PdfPageDesigner.h"
#include "engine/PdfPermissions.h"
#include "platform/Rounding.h"

#include <memory>

namespace {

using PrivateDocument = EngineDocumentRef;

// Opens a file with its stored password, asking the user (three tries) while it is refused. The
// password that opened it in *used.
int OpenWithPassword(BatchRunContext& run, const BatchFile& file, IPdfEngineDocument* doc, QByteArray* used)
{
    *used = file.password;
    if (!file.password.isEmpty())
        doc->SetPassword(file.password);
    int r = doc->Load(file.path, 0);
    for (int tries = 0; r == kPdfLoadPassword && tries < 3 && !run.Cancelled(); ++tries) {
        QString typed;
        if (!run.report.AskPassword(file.path, &typed))
            break;
        *used = typed.toUtf8();
        doc->SetPassword(*used);
        r = doc->Load(file.path, 0);
    }
    if (r == kPdfLoadOk)
        doc->CheckPages(); // a long tree checked whole: the range counts the pages stamped
    return r;
}

// Stamps or removes the kind on the pages of its range; false when cancelled.
bool ChangePages(BatchRunContext& run, IPdfEngineDocument* doc, IPdfEnginePageDesigner* designer, int kind,
                 int* applied)
{
    const int count = doc->GetPageCount();
    int start = -1, end = -1, odd = 0, even = 0;
    designer->GetPageRange(kind, &start, &end, &odd, &even);
    const int action = run.options.designAction;
    // Removal takes the kind off every page; Bates numbers never stack, so adding replaces them.
    const std::vector<int> pages = action == 2 ? pagedesign::PagesOfRange(count, -1, -1, 1, 1)
                                               : pagedesign::PagesOfRange(count, start, end, odd, even);
    const bool removeFirst = action == 1 || kind == kDesignBates;
    for (int k : pages) {
        if (run.Cancelled())
            return false;
        if (const EngineRef<IPdfEnginePage> page{doc->GetPage(k)}) {
            if (!page->IsLoaded())
                page->Load();
            int changed = 0;
            if (action == 2 || removeFirst)
                changed |= designer->RemoveFromPage(page.get(), kind);
            if (action != 2 && designer->ApplyToPage(page.get(), k, kind)) {
                changed = 1;
                ++*applied;
            }
            if (changed)
                page->Regenerate();
        }
        run.report.Progress(RoundToInt((k + 1) * 100.0 / count / 2));
    }
    return true;
}

} // namespace

void RunPageDesign(BatchRunContext& run)
{
    const int kind = BatchDesignKind(run.options.mode);
    IPdfEnginePageDesigner* designer = run.options.designer;
    const int action = run.options.designAction;
    if (!designer || kind < 0 || action < 0 || action > 2 || (action != 2 && !designer->HasContent(kind))) {
        for (int i = 0; i < run.Count(); ++i)
            run.Failed(i, BatchReasonText(BatchReason::NoDesign));
        return;
    }
    // A page of a protected PDF stamped as the design never goes into a file protected less.
    const EngineDocumentRef source = action != 2 ? OpenDesignSourceFile(designer, kind) : EngineDocumentRef();
    IPdfEngineDocument* editorDoc = designer->GetDocument();
    const QString editorPath = editorDoc ? QFileInfo(editorDoc->GetPath()).absoluteFilePath() : QString();
    for (int i = 0; i < run.Count(); ++i) {
        if (run.Cancelled()) {
            run.SkipRest(i);
            return;
        }
        const BatchFile& file = run.files[size_t(i)];
        const QFileInfo info(file.path);
        run.Begin(i, info.fileName());
        const QString folder = run.UsableFolder(i);
        if (folder.isEmpty())
            continue;
        const QString name = info.fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString target = run.options.sameFolder
                                   ? info.absoluteFilePath()
                                   : FreeOutputPath(folder, dot > 0 ? name.left(dot) : name,
                                                    dot > 0 ? name.mid(dot) : QString(), run.sources);
        if (target.isEmpty()) {
            run.Failed(i, BatchReasonText(BatchReason::NoFreeName));
            continue;
        }
        if (!editorPath.isEmpty() && info.absoluteFilePath() == editorPath) {
            // The editor's own document: changed there (undoable); a copy is written elsewhere.
            const QString error =
                run.report.DesignOpenDocument(run.options.sameFolder ? QString() : target, kind, action);
            if (!error.isEmpty()) {
                run.Failed(i, error);
            } else if (run.options.sameFolder) {
                run.Done(i, BatchReasonText(BatchReason::ChangedInEditor));
            } else {
                run.Wrote(target);
                run.Done(i);
            }
            run.report.Progress(100);
            continue;
        }
        PrivateDocument doc(PDSDK_NewDocument());
        QByteArray password;
        const int r = doc ? OpenWithPassword(run, file, doc.get(), &password) : kPdfLoadFileError;
        if (r != kPdfLoadOk) {
            run.Failed(i, BatchLoadReason(r));
            continue;
        }
        // Stamping changes the file, and with "Same as origin folder" writes over it: the owner's
        // modify right, or the permission password as the file's password.
        if (!PdfDocumentGrants(doc.get(), PdfRight::Modify)) {
            run.Failed(i, BatchReasonText(BatchReason::ChangeForbidden));
            continue;
        }
        if (source && !ProtectionCovers(doc->GetProtection(), source->GetProtection())) {
            run.Failed(i, BatchReasonText(BatchReason::DesignSourceProtected));
            continue;
        }
        const int count = doc->GetPageCount();
        if (count <= 0) {
            run.Failed(i, BatchReasonText(BatchReason::NoPages));
            continue;
        }
        IPdfEnginePageDesigner* own = doc->GetPageDesigner();
        if (!own || !PDSDK_CopyPageDesign(designer, own, kind)) {
            run.Failed(i, BatchReasonText(BatchReason::NoDesign));
            continue;
        }
        int applied = 0;
        if (!ChangePages(run, doc.get(), own, kind, &applied)) {
            run.SkipRest(i);
            return;
        }
        if (action != 2 && applied == 0) {
            run.Failed(i, BatchReasonText(BatchReason::NoDesign));
            continue;
        }
        const QString error =
            SaveDocumentChecked(doc.get(), target, count, run.options.designWritten, password, file.path);
        doc.reset();
        if (!error.isEmpty()) {
            run.Failed(i, error);
            continue;
        }
        run.Wrote(target);
        run.Done(i);
        run.report.Progress(100);
    }
}
