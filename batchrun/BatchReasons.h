#pragma once
// The reasons a batch file ends failed or skipped, shown as the file's tooltip.

#include <QString>

enum class BatchReason {
    Cancelled,
    CannotOpen,
    Password,
    NoPages,
    WriteFailed,
    NoFreeName,
    NoFolder,
    NotConvertible,
    Refused,
    DownloadFailed,
    NoDesign,
    ChangedInEditor,
    ProtectionNotKept,
    CopyForbidden,
    ChangeForbidden,
    DesignSourceProtected,
};

QString BatchReasonText(BatchReason reason);
// The reason for an engine load result (PdfLoadStatus or a combiner result).
QString BatchLoadReason(int loadResult);
