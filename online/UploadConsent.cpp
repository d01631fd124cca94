/*
 * Asks for consent before a document goes to the cloud service, unless an earlier answer is
 * stored. Only a Yes given with the box ticked is stored, so after a No the question comes again.
 */
#include "online/UploadConsent.h"

#include "app/Language.h"
#include "app/RegProfile.h"
#include "online/Endpoints.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>
#include <QUrl>

namespace online {

namespace {
const QString kSection = QStringLiteral("UploadConsent");
const QString kAgreed = QStringLiteral("Agreed");
} // namespace

bool ConfirmUpload(CWnd* parent, const QString& documentPath)
{
    CRegProfile profile;
    if (profile.GetInt(kSection, kAgreed, 0) == 1)
        return true;
    // The question names only the host of the service address, without scheme or path, and the
    // document by its file name without the folder.
    const QString host = QUrl(CloudApiBase()).host();
    const QString text = LoadLangString(IDS_UPLOAD_CONSENT).arg(QFileInfo(documentPath).fileName(), host);
    bool dontAsk = false;
    // "No" is the default: sending a document away is the step that cannot be taken back.
    const int answer = MessageBoxWithCheck(parent, text, LoadLangString(IDS_UPLOAD_CONSENT_TITLE),
                                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                                           LoadLangString(IDS_UPLOAD_CONSENT_DONT_ASK), &dontAsk);
    if (answer != IDYES)
        return false;
    if (dontAsk)
        profile.SetInt(kSection, kAgreed, 1);
    return true;
}

} // namespace online
