#include "document/DocumentWriter.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "resources/ResourceIds.h"

#include "document/PendingSecurity.h"
#include "document/SaveProgress.h"
#include "engine/EngineHandles.h"
#include "engine/PdfCreator.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Hands the pending security change to the creator; the UTF-8 copies of the passwords are wiped at once.
bool ApplySecurity(IPdfEngineCreator* creator, const CPendingSecurity& security)
{
    if (security.Action == CPendingSecurity::ActionRemove) {
        creator->ResetSecurity();
        return true;
    }
    if (security.Action != CPendingSecurity::ActionProtect)
        return true;
    if (security.KeepOpenPassword) {
        creator->KeepPasswordsWithPermissions(security.Permissions, security.EncryptMetadata);
        return true;
    }
    QByteArray open = security.OpenPwdChanged ? security.OpenPassword.toUtf8() : QByteArray();
    QByteArray perm = security.PermPwdChanged ? security.PermPassword.toUtf8() : QByteArray();
    creator->ResetSecurity();
    const int ok = creator->SetPasswordSecurity(security.Permissions, perm.constData(), open.constData(),
                                                security.Algorithm, security.KeyLength, security.EncryptMetadata);
    WipeSecret(open);
    WipeSecret(perm);
    return ok != 0;
}

// Reads the written file back: a writer that reported success over content it could not read (a source file
// damaged under the program, say) must not replace the user's file.
bool ReadsBackWhole(const QString& path, const QString& password, int expectedPages)
{
    EngineDocumentRef check(PDSDK_NewDocument());
    if (!check)
        return false;
    QByteArray utf8 = password.toUtf8();
    check->SetPassword(utf8);
    WipeSecret(utf8);
    return check->Load(path, 0) == kPdfLoadOk && check->GetPageCount() == expectedPages;
}

} // namespace

WriteResult WriteDocumentFile(IPdfEngineDocument* doc, const CPendingSecurity& security, const QString& password,
                              const QString& target, CSaveProgress* progress)
{
    QString engineError;
    WriteResult result = WriteBesideThenReplace(target, [&](const QString& temp) {
        EngineRef<IPdfEngineCreator> creator(PDSDK_NewCreator());
        // A document without pages has lost its content (its file was damaged under it): nothing worth a file.
        if (doc && doc->GetPageCount() <= 0) {
            engineError = LoadLangString(IDS_SAVE_NO_PAGES_LEFT);
            return WriteOutcome::Failed;
        }
        if (!doc || !creator || !creator->Begin(doc, 12)) {
            engineError = LoadLangString(IDS_SAVE_NOT_PREPARED);
            return WriteOutcome::Failed;
        }
        if (!ApplySecurity(creator.get(), security)) {
            engineError = LoadLangString(IDS_SAVE_SECURITY_NOT_APPLIED);
            return WriteOutcome::Failed;
        }
        CSavePause pause;
        pause.Start(50);
        const int ok = creator->SaveAs(temp, &pause, progress);
        // Cancel and failure are told apart: a write error must never pass for a finished file.
        if ((progress && progress->Settle()) || creator->GetLastStatus() == kPdfSaveCancelled)
            return WriteOutcome::Cancelled;
        if (creator->GetLastStatus() == kPdfSaveNoSpace) {
            // Named by what the user can change: the disk of the file's folder, not the work file.
            const QFileInfo file(ResolveLinks(target));
            engineError = LoadLangString(IDS_REASON_DISK_FULL)
                              .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName());
            return WriteOutcome::Failed;
        }
        if (!ok || creator->GetLastStatus() != kPdfSaveOk) {
            engineError = TranslateEngineReason(creator->GetLastError());
            if (engineError.isEmpty())
                engineError = LoadLangString(IDS_SAVE_NOT_WRITTEN);
            return WriteOutcome::Failed;
        }
        QString newPassword = password;
        if (security.Action == CPendingSecurity::ActionRemove)
            newPassword.clear();
        else if (security.Action == CPendingSecurity::ActionProtect && security.KeepOpenPassword)
            newPassword = security.PermPassword; // the open password stays unknown: the owner's reads it
        else if (security.Action == CPendingSecurity::ActionProtect)
            newPassword = security.OpenPassword; // the open password the file was just written with
        const bool whole = ReadsBackWhole(temp, newPassword, doc->GetPageCount());
        WipeSecret(newPassword);
        if (!whole) {
            engineError = LoadLangString(IDS_SAVE_NOT_READ_BACK);
            return WriteOutcome::Failed;
        }
        return WriteOutcome::Written;
    });
    if (result.outcome == WriteOutcome::Failed && !engineError.isEmpty())
        result.error = engineError;
    return result;
}
