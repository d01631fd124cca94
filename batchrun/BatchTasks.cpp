#include "batchrun/BatchTasks.h"

#include <algorithm>

const std::vector<BatchTaskRow>& BatchTaskTable()
{
    static const std::vector<BatchTaskRow> rows = {
        {"pdf-to-word", 0, 34366, "Word (.docx)", ".docx"},
        {"pdf-to-ppt", 1, 34368, "PowerPoint (.pptx)", ".pptx"},
        {"pdf-to-excel", 2, 34367, "Excel (.xlsx)", ".xlsx"},
        {"pdf-to-text", 3, 34370, "Text (.txt)", ".txt"},
        {"pdf-to-png", 4, 34371, "PNG (.png)", ".png"},
        {"pdf-to-jpg", 5, 34372, "JPG (.jpg)", ".jpg"},
        {"word-to-pdf", 6, 0, "", ".pdf"},
        {"ppt-to-pdf", 7, 0, "", ".pdf"},
        {"excel-to-pdf", 8, 0, "", ".pdf"},
        {"images-to-pdf", 9, 0, "", ".pdf"},
        {"text-to-pdf", 10, 0, "", ".pdf"},
        {"pdf-to-ocr", 11, 34392, "OCR(Editable text)", "_OCR.pdf"},
        {"pdf-to-ocr", 12, 34391, "OCR(Searchable text image)", "_OCR.pdf"},
        {"add-bg", 13, 34382, "Add background", ".pdf"},
        {"update-bg", 14, 34383, "Update background", ".pdf"},
        {"remove-bg", 15, 34384, "Remove background", ".pdf"},
        {"add-wm", 16, 34379, "Add watermark", ".pdf"},
        {"update-wm", 17, 34380, "Update watermark", ".pdf"},
        {"remove-wm", 18, 34381, "Remove watermark", ".pdf"},
        {"add-hf", 19, 34385, "Add header&footer", ".pdf"},
        {"update-hf", 20, 34386, "Update header&footer", ".pdf"},
        {"remove-hf", 21, 34387, "Remove header&footer", ".pdf"},
        {"add-bates", 22, 34388, "Add bates", ".pdf"},
        {"update-bates", 23, 34389, "Update bates", ".pdf"},
        {"remove-bates", 24, 34390, "Remove bates", ".pdf"},
        {"combin", 25, 34375, "Combine PDF", ".pdf"},
        {"split", 26, 34376, "Split by pages", ".pdf"},
        {"split", 26, 34377, "Split by Top-Level bookmark", ".pdf"},
        {"split", 26, 34378, "Split by file size", ".pdf"},
        {"compress", 27, 34393, "Maximum", "_Compress.pdf"},
        {"compress", 27, 34394, "High", "_Compress.pdf"},
        {"compress", 27, 34395, "Medium", "_Compress.pdf"},
        {"compress", 27, 34396, "Low", "_Compress.pdf"},
    };
    return rows;
}

int FindBatchTaskRow(const QString& operation)
{
    const auto& rows = BatchTaskTable();
    for (size_t i = 0; i < rows.size(); ++i)
        if (operation == QLatin1String(rows[i].operation))
            return int(i);
    return -1;
}

int BatchTaskCode(const QString& operation)
{
    const int row = FindBatchTaskRow(operation);
    return row < 0 ? -1 : BatchTaskTable()[size_t(row)].code;
}

int BatchDesignKind(int mode) { return mode >= kBatchBackground && mode <= kBatchBates ? mode - kBatchBackground : -1; }

BatchModeList BatchModeEntries(int mode)
{
    switch (mode) {
    case kBatchConvert:
        return {0, "Output format:", {34366, 34368, 34367, 34370, 34371, 34372}};
    case kBatchCreate:
        return {34398, "Create Mode:", {34373, 34374}};
    case kBatchOcr:
        return {34399, "OCR type:", {34391, 34392}};
    case kBatchBackground:
        return {34403, "Page design:", {34382, 34383, 34384}};
    case kBatchWatermark:
        return {34403, "Page design:", {34379, 34380, 34381}};
    case kBatchHeaderFooter:
        return {34403, "Page design:", {34385, 34386, 34387}};
    case kBatchBates:
        return {34403, "Page design:", {34388, 34389, 34390}};
    case kBatchCombine:
        return {34400, "Combine", {34375}};
    case kBatchSplit:
        return {34401, "Split mode:", {34376, 34377, 34378}};
    case kBatchCompress:
        return {34402, "Compress Quality:", {34393, 34394, 34395, 34396}};
    default:
        return {0, "", {}};
    }
}

QString OperationForExtension(const QString& ext)
{
    const QString e = ext.toLower();
    auto any = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return e == QLatin1String(n); });
    };
    if (any({"doc", "docx"}))
        return QStringLiteral("word-to-pdf");
    if (any({"xls", "xlsx"}))
        return QStringLiteral("excel-to-pdf");
    if (any({"ppt", "pptx"}))
        return QStringLiteral("ppt-to-pdf");
    if (any({"txt"}))
        return QStringLiteral("text-to-pdf");
    if (any({"jpg", "jpeg", "jpe", "png", "bmp", "dib", "gif", "tif", "tiff"}))
        return QStringLiteral("images-to-pdf");
    return {};
}
