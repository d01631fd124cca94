// Sending the document by e-mail through the mail layer the program was built with.
#include "mail/MailCommand.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

bool CanSendByMail(CVorelPDFDoc* doc)
{
    const CVorelPDFApp* app = GetVorelApp();
    return doc && app && app->CanSendMail() && !doc->GetPathName().isEmpty() && !doc->IsCreatedInMemory();
}

int SendByMail(CVorelPDFDoc* doc, CWnd* owner)
{
    CVorelPDFApp* app = GetVorelApp();
    if (!doc || !app || doc->GetPathName().isEmpty() || !QFileInfo(doc->GetPathName()).isFile())
        return 0;
    // The mail carries the file as saved: changes not saved yet are saved first, or left out knowingly.
    if (doc->IsModified()) {
        const int answer = MessageBox(owner, LoadLangString(IDS_MAIL_UNSAVED_CHANGES).arg(doc->GetTitle()), QString(),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDYES && answer != IDNO)
            return 0;
        if (answer == IDYES && (doc->Save() != 1 || doc->GetPathName().isEmpty()))
            return 0;
    }
    QString error;
    const int code = app->SendMail(doc->GetPathName(), doc->GetTitle() + QStringLiteral(".pdf"), &error);
    if (code == 0 || code == 1)
        return 1;
    MessageBox(owner, error.isEmpty() ? LoadLangString(IDS_MAIL_NOT_HANDED) : error, QString(), MB_OK | MB_ICONERROR);
    return 0;
}

void InstallMailCommand(CVorelPDFView& view)
{
    CVorelPDFView* v = &view;
    v->AddCommand(
        ID_FILE_SEND_MAIL, [v] { SendByMail(v->GetDocument(), v); },
        [v](CCmdUI* ui) { ui->Enable(CanSendByMail(v->GetDocument())); });
}
