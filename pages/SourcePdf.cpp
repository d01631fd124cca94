#include "pages/SourcePdf.h"

#include "app/Language.h"
#include "document/DocPrompts.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "pages/PageRanges.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

namespace {

void TellUnreadablePages(const IPdfEngineDocument& doc, const QString& path, IDocPrompts* prompts)
{
    const int lost = doc.GetUnreadablePageCount();
    if (lost <= 0)
        return;
    const PdfPageTreeMend mend = doc.GetPageTreeMend();
    if (mend.renumbered || int(mend.removed.size()) != lost) {
        prompts->ShowPagesUnreadable(path, lost); // a tree mended as it was read: only the count is known
        return;
    }
    QString pages = BuildPageRangeText(mend.removed, -1);
    pages.chop(1); // the last item's comma
    prompts->ShowSourcePagesUnreadable(path, pages.replace(QLatin1Char(','), QStringLiteral(", ")));
}

} // namespace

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
    if (status == kPdfLoadOk && doc->GetPageCount() > 0) {
        // A long tree is checked whole before its pages are offered, and those it lacks are named.
        doc->CheckPages();
        if (prompts)
            TellUnreadablePages(*doc, path, prompts);
        if (doc->GetPageCount() > 0)
            return doc;
    }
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
