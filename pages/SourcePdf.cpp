#include "pages/SourcePdf.h"

#include "app/Language.h"
#include "document/DocPrompts.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

EngineDocumentRef OpenSourcePdf(CWnd* owner, IDocPrompts* prompts, const QString& path, const QString& ownPath)
{
    const QFileInfo file(path);
    if (!ownPath.isEmpty() && file.exists() && file.canonicalFilePath() == QFileInfo(ownPath).canonicalFilePath()) {
        MessageBox(owner, LoadLangString(IDS_SOURCE_IS_DOCUMENT), QString(), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc)
        return nullptr;
    int status = doc->Load(path, 0);
    for (int round = 0; status == kPdfLoadPassword && round < 3; ++round) {
        QString password;
        if (!prompts || !prompts->AskOpenPassword(file.fileName(), &password))
            return nullptr; // cancelled: nothing to report
        doc->SetPassword(password.toUtf8());
        status = doc->Load(path, 0);
    }
    if (status == kPdfLoadOk && doc->GetPageCount() > 0)
        return doc;
    doc.reset();
    if (!prompts)
        return nullptr;
    // Three wrong passwords end as a file that cannot be opened, as a damaged one does.
    if (status == kPdfLoadFileError)
        prompts->ShowFileUnreadable(path);
    else
        prompts->ShowOpenError(path);
    return nullptr;
}
