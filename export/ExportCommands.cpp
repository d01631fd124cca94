/*
 * Connects commands of a document view to two modal dialogs, one that compresses the file and one
 * that writes its pages as images. InstallExportCommands registers a handler and an enable test
 * for each command. Both ask HasStoredFile, so a command that is reached while its button is stale
 * still does nothing without a file. The dialogs receive the file's path and password, not the
 * open document.
 */
#include "export/ExportCommands.h"

#include "app/Language.h"
#include "document/VorelPDFDoc.h"
#include "docview/HostViewCommands.h"
#include "docview/VorelPDFView.h"
#include "export/CompressPDFDlg.h"
#include "export/PDF2ImgDlg.h"
#include "platform/MessageBox.h"
#include "ui/controls/SelectFolderDlg.h"

#include <QFileInfo>

namespace {

// Both commands work on the file as stored, so they need a document that has one.
bool HasStoredFile(CVorelPDFView* view)
{
    CVorelPDFDoc* doc = view->GetDocument();
    return doc && doc->GetEngineDocument() && !doc->GetPathName().isEmpty();
}

void Compress(CVorelPDFDoc* doc)
{
    CCompressPDFDlg dialog;
    dialog.m_strFilePath = doc->GetPathName();
    dialog.m_strPassword = doc->GetPassword().toUtf8();
    dialog.DoModal();
}

} // namespace

void ExportToImages(CVorelPDFDoc* doc, int format)
{
    if (!doc)
        return;
    const QString path = doc->GetPathName();
    // The copy right is checked before the folder is asked for, so a refused user does not choose
    // a folder in vain.
    if (path.isEmpty() || !CheckDocPermission(doc, DocPermission::Copy, nullptr))
        return;
    CSelectFolderDlg folder;
    folder.m_strInitFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    if (folder.DoModal() != IDOK)
        return;
    // OK can come back with no folder chosen; the export needs one, so it ends here with a
    // message.
    if (folder.m_strFolder.isEmpty()) {
        AfxMessageBox(LoadLangString(IDS_SELECT_DESTINATION_FOLDER), MB_OK);
        return;
    }
    CPDF2ImgDlg dialog;
    dialog.m_strFilePath = path;
    // The export opens the file anew: with the permission password the user gave, it has the
    // owner's rights there too.
    dialog.m_strPassword = (doc->GetOwnerPassword().isEmpty() ? doc->GetPassword() : doc->GetOwnerPassword()).toUtf8();
    dialog.m_strOutputFolder = folder.m_strFolder;
    dialog.m_nImageFormat = format;
    dialog.DoModal();
}

void InstallExportCommands(CVorelPDFView& view)
{
    CVorelPDFView* v = &view;
    auto update = [v](CCmdUI* ui) { ui->Enable(HasStoredFile(v)); };
    v->AddCommand(
        ID_COMPRESS_BUTTON,
        [v] {
            if (HasStoredFile(v))
                Compress(v->GetDocument());
        },
        update);
    // Two commands share PNG: the one that names the format and the general image export.
    const std::pair<UINT, int> exports[] = {{ID_EXPORT_TO_BITMAP, kImageBmp}, {ID_EXPORT_TO_JPEG, kImageJpeg},
                                            {ID_EXPORT_TO_PNG, kImagePng},    {ID_EXPORT_TO_TIFF, kImageTiff},
                                            {ID_EXPORT_TO_GIF, kImageGif},    {ID_EXPORT_IMAGE, kImagePng}};
    for (const auto& [id, format] : exports) {
        // A structured binding cannot be captured portably by a lambda, and the handler outlives
        // the loop, so it takes a plain copy.
        const int f = format;
        v->AddCommand(
            id,
            [v, f] {
                if (HasStoredFile(v))
                    ExportToImages(v->GetDocument(), f);
            },
            update);
    }
}
