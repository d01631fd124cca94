/*
 * Names the numeric ids under which the batch tool's dialog and texts are looked up. The number is
 * the only link to the string resources, so both sides must change together; BatchReasonText picks
 * most of these ids by failure reason.
 */
#pragma once
// Ids of the batch tool's own texts (resources/strings/home.xml) and of its dialog template.

#include "platform/WinTypes.h"

constexpr UINT kBatchDialogId = 575;
constexpr UINT kBatchTextCancelled = 36900;
constexpr UINT kBatchTextCannotOpen = 36901;
constexpr UINT kBatchTextPassword = 36902;
constexpr UINT kBatchTextNoPages = 36903;
constexpr UINT kBatchTextWriteFailed = 36904;
constexpr UINT kBatchTextNoFreeName = 36905;
constexpr UINT kBatchTextNoFolder = 36906;
constexpr UINT kBatchTextNotConvertible = 36907;
constexpr UINT kBatchTextRefused = 36908;
constexpr UINT kBatchTextDownloadFailed = 36909;
constexpr UINT kBatchTextNoDesign = 36910;
constexpr UINT kBatchTextChangedInEditor = 36911;
constexpr UINT kBatchTextFolderMissing = 36912;
constexpr UINT kBatchTextProtectionNotKept = 36913;
constexpr UINT kBatchTextMaxValue = 34409;
