#pragma once
// The protect (12814) and remove-security (12815) commands of the document window.

class CVorelPDFView;
class CVorelPDFDoc;
class CPasswordProtectionDlg;
class CPendingSecurity;

// Installs both commands and their update handlers on a new document window.
void InstallProtectCommands(CVorelPDFView& view);

// Gives the dialog the document's passwords: the permission password, and the open password the
// user opened with or, for a file opened with its owner password, the one the file gives back
// (or the note that it has one nobody here knows).
void PrepareProtectionDialog(CPasswordProtectionDlg& dialog, CVorelPDFDoc* doc);
// The protection chosen in the dialog (after IDOK) as the pending security of the next save.
void StoreProtection(const CPasswordProtectionDlg& dialog, CPendingSecurity* pending);
// Records the removal of all security for the next save. Needs owner access: without it the
// permission password is asked for, and when it is not given the user is told (text 34135) and
// nothing changes. True when the removal is recorded.
bool RecordSecurityRemoval(CVorelPDFDoc* doc);
