// Sending the document by e-mail through the mail layer the program was built with.
#include "document/VorelPDFDoc.h"

#include "app/VorelPDFApp.h"
#include "platform/MessageBox.h"

#include <QFileInfo>

bool CVorelPDFDoc::CanSendByEmail() const
{
    const CVorelPDFApp* app = GetVorelApp();
    return app && app->CanSendMail() && !m_pathName.isEmpty() && !m_createdInMemory;
}

int CVorelPDFDoc::SendByEmail(CWnd* owner)
{
    CVorelPDFApp* app = GetVorelApp();
    if (!app || m_pathName.isEmpty() || !QFileInfo(m_pathName).isFile())
        return 0;
    // The mail carries the file as saved.
    QString error;
    const int code = app->SendMail(m_pathName, m_title + QStringLiteral(".pdf"), &error);
    if (code == 0 || code == 1)
        return 1;
    MessageBox(owner, error.isEmpty() ? QStringLiteral("The document could not be handed to the mail program.") : error,
               QString(), MB_OK | MB_ICONERROR);
    return 0;
}
