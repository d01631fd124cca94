#include "protect/ProtectCommands.h"

#include "app/Language.h"
#include "document/PendingSecurity.h"
#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "engine/PdfDocument.h"
#include "engine/QpdfSecurity.h"
#include "frame/MainFrame.h"
#include "platform/CmdTarget.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "protect/DocumentPropertiesDlg.h"
#include "protect/EncryptChooserDlg.h"
#include "protect/PasswordProtectionDlg.h"
#include "protect/SecurityPrompts.h"
#include "resources/ResourceIds.h"

namespace {

// Offers to save at once; the save reports its own failure and keeps the change pending.
void ShowSaveHint(CVorelPDFDoc* doc, const QString& text)
{
    CPasswordSaveHintDlg hint;
    hint.m_strText = text;
    if (hint.DoModal() == IDOK)
        doc->Save();
}

// Owner access, asking for the permission password when the user has none yet.
bool EnsureOwnerAccess(CVorelPDFDoc* doc)
{
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    if (engine && engine->IsOwnerAccess())
        return true;
    doc->PromptPermissionPassword();
    if (doc->HasOwnerAccess())
        return true;
    AfxMessageBox(LoadLangString(IDS_DOCUMENT_PROTECTED), MB_OK | MB_ICONINFORMATION);
    return false;
}

void RunProtection(CVorelPDFDoc* doc, int tab)
{
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    if (!doc->GetPassword().isEmpty()) {
        CChangeSecurityPromptDlg prompt;
        if (prompt.DoModal() != IDOK)
            return;
    }
    // Changing either password or the rights of a protected file needs its permission password.
    if (!EnsureOwnerAccess(doc))
        return;

    CPasswordProtectionDlg dialog(tab);
    PrepareProtectionDialog(dialog, doc);
    dialog.SetDocument(engine);
    if (dialog.DoModal() != IDOK)
        return;

    StoreProtection(dialog, doc->GetPendingSecurity());
    doc->SetModified(1);
    ShowSaveHint(doc, dialog.m_bOpenPwdChanged && !dialog.m_strOpenPassword.isEmpty()
                          ? LoadLangString(IDS_PROTECTED_WITH_OPEN_PASSWORD)
                          : QString());
}

void RemoveSecurity(CVorelPDFDoc* doc);

struct OpenPasswordOfFile {
    QString password;     // the open password, when the file gives it back
    bool unknown = false; // the file has one that stays unknown
};

OpenPasswordOfFile FindOpenPassword(CVorelPDFDoc* doc)
{
    OpenPasswordOfFile result;
    QByteArray owner = doc->GetOwnerPassword().toUtf8();
    QpdfOpenPassword found = QpdfFindOpenPassword(doc->GetPathName(), owner);
    WipeSecret(owner);
    if (found.exists) {
        result.unknown = !found.known;
        result.password = QString::fromUtf8(found.password);
    }
    WipeSecret(found.password);
    return result;
}

void ShowProperties(CVorelPDFDoc* doc, int tab)
{
    CDocumentPropertiesDlg dialog;
    dialog.m_pDocServices = doc;
    dialog.m_nInitialTab = tab;
    dialog.m_changeSetting = [doc] { RunProtection(doc, 0); };
    dialog.m_removeSecurity = [doc] { RemoveSecurity(doc); };
    dialog.DoModal();
}

void OnProtect(CVorelPDFView& view)
{
    CVorelPDFDoc* doc = view.GetDocument();
    CMainFrame* frame = GetAppMainFrame();
    if (!doc || !doc->GetEngineDocument() || !frame)
        return;
    CRect button;
    frame->GetToolButtonRect(ID_PROTECT_PASSWORD, &button);
    CEncryptChooserDlg chooser(&view);
    chooser.m_bPropertiesAvailable = true;
    chooser.m_ptAnchor = CPoint(button.left + button.Width() / 2, button.bottom + 1);
    const INT_PTR tile = chooser.DoModal();
    frame->ReleaseToolButton(ID_PROTECT_PASSWORD);
    if (tile == IDC_ENCRYPT_CHOOSER_TILE_OPEN || tile == IDC_ENCRYPT_CHOOSER_TILE_PERMISSION)
        RunProtection(doc, tile == IDC_ENCRYPT_CHOOSER_TILE_PERMISSION ? 1 : 0);
    else if (tile == IDC_ENCRYPT_CHOOSER_TILE_PROPERTIES)
        ShowProperties(doc, 1);
}

void RemoveSecurity(CVorelPDFDoc* doc)
{
    CRemovePasswordPromptDlg prompt;
    if (prompt.DoModal() == IDCANCEL)
        return;
    if (!RecordSecurityRemoval(doc))
        return;
    ShowSaveHint(doc, LoadLangString(IDS_SECURITY_REMOVED));
}

void OnRemoveSecurity(CVorelPDFView& view)
{
    CVorelPDFDoc* doc = view.GetDocument();
    if (doc && doc->GetEngineDocument())
        RemoveSecurity(doc);
}

} // namespace

void PrepareProtectionDialog(CPasswordProtectionDlg& dialog, CVorelPDFDoc* doc)
{
    // Opened with the owner password: typed, or the empty one of a file whose owner password is
    // empty, which opens without asking and with the owner's rights.
    IPdfEngineDocument* engine = doc->GetEngineDocument();
    const bool ownerFromOpening =
        doc->GetOwnerPassword() == doc->GetPassword() &&
        (!doc->GetOwnerPassword().isEmpty() || (engine && engine->IsEncrypted() && engine->IsOwnerAccess()));
    dialog.m_strPermPassword = doc->GetOwnerPassword();
    dialog.m_strOpenPassword = ownerFromOpening ? QString() : doc->GetPassword();
    if (ownerFromOpening) {
        // Opened with the owner password: the open password the file has is not the one typed. The
        // older formats give it back; 256-bit AES keeps it unknown, and the dialog then keeps it.
        const OpenPasswordOfFile found = FindOpenPassword(doc);
        dialog.m_strOpenPassword = found.password;
        dialog.m_bOpenPasswordUnknown = found.unknown;
    }
}

void StoreProtection(const CPasswordProtectionDlg& dialog, CPendingSecurity* pending)
{
    pending->Clear();
    pending->Action = CPendingSecurity::ActionProtect;
    pending->OpenPwdChanged = dialog.m_bOpenPwdChanged;
    pending->PermPwdChanged = dialog.m_bPermPwdChanged;
    pending->OpenPassword = dialog.m_strOpenPassword;
    pending->PermPassword = dialog.m_strPermPassword;
    pending->Permissions = dialog.m_nPermissions;
    pending->Algorithm = dialog.m_nAlgorithm;
    pending->KeyLength = dialog.m_nKeyLength;
    pending->EncryptMetadata = dialog.m_bNoMetadataEncryption ? 0 : 1;
    pending->KeepOpenPassword = dialog.m_bKeepOpenPassword;
}

bool RecordSecurityRemoval(CVorelPDFDoc* doc)
{
    if (!doc || !doc->GetEngineDocument() || !EnsureOwnerAccess(doc))
        return false;
    CPendingSecurity* pending = doc->GetPendingSecurity();
    pending->ClearPasswords();
    pending->Action = CPendingSecurity::ActionRemove;
    doc->SetModified(1);
    return true;
}

void InstallProtectCommands(CVorelPDFView& view)
{
    CVorelPDFView* v = &view;
    v->AddCommand(
        ID_PROTECT_PASSWORD, [v] { OnProtect(*v); },
        [v](CCmdUI* ui) {
            CVorelPDFDoc* doc = v->GetDocument();
            ui->Enable(doc && doc->GetEngineDocument());
        });
    for (UINT id : {ID_FILE_PROPERTIES, ID_DOC_PROPERTIES})
        v->AddCommand(
            id,
            [v] {
                if (CVorelPDFDoc* doc = v->GetDocument(); doc && doc->GetEngineDocument())
                    ShowProperties(doc, 0);
            },
            [v](CCmdUI* ui) { ui->Enable(v->GetDocument() && v->GetDocument()->GetEngineDocument()); });
    // Every encrypted file, also one that opened without a password (it restricts rights only).
    v->AddCommand(
        ID_PROTECT_REMOVE_PASSWORD, [v] { OnRemoveSecurity(*v); },
        [v](CCmdUI* ui) {
            CVorelPDFDoc* doc = v->GetDocument();
            IPdfEngineDocument* engine = doc ? doc->GetEngineDocument() : nullptr;
            ui->Enable(engine && engine->IsEncrypted());
        });
}
