/*
 * Ties the window's convert commands to one progress dialog, steered by an operation type.
 * InstallConvertCommands binds command ids to types; a chosen command passes its type to
 * RunCloudConvertCommand, which checks the document, asks for upload consent and, for type 0, the
 * languages. A refusal at either question ends the run before the dialog opens.
 */
#include "online/ConvertCommands.h"

#include "document/VorelPDFDoc.h"
#include "docview/VorelPDFView.h"
#include "online/HttpTransport.h"
#include "online/OCRProgressDlg.h"
#include "online/SelectLanDlg.h"
#include "online/UploadConsent.h"
#include "resources/ResourceIds.h"

void RunCloudConvertCommand(CVorelPDFView* view, int type)
{
    CVorelPDFDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !doc->GetEngineDocument())
        return;
    // The command ends after Save, even a successful one, so the user has to choose it again.
    if (doc->GetPathName().isEmpty()) {
        doc->Save();
        return;
    }
    if (!online::ConfirmUpload(view, doc->GetPathName()))
        return;
    CBrxEdt_OCRProgressDlg progress;
    progress.m_nConvertType = type;
    progress.m_strSrcPath = doc->GetPathName();
    if (type == 0) {
        CSelectLanDlg languages;
        if (languages.DoModal() != IDOK)
            return;
        progress.m_strOcrLanguages = OcrLanguagesOrDefault(languages.m_strLanguages);
    }
    progress.DoModal();
}

void InstallConvertCommands(CVorelPDFView& view)
{
    CVorelPDFView* v = &view;
    const std::pair<UINT, int> commands[] = {
        {ID_TEXT_RECOGNIZE, 0}, {ID_CONVERT_TO_WORD, 1}, {ID_CONVERT_TO_PPT, 5},    {ID_CONVERT_TO_EXCEL, 3},
        {ID_CLOUD_CONVERT, 9},  {ID_EXPORT_WORD, 1},     {ID_EXPORT_POWERPOINT, 5}, {ID_EXPORT_EXCEL, 3},
    };
    for (const auto& [id, type] : commands) {
        // A lambda could not capture a structured binding before C++20, so the type is copied
        // first.
        const int t = type;
        v->AddCommand(
            id, [v, t] { RunCloudConvertCommand(v, t); },
            [v](CCmdUI* ui) {
                CVorelPDFDoc* doc = v->GetDocument();
                ui->Enable(doc && doc->GetEngineDocument() && online::HttpTransportPresent());
            });
    }
}
