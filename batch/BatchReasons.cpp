/*
 * Turns batch failure codes into texts in the user's language. BatchReasonText maps each reason to
 * a text id, and BatchLoadReason first reduces a load or combine result to such a reason, so both
 * ways end in the same wording.
 */
#include "batch/BatchReasons.h"

#include "app/Language.h"
#include "batch/BatchTextIds.h"
#include "engine/PdfCombiner.h"
#include "engine/PdfDocument.h"

QString BatchReasonText(BatchReason reason)
{
    switch (reason) {
    case BatchReason::Cancelled:
        return LoadLangString(kBatchTextCancelled);
    case BatchReason::CannotOpen:
        return LoadLangString(kBatchTextCannotOpen);
    case BatchReason::Password:
        return LoadLangString(kBatchTextPassword);
    case BatchReason::NoPages:
        return LoadLangString(kBatchTextNoPages);
    case BatchReason::WriteFailed:
        return LoadLangString(kBatchTextWriteFailed);
    case BatchReason::NoFreeName:
        return LoadLangString(kBatchTextNoFreeName);
    case BatchReason::NoFolder:
        return LoadLangString(kBatchTextNoFolder);
    case BatchReason::NotConvertible:
        return LoadLangString(kBatchTextNotConvertible);
    case BatchReason::Refused:
        return LoadLangString(kBatchTextRefused);
    case BatchReason::DownloadFailed:
        return LoadLangString(kBatchTextDownloadFailed);
    case BatchReason::NoDesign:
        return LoadLangString(kBatchTextNoDesign);
    case BatchReason::ChangedInEditor:
        return LoadLangString(kBatchTextChangedInEditor);
    case BatchReason::ProtectionNotKept:
        return LoadLangString(kBatchTextProtectionNotKept);
    }
    // Reached only by a value outside the listed reasons. The switch has no default, which lets
    // the compiler warn when a new enumerator is left out.
    return {};
}

// Call it only after a failed load: a result without a case of its own, a success code included,
// reads as "cannot open". For example, kCombineNoPages becomes NoPages and so text 36903.
QString BatchLoadReason(int loadResult)
{
    switch (loadResult) {
    case kPdfLoadPassword:
        return BatchReasonText(BatchReason::Password);
    case kCombineNoPages:
        return BatchReasonText(BatchReason::NoPages);
    case kCombineProtection:
        return BatchReasonText(BatchReason::ProtectionNotKept);
    default:
        return BatchReasonText(BatchReason::CannotOpen);
    }
}
