#pragma once
// The fixed tables of the batch tool: its 33 tasks, the ten modes with the entries of their mode
// lists, and the conversion task a file's extension asks for in create mode.

#include "platform/WinTypes.h"

#include <QString>
#include <vector>

struct BatchTaskRow {
    const char* operation; // also the task type the conversion service is sent
    int code;
    UINT titleId; // 0: no title
    const char* title;
    const char* suffix;
};

// The 33 rows.
const std::vector<BatchTaskRow>& BatchTaskTable();
// The first row named `operation` (exact, case-sensitive), -1 when none.
int FindBatchTaskRow(const QString& operation);
// The task code of the first row named `operation`, -1 when none.
int BatchTaskCode(const QString& operation);

enum BatchMode : int {
    kBatchConvert = 1,
    kBatchCreate = 2,
    kBatchOcr = 3,
    kBatchBackground = 4,
    kBatchWatermark = 5,
    kBatchHeaderFooter = 6,
    kBatchBates = 7,
    kBatchCombine = 8,
    kBatchSplit = 9,
    kBatchCompress = 10
};

// The page-design kind of modes 4 to 7; -1 for other modes.
int BatchDesignKind(int mode);

struct BatchModeList {
    UINT labelId; // 0: the template's label
    const char* label;
    std::vector<UINT> entries; // text ids, in order
};
// The label and entries of a mode's list; empty entries for an unknown mode.
BatchModeList BatchModeEntries(int mode);

// Create mode: the conversion task for an extension (without the dot, any case); empty when the
// service takes no such file.
QString OperationForExtension(const QString& ext);
