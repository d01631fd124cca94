/*
 * Turns the reason a batch file ended as it did into text for the user. BatchLoadReason first
 * reduces a numeric load or combiner result to a BatchReason, then BatchReasonText looks up the
 * string, so both routes give the same wording.
 */
#include "batchrun/BatchReasons.h"

#include "app/Language.h"
#include "engine/PdfCombiner.h"
#include "engine/PdfDocument.h"
#include "resources/ResourceIds.h"

QString BatchReasonText(BatchReason reason)
{
    // No default here, so that a compiler can warn when a new BatchReason has no text; a value
    // outside the enum falls through to the empty string.
    switch (reason) {
    case BatchReason::Cancelled:
        return LoadLangString(IDS_BATCH_CANCELLED);
    case BatchReason::CannotOpen:
        return LoadLangString(IDS_FILE_CANNOT_BE_OPENED);
    case BatchReason::Password:
        return LoadLangString(IDS_BATCH_PASSWORD);
    case BatchReason::NoPages:
        return LoadLangString(IDS_BATCH_NO_PAGES);
    case BatchReason::WriteFailed:
        return LoadLangString(IDS_OUTPUT_NOT_WRITTEN);
    case BatchReason::NoFreeName:
        return LoadLangString(IDS_BATCH_NO_FREE_NAME);
    case BatchReason::NoFolder:
        return LoadLangString(IDS_BATCH_NO_FOLDER);
    case BatchReason::NotConvertible:
        return LoadLangString(IDS_BATCH_NOT_CONVERTIBLE);
    case BatchReason::Refused:
        return LoadLangString(IDS_BATCH_REFUSED);
    case BatchReason::DownloadFailed:
        return LoadLangString(IDS_BATCH_DOWNLOAD_FAILED);
    case BatchReason::NoDesign:
        return LoadLangString(IDS_BATCH_NO_DESIGN);
    case BatchReason::ChangedInEditor:
        return LoadLangString(IDS_BATCH_CHANGED_IN_EDITOR);
    case BatchReason::ProtectionNotKept:
        return LoadLangString(IDS_BATCH_PROTECTION_NOT_KEPT);
    case BatchReason::CopyForbidden:
        return LoadLangString(IDS_OWNER_FORBIDS_COPY);
    case BatchReason::ChangeForbidden:
        return LoadLangString(IDS_OWNER_FORBIDS_CHANGE);
    case BatchReason::DesignSourceProtected:
        return LoadLangString(IDS_DESIGN_SOURCE_PROTECTED_MORE);
    }
    return {};
}

QString BatchLoadReason(int loadResult)
{
    switch (loadResult) {
    case kPdfLoadPassword:
        return BatchReasonText(BatchReason::Password);
    // Load and combiner results share this one int, so their values must differ; equal case labels
    // would not compile.
    case kCombineNoPages:
        return BatchReasonText(BatchReason::NoPages);
    case kCombineProtection:
        return BatchReasonText(BatchReason::ProtectionNotKept);
    // Takes every other code, kPdfLoadOk too, so call this only after a failure.
    default:
        return BatchReasonText(BatchReason::CannotOpen);
    }
}
