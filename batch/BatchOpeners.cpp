/*
 * Opens the batch dialog for a mode. OpenerFor supplies the caption and output extension that
 * belong to the mode, the two public functions decide whether these or the caller's own values
 * win, and Run puts them into a stack-built dialog and shows it modally, so the calls return only
 * after the dialog has closed.
 */
#include "batch/BatchOpeners.h"

#include "app/Language.h"
#include "batch/MultiplDlg.h"
#include "batchrun/BatchTasks.h"
#include "docview/VorelPDFView.h"
#include "resources/ResourceIds.h"

namespace {

struct Opener {
    int mode;
    UINT titleId;
    const char* title;
    const char* extension;
};

Opener OpenerFor(int mode, const QString& operation)
{
    switch (mode) {
    case kBatchConvert:
        // The extension follows the task: the suffix of its table row, or .docx when the operation
        // matches no row.
        return {mode, IDS_PDF_WORD, "PDF to Word",
                FindBatchTaskRow(operation) >= 0 ? BatchTaskTable()[size_t(FindBatchTaskRow(operation))].suffix
                                                 : ".docx"};
    case kBatchCreate:
        return {mode, IDS_CREATE_PDF, "Create PDF", ".pdf"};
    case kBatchOcr:
        return {mode, IDS_TITLE_OCR, "Recognize Text", ".pdf"};
    case kBatchCombine:
        return {mode, IDS_COMBINE_PDF, "Combine PDF", ".pdf"};
    case kBatchSplit:
        return {mode, IDS_SPLIT_PDF, "Split PDF", ".pdf"};
    case kBatchCompress:
        return {mode, IDS_COMPRESS, "Compress", ".pdf"};
    default:
        return {mode, 0, "", ""};
    }
}

} // namespace

namespace {

void Run(int mode, const QString& operation, const QString& title, const QString& outputExt,
         IPdfEnginePageDesigner* designer)
{
    // The fields must be set before DoModal, because the dialog reads mode, operation and title
    // while it initialises.
    CMultiplDlg dlg;
    dlg.m_nMode = mode;
    dlg.m_strOperation = operation;
    dlg.m_strTitle = title;
    dlg.m_strOutputExt = outputExt;
    if (designer)
        dlg.SetPageDesigner(designer);
    dlg.DoModal();
}

} // namespace

void RunBatchDialog(int mode, const QString& operation, IPdfEnginePageDesigner* designer)
{
    const Opener opener = OpenerFor(mode, operation);
    QString title;
    // A mode without a title id keeps an empty title here, and the dialog then falls back to its
    // own window title.
    if (opener.titleId) {
        title = LoadLangString(opener.titleId);
        if (title.isEmpty())
            title = QString::fromUtf8(opener.title);
    }
    Run(mode, operation, title, QString::fromLatin1(opener.extension), designer);
}

void RunBatchDialogAs(int mode, const QString& operation, const QString& title, const QString& outputExt)
{
    // The mode's values are looked up first, then replaced one by one by the non-empty arguments.
    const Opener opener = OpenerFor(mode, operation);
    Run(mode, operation, title.isEmpty() ? LoadLangString(opener.titleId) : title,
        outputExt.isEmpty() ? QString::fromLatin1(opener.extension) : outputExt, nullptr);
}

void InstallBatchCommands(CVorelPDFView& view)
{
    auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    view.AddCommand(
        ID_COMPRESS, [] { RunBatchDialog(kBatchCombine, QStringLiteral("combin")); }, always);
    for (UINT id : {UINT(ID_CREATE_PDF), UINT(ID_CREATE_FROM_FILE)})
        view.AddCommand(
            id, [] { RunBatchDialog(kBatchCreate, QString()); }, always);
}
