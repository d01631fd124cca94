/*
 * Holds the batch tool's fixed data and the lookups over it. An operation name leads to a table
 * row and from there to a numeric task code, while a mode number leads to the label and text ids
 * of its list. A file extension leads to an operation name that the same table contains, so its
 * result can be passed on to the code lookup. Nothing here changes after the table is first built,
 * and unknown input gives -1 or an empty result.
 */
#include "batchrun/BatchTasks.h"

#include "resources/ResourceIds.h"

#include <algorithm>

// The table is a function-local static, built on the first call, so the returned reference stays
// valid for later callers.
const std::vector<BatchTaskRow>& BatchTaskTable()
{
    // Row order matters, since name lookups stop at the first match. Names may repeat: the two
    // "pdf-to-ocr" rows have codes of their own, while the "split" rows share 26 and the
    // "compress" rows share 27.
    static const std::vector<BatchTaskRow> rows = {
        {"pdf-to-word", 0, IDS_WORD_DOCX, "Word (.docx)", ".docx"},
        {"pdf-to-ppt", 1, IDS_POWERPOINT_PPTX, "PowerPoint (.pptx)", ".pptx"},
        {"pdf-to-excel", 2, IDS_EXCEL_XLSX, "Excel (.xlsx)", ".xlsx"},
        {"pdf-to-text", 3, IDS_TEXT_TXT, "Text (.txt)", ".txt"},
        {"pdf-to-png", 4, IDS_PNG_PNG, "PNG (.png)", ".png"},
        {"pdf-to-jpg", 5, IDS_JPG_JPG, "JPG (.jpg)", ".jpg"},
        {"word-to-pdf", 6, 0, "", ".pdf"},
        {"ppt-to-pdf", 7, 0, "", ".pdf"},
        {"excel-to-pdf", 8, 0, "", ".pdf"},
        {"images-to-pdf", 9, 0, "", ".pdf"},
        {"text-to-pdf", 10, 0, "", ".pdf"},
        {"pdf-to-ocr", 11, IDS_OCR_EDITABLE_TEXT, "OCR(Editable text)", "_OCR.pdf"},
        {"pdf-to-ocr", 12, IDS_OCR_SEARCHABLE_TEXT_IMAGE, "OCR(Searchable text image)", "_OCR.pdf"},
        {"add-bg", 13, IDS_ADD_BACKGROUND, "Add background", ".pdf"},
        {"update-bg", 14, IDS_UPDATE_BACKGROUND, "Update background", ".pdf"},
        {"remove-bg", 15, IDS_REMOVE_BACKGROUND, "Remove background", ".pdf"},
        {"add-wm", 16, IDS_ADD_WATERMARK, "Add watermark", ".pdf"},
        {"update-wm", 17, IDS_UPDATE_WATERMARK, "Update watermark", ".pdf"},
        {"remove-wm", 18, IDS_REMOVE_WATERMARK, "Remove watermark", ".pdf"},
        {"add-hf", 19, IDS_ADD_HEADER_FOOTER, "Add header&footer", ".pdf"},
        {"update-hf", 20, IDS_UPDATE_HEADER_FOOTER, "Update header&footer", ".pdf"},
        {"remove-hf", 21, IDS_REMOVE_HEADER_FOOTER, "Remove header&footer", ".pdf"},
        {"add-bates", 22, IDS_ADD_BATES, "Add bates", ".pdf"},
        {"update-bates", 23, IDS_UPDATE_BATES, "Update bates", ".pdf"},
        {"remove-bates", 24, IDS_REMOVE_BATES, "Remove bates", ".pdf"},
        {"combin", 25, IDS_COMBINE_PDF_TEXT, "Combine PDF", ".pdf"},
        {"split", 26, IDS_SPLIT_PAGES, "Split by pages", ".pdf"},
        {"split", 26, IDS_SPLIT_TOP_LEVEL_BOOKMARK, "Split by Top-Level bookmark", ".pdf"},
        {"split", 26, IDS_SPLIT_FILE_SIZE, "Split by file size", ".pdf"},
        {"compress", 27, IDS_MAXIMUM, "Maximum", "_Compress.pdf"},
        {"compress", 27, IDS_HIGH, "High", "_Compress.pdf"},
        {"compress", 27, IDS_MEDIUM, "Medium", "_Compress.pdf"},
        {"compress", 27, IDS_LOW, "Low", "_Compress.pdf"},
    };
    return rows;
}

// The result is a position in the table, not a task code. The two part ways after the repeated
// "split" rows: "compress" is found at row 29, but its code is 27.
int FindBatchTaskRow(const QString& operation)
{
    const auto& rows = BatchTaskTable();
    for (size_t i = 0; i < rows.size(); ++i)
        if (operation == QLatin1String(rows[i].operation))
            return int(i);
    return -1;
}

// A repeated name yields its first row's code, so "pdf-to-ocr" gives 11 and never 12.
int BatchTaskCode(const QString& operation)
{
    const int row = FindBatchTaskRow(operation);
    return row < 0 ? -1 : BatchTaskTable()[size_t(row)].code;
}

// The subtraction relies on the four design modes being consecutive in the enum: background (4)
// gives 0, watermark (5) gives 1 and bates (7) gives 3.
int BatchDesignKind(int mode) { return mode >= kBatchBackground && mode <= kBatchBates ? mode - kBatchBackground : -1; }

BatchModeList BatchModeEntries(int mode)
{
    switch (mode) {
    case kBatchConvert:
        return {0,
                "Output format:",
                {IDS_WORD_DOCX, IDS_POWERPOINT_PPTX, IDS_EXCEL_XLSX, IDS_TEXT_TXT, IDS_PNG_PNG, IDS_JPG_JPG}};
    case kBatchCreate:
        return {IDS_CREATE_MODE, "Create Mode:", {IDS_CREATE_SINGLE_PDF_EACH_FILE, IDS_ALL_FILES_INTO_ONE}};
    // Searchable comes first here but second in the task table, so a position in this list is not
    // an offset from code 11.
    case kBatchOcr:
        return {IDS_OCR_TYPE, "OCR type:", {IDS_OCR_SEARCHABLE_TEXT_IMAGE, IDS_OCR_EDITABLE_TEXT}};
    case kBatchBackground:
        return {IDS_PAGE_DESIGN, "Page design:", {IDS_ADD_BACKGROUND, IDS_UPDATE_BACKGROUND, IDS_REMOVE_BACKGROUND}};
    case kBatchWatermark:
        return {IDS_PAGE_DESIGN, "Page design:", {IDS_ADD_WATERMARK, IDS_UPDATE_WATERMARK, IDS_REMOVE_WATERMARK}};
    case kBatchHeaderFooter:
        return {IDS_PAGE_DESIGN,
                "Page design:",
                {IDS_ADD_HEADER_FOOTER, IDS_UPDATE_HEADER_FOOTER, IDS_REMOVE_HEADER_FOOTER}};
    case kBatchBates:
        return {IDS_PAGE_DESIGN, "Page design:", {IDS_ADD_BATES, IDS_UPDATE_BATES, IDS_REMOVE_BATES}};
    case kBatchCombine:
        return {IDS_COMBINE_TEXT, "Combine", {IDS_COMBINE_PDF_TEXT}};
    case kBatchSplit:
        return {IDS_SPLIT_MODE, "Split mode:", {IDS_SPLIT_PAGES, IDS_SPLIT_TOP_LEVEL_BOOKMARK, IDS_SPLIT_FILE_SIZE}};
    case kBatchCompress:
        return {IDS_COMPRESS_QUALITY, "Compress Quality:", {IDS_MAXIMUM, IDS_HIGH, IDS_MEDIUM, IDS_LOW}};
    // Callers can pass any int, so an unknown mode gets an empty list.
    default:
        return {0, "", {}};
    }
}

// For example, "DOCX" is lowered to "docx" and gives "word-to-pdf", whose task code is 6. The
// whole string must match, so ".docx" with its dot finds nothing.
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
    // No table row has an empty name, so looking this result up gives -1.
    return {};
}
