#pragma once
// Where the batch dialog opens from: the document window's combine and create commands, the main
// window's create-from-files menu items, the start page's tiles and the page-design dialogs'
// "Apply to Multiple...".

#include <QString>

class CVorelPDFView;
class IPdfEnginePageDesigner;

// Runs the batch dialog modally in a mode (BatchMode) with the opener's task; the caption and
// output extension follow the mode. A page-design mode takes the designer of the dialog that
// opened it (not owned).
void RunBatchDialog(int mode, const QString& operation, IPdfEnginePageDesigner* designer = nullptr);

// The same with the caption and output extension the opener gives (the start page's tiles).
void RunBatchDialogAs(int mode, const QString& operation, const QString& title, const QString& outputExt);

// Combine (12828) and Create PDF (33948, 34172) in every document window.
void InstallBatchCommands(CVorelPDFView& view);
