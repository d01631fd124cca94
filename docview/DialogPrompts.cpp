/*
 * Puts a document's questions and messages on screen, mostly as modal dialogs and message boxes
 * that return once the user has answered. The Ask methods return true only when the user accepts,
 * and those with an output pointer write to it only then, so a cancelled prompt leaves the
 * caller's value alone. Saving progress is the exception: it is handed out as an object that the
 * caller keeps.
 */
#include "docview/DialogPrompts.h"
#include "app/Language.h"
#include "document/DocPrompts.h"
#include "document/OpenFailure.h"
#include "document/PendingSecurity.h"
#include "docview/DocDialogs.h"
#include "docview/SaveProgressPopup.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Holds no data: each dialog is a local of one call, so no answer carries over to the next prompt.
class CDialogPrompts : public IDocPrompts {
public:
    bool AskOpenPassword(const QString& displayName, QString* password) override
    {
        return AskPassword(displayName, QString(), password);
    }

    bool AskOpenPasswordAgain(const QString& displayName, QString* password) override
    {
        // Only the message differs from the first prompt, which passes an empty one; counting the
        // attempts is left to the caller.
        return AskPassword(displayName, LoadLangString(IDS_WRONG_OPEN_PASSWORD).arg(displayName), password);
    }

    static bool AskPassword(const QString& displayName, const QString& message, QString* password)
    {
        CUnlockPwdDlg dlg(nullptr);
        dlg.SetStrings(displayName, message, QString());
        if (dlg.DoModal() != IDOK)
            return false;
        *password = dlg.m_strPassword;
        return true;
    }

    bool AskPermissionPassword(QString* password) override
    {
        CUnlockPwdDlg dlg(nullptr);
        // Both fields must be set before DoModal, which returns only after the user has finished
        // with the dialog.
        dlg.m_nMode = 1;
        dlg.m_bDimOwner = 1;
        if (dlg.DoModal() != IDOK)
            return false;
        *password = dlg.m_strPassword;
        return true;
    }

    void ShowOpenError(const QString& path) override { ShowOpenFailure(path); }

    void ShowRepaired(const QString& path) override
    {
        AfxMessageBox(LoadLangString(IDS_OPEN_REPAIRED).arg(QFileInfo(path).fileName()), MB_OK | MB_ICONWARNING);
    }

    void ShowPagesNotChanged() override
    {
        AfxMessageBox(LoadLangString(IDS_PAGES_NOT_CHANGED), MB_OK | MB_ICONWARNING);
    }

    void ShowPagesUnreadable(const QString& path, int count) override
    {
        // The lowest-numbered marker takes the file name and the next one the count, so a
        // translation may move the markers but must not swap their numbers.
        AfxMessageBox(LoadLangString(IDS_PAGES_UNREADABLE).arg(QFileInfo(path).fileName()).arg(count),
                      MB_OK | MB_ICONWARNING);
    }

    void ShowSourcePagesUnreadable(const QString& path, const QString& pages) override
    {
        // The two-argument arg fills both markers in one pass, so a file name such as "50%2.pdf"
        // is shown as it is; with two chained calls the page list would replace the "%2" inside
        // it.
        AfxMessageBox(LoadLangString(IDS_SOURCE_PAGES_UNREADABLE).arg(QFileInfo(path).fileName(), pages),
                      MB_OK | MB_ICONWARNING);
    }

    // The file is looked at again to say why it did not open and what the user can do.
    static void ShowOpenFailure(const QString& path)
    {
        CBrxEdt_OpenPDFErroDlg dlg(nullptr);
        dlg.SetMessage(OpenFailureMessage(DiagnoseOpenFailure(path), QFileInfo(path).fileName()));
        // The message holds only the bare file name, so the dialog gets the full path separately.
        dlg.SetFilePath(path);
        dlg.DoModal();
    }

    void ShowWrongPassword(const QString& path) override
    {
        AfxMessageBox(LoadLangString(IDS_OPEN_PASSWORD_WRONG).arg(QFileInfo(path).fileName()), MB_OK | MB_ICONERROR);
    }

    void ShowFileUnreadable(const QString& path) override { ShowOpenFailure(path); }

    bool AskSaveTarget(const QString& proposedName, QString* path) override
    {
        QWidget* parent = AfxGetMainWnd();
        QString name = proposedName;
        // The test ignores case: "Report" becomes "Report.pdf", while "Report.PDF" stays as it is.
        if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            name += QLatin1String(".pdf");
        QFileDialog dialog(parent, QString(), name, LoadLangString(IDS_PDF_FILE_FILTER));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // This covers a name typed without a suffix: "copy" comes back as "copy.pdf".
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        // The list is tested before front() is called, which is undefined on an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        *path = dialog.selectedFiles().front();
        return true;
    }

    void ShowSaveFailed(const QString& path, const QString& reason) override
    {
        AfxMessageBox(LoadLangString(IDS_SAVE_FAILED).arg(QFileInfo(path).fileName(), reason), MB_OK | MB_ICONERROR);
    }

    bool AskSaveCopyOfReadOnly(const QString& path) override
    {
        return AfxMessageBox(LoadLangString(IDS_SAVE_READ_ONLY).arg(QFileInfo(path).fileName()),
                             MB_YESNO | MB_ICONWARNING) == IDYES;
    }

    bool AskSaveCopyFolderNotWritable(const QString& path) override
    {
        return AfxMessageBox(LoadLangString(IDS_SAVE_FOLDER_READ_ONLY).arg(QFileInfo(path).fileName()),
                             MB_YESNO | MB_ICONWARNING) == IDYES;
    }

    bool AskSaveOverHardLinks(const QString& path, int otherNames) override
    {
        return AfxMessageBox(LoadLangString(IDS_SAVE_HARD_LINKS).arg(QFileInfo(path).fileName()).arg(otherNames),
                             MB_YESNO | MB_ICONWARNING) == IDYES;
    }

    bool AskFileChangedOnDisk(const QString& path, bool canSaveCopy) override
    {
        const QString name = QFileInfo(path).fileName();
        // With no copy possible there is nothing to choose, so the user gets a plain notice and
        // the result is false. A caller that sees false therefore cannot take it as a No from the
        // user.
        if (!canSaveCopy) {
            AfxMessageBox(LoadLangString(IDS_FILE_CHANGED_LOST).arg(name), MB_OK | MB_ICONERROR);
            return false;
        }
        return AfxMessageBox(LoadLangString(IDS_FILE_CHANGED_SAVE_COPY).arg(name), MB_YESNO | MB_ICONWARNING) == IDYES;
    }

    void ShowProtectionNotKept(const QString& sourceName, bool conflict) override
    {
        AfxMessageBox(LoadLangString(conflict ? IDS_PROTECTION_CONFLICT : IDS_PROTECTION_NOT_KEPT).arg(sourceName),
                      MB_OK | MB_ICONWARNING);
    }

    bool AskInsertProtectedPages(const QString& sourceName, const QString& targetName, bool weaker,
                                 bool stamped) override
    {
        // stamped picks the pair of texts and weaker the one within it: stamped true with weaker
        // false gives IDS_STAMP_PROTECTED_PAGE. Each of the four is filled with the source name
        // first and the target name second.
        const QString text =
            LoadLangString(stamped ? (weaker ? IDS_STAMP_PROTECTED_PAGE_WEAKER : IDS_STAMP_PROTECTED_PAGE)
                                   : (weaker ? IDS_INSERT_PROTECTED_PAGES_WEAKER : IDS_INSERT_PROTECTED_PAGES));
        return AfxMessageBox(text.arg(sourceName, targetName), MB_YESNO | MB_ICONWARNING) == IDYES;
    }

    // The view belongs to the caller; no pointer to it is kept here.
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return CreateSaveProgressPopup(); }

    // The same plain OK box as every other refusal of a protected document.
    void ShowProtected() override { AfxMessageBox(LoadLangString(IDS_DOCUMENT_PROTECTED), MB_OK); }
};

} // namespace

// The class sits in an unnamed namespace, so other files can create it only through this function
// and use it only as an IDocPrompts.
std::unique_ptr<IDocPrompts> CreateDialogPrompts() { return std::make_unique<CDialogPrompts>(); }
