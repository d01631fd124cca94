#pragma once
// The send-by-mail command of a document window (a view extension): the document's file handed to
// the desktop's mail client through the application.

class CVorelPDFDoc;
class CVorelPDFView;
class CWnd;

// Whether the document has a file to send and the program a way to send it.
bool CanSendByMail(CVorelPDFDoc* doc);
// Hands the document's file to the desktop's mail client as "<title>.pdf"; a failure is shown over
// `owner`. 1 when the mail client took it (or the user cancelled there), else 0.
int SendByMail(CVorelPDFDoc* doc, CWnd* owner);

void InstallMailCommand(CVorelPDFView& view);
