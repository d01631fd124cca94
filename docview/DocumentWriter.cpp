/*
 * Saves an engine document to disk with its pending security change. WriteDocumentFile gives
 * WriteBesideThenReplace a callback that prepares a creator on the document, applies the security
 * change and then saves to the path it is handed, in that order. The callback returns just an
 * outcome, so its error text travels out through a captured string.
 */
#include "docview/DocumentWriter.h"

#include "docview/EngineHandles.h"
#include "docview/PendingSecurity.h"
#include "docview/SaveProgress.h"
#include "engine/PdfCreator.h"

namespace {

// Hands the pending security change to the creator; the UTF-8 copies of the passwords are wiped at once.
bool ApplySecurity(IPdfEngineCreator* creator, const CPendingSecurity& security)
{
    if (security.Action == CPendingSecurity::ActionRemove) {
        creator->ResetSecurity();
        return true;
    }
    // With neither action pending, the creator's security is left untouched, and that counts as
    // success.
    if (security.Action != CPendingSecurity::ActionProtect)
        return true;
    QByteArray open = security.OpenPwdChanged ? security.OpenPassword.toUtf8() : QByteArray();
    QByteArray perm = security.PermPwdChanged ? security.PermPassword.toUtf8() : QByteArray();
    creator->ResetSecurity();
    const int ok = creator->SetPasswordSecurity(security.Permissions, perm.constData(), open.constData(),
                                                security.Algorithm, security.KeyLength, security.EncryptMetadata);
    // Wiped only after the engine call, which gets raw pointers into both arrays; its result is
    // kept in ok, so a refused call wipes them too.
    WipeSecret(open);
    WipeSecret(perm);
    return ok != 0;
}

} // namespace

WriteResult WriteDocumentFile(IPdfEngineDocument* doc, const CPendingSecurity& security, const QString& target,
                              CTransferCallback* progress)
{
    QString engineError;
    WriteResult result = WriteBesideThenReplace(target, [&](const QString& temp) {
        EngineRef<IPdfEngineCreator> creator(PDSDK_NewCreator());
        if (!doc || !creator || !creator->Begin(doc, 12)) {
            engineError = QStringLiteral("The document could not be prepared for writing.");
            return WriteOutcome::Failed;
        }
        if (!ApplySecurity(creator.get(), security)) {
            engineError = QStringLiteral("The security settings could not be applied.");
            return WriteOutcome::Failed;
        }
        CSavePause pause;
        pause.Start(50);
        const int ok = creator->SaveAs(temp, &pause, progress);
        // Cancel and failure are told apart: a write error must never pass for a finished file.
        if ((progress && progress->IsCancelled()) || creator->GetLastStatus() == kPdfSaveCancelled)
            return WriteOutcome::Cancelled;
        // Success needs both signs: a nonzero return with a status other than kPdfSaveOk still
        // fails.
        if (!ok || creator->GetLastStatus() != kPdfSaveOk) {
            engineError = creator->GetLastError();
            if (engineError.isEmpty())
                engineError = QStringLiteral("The document could not be written.");
            return WriteOutcome::Failed;
        }
        return WriteOutcome::Written;
    });
    // When the callback returned Written but the outcome is Failed, engineError is empty and the
    // error already in the result stays.
    if (result.outcome == WriteOutcome::Failed && !engineError.isEmpty())
        result.error = engineError;
    return result;
}
