#pragma once
// The split command (12810): splits the document as it stands into part files.

class CVorelPDFView;
class CVorelPDFDoc;
class CWnd;
class CSplitPDFDlg;
class QString;

// Runs the dialogs, then the split under a progress window, then shows the output folder.
void SplitDocument(CVorelPDFDoc* doc, CWnd* owner);
// The same with the dialogs already answered (what the command does after the dialog's OK).
void SplitDocumentAs(CVorelPDFDoc* doc, const CSplitPDFDlg& choices, CWnd* owner);
// A new folder for the parts: `<parent>/<name>`, else `<name>1` ... `<name>1000`. Empty with
// `error` set when none can be made.
QString MakeSplitOutputFolder(const QString& parent, const QString& name, QString* error);

// Adds the command to a host view, enabled while it shows a document with pages.
void InstallSplitCommand(CVorelPDFView& view);
