/*
 * Stores the warning as the last print's outcome, if there is an application object, before
 * showing the message box.
 */
#include "print/PrintOutcome.h"

#include "app/VorelPDFApp.h"
#include "platform/MessageBox.h"

void TellPagesDrawnInPart(int result, const QString& warning)
{
    if (result != 1 || warning.isEmpty())
        return;
    if (CVorelPDFApp* app = GetVorelApp())
        app->SetLastPrintOutcome(result, warning);
    AfxMessageBox(warning, MB_OK | MB_ICONWARNING);
}
