/*
 * Lets the user pick a picture or PDF and makes it the source of one kind in the designer.
 * UseSourceFile sets the new source first, because the designer can only examine the source it
 * holds, and puts the old one back if the password or the check fails. A PDF is tested for a lock
 * before SourceProblem gives the final verdict; an image goes straight to that.
 */
#include "pagedesign/DesignSourceFile.h"

#include "app/Language.h"
#include "docview/DocDialogs.h"
#include "engine/PdfPageDesigner.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

namespace pagedesign {

bool IsPdfSourceName(const QString& path)
{
    // Only the part after the last dot counts, in any case: "a.PDF" is a PDF, "a.pdf.png" is not.
    // The contents are not looked at.
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QString AskSourceFile(CWnd* parent, bool images, bool pdfs)
{
    const QString imageTypes = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff");
    QString filter;
    // With neither flag set the images filter is used.
    if (images && pdfs)
        filter = LoadLangString(IDS_FILTER_IMAGES_AND_PDF).arg(imageTypes);
    else if (pdfs)
        filter = LoadLangString(IDS_FILTER_PDF);
    else
        filter = LoadLangString(IDS_FILTER_IMAGES).arg(imageTypes);
    return AskOpenFileName(parent, LoadLangString("VorelPDF", IDS_DESIGN_NAME_BACKGROUND),
                           filter + QStringLiteral(";;") + LoadLangString(IDS_FILTER_ALL_FILES));
}

QString SourceProblem(IPdfEnginePageDesigner* designer, int kind)
{
    QString reason;
    // Only a result of 1 means usable, and an empty text reports that to the caller.
    if (designer->CheckSource(kind, &reason) == 1)
        return {};
    // A file that is no picture gets said so, rather than the library's words about its bytes.
    const QFileInfo file(designer->GetFileName(kind));
    // Applies only when the image file exists; for a missing file the designer's own reason is
    // kept.
    if (designer->GetSourceType(kind) == kDesignSourceImage && file.isFile())
        reason = LoadLangString("VorelPDF", IDS_DESIGN_NOT_IMAGE_OR_PDF).replace(QStringLiteral("%s"), file.fileName());
    return LoadLangString("VorelPDF", kind == kDesignWatermark ? IDS_WATERMARK_SOURCE_CANNOT_USED
                                                               : IDS_BACKGROUND_SOURCE_CANNOT_USED)
        .replace(QStringLiteral("%s"), reason);
}

bool UseSourceFile(CWnd* parent, IPdfEnginePageDesigner* designer, int kind, const QString& path, int* pdfPageCount)
{
    // What to go back to when the new file cannot be used.
    const int oldType = designer->GetSourceType(kind);
    const QString oldText = designer->GetSourceText(kind);
    const QString oldPath = designer->GetFileName(kind);
    const QByteArray oldPassword = designer->GetSourcePassword(kind);
    const int oldPage = designer->GetPageIndex(kind);
    // Puts back all five saved values, so each failing path below leaves the source as it was
    // found.
    auto restore = [&] { designer->SetSource(kind, oldType, oldText, oldPath, oldPassword, oldPage); };

    const bool pdf = IsPdfSourceName(path);
    const QString name = QFileInfo(path).fileName();
    designer->SetSource(kind, pdf ? kDesignSourcePdf : kDesignSourceImage, QString(), path, QByteArray(), 0);
    int count = 0;
    if (pdf) {
        int locked = 0;
        // The count and the lock state come from one call; the count is asked for again once a
        // password has been given.
        count = designer->GetSourcePageCount(kind, &locked);
        if (locked) {
            // The password stays in memory with the designer; it is never written anywhere.
            CUnlockPwdDlg prompt(parent);
            prompt.SetStrings(name,
                              LoadLangString("VorelPDF", IDS_DESIGN_ASK_PASSWORD).replace(QStringLiteral("%s"), name),
                              QString());
            // Cancelling is the user's own choice, so the old source returns without a message.
            if (prompt.DoModal() != IDOK) {
                restore();
                return false;
            }
            // The source is set a second time, now with the password, because the lock state can
            // only be asked of the source in place.
            designer->SetSource(kind, kDesignSourcePdf, QString(), path, prompt.m_strPassword.toUtf8(), 0);
            count = designer->GetSourcePageCount(kind, &locked);
            if (locked) {
                // Restored before the message appears, so the designer does not hold the refused
                // file while the box is open. There is one try per call.
                restore();
                MessageBox(parent,
                           LoadLangString("VorelPDF", IDS_DESIGN_WRONG_PASSWORD).replace(QStringLiteral("%s"), name),
                           QString(), MB_OK | MB_ICONWARNING);
                return false;
            }
        }
    }
    const QString problem = SourceProblem(designer, kind);
    if (!problem.isEmpty()) {
        restore();
        MessageBox(parent, problem, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Written only on success and only for a PDF; after an image the caller's value is unchanged.
    if (pdf && pdfPageCount)
        *pdfPageCount = count;
    return true;
}

} // namespace pagedesign
