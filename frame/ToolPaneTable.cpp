/*
 * Holds the tool pane's contents as constant tables: the left group, six category pages and the
 * search group. The three functions at the end hand them out as spans whose lengths come from the
 * arrays, so a row can be added or taken out without a count to keep in step. Records are filled
 * by position, and fields left out at the end take their defaults: no menu, no arrow and popup
 * flags 0. The arrays live as long as the program, so the spans stay valid.
 */
#include "frame/ToolPaneTable.h"
#include "resources/ResourceIds.h"

namespace {

using R = ToolPaneButtonRecord;
// One constant used wherever a separator is wanted; its icon text is a marker, not a file path.
constexpr R Sep{ID_TOOL_SEPARATOR, 0, 0, "Sep"};

// Only the file menu record has a label here, and it has no icon; the commands after the separator
// have an icon and a tooltip instead.
const R kLeft[] = {
    {ID_FILE_MENU, IDS_FILE_BUTTON, 0, nullptr, IDR_FILE_MENU, false},
    Sep,
    {ID_FILE_SAVE, 0, ID_SAVE_TO_CLOUD, "MainToolPane\\File\\Save.pdf"},
    {ID_FILE_PRINT, 0, ID_CREATE_FROM_WORD, "MainToolPane\\File\\Print.pdf"},
    {ID_EDIT_REDO, 0, IDS_TIP_REDO, "MainToolPane\\Undo\\redo.pdf"},
    {ID_EDIT_UNDO, 0, IDS_TIP_UNDO, "MainToolPane\\Undo\\undo.pdf"},
    {ID_FILE_SEND_MAIL, 0, IDS_TIP_EMAIL, "MainToolPane\\File\\Email.pdf"},
};

// One id can serve twice: ID_ADD_TEXT is the command and also the string id of the label. The four
// records with a menu also set the arrow.
const R kEditPage[] = {
    {ID_EDIT_TEXT_IMAGES, ID_EDIT_TEXT_IMAGES, IDS_TIP_EDIT_TEXT_IMAGES, "MainToolPane\\Edit\\Edit Text&Images.pdf"},
    {ID_ADD_TEXT, ID_ADD_TEXT, IDS_TIP_ADD_TEXT, "MainToolPane\\Edit\\Add Text.pdf"},
    {ID_ADD_IMAGE, ID_ADD_IMAGE, IDS_TIP_ADD_IMAGE, "MainToolPane\\Edit\\Add Image.pdf"},
    {ID_INSERT_LINK, ID_INSERT_LINK, IDS_TIP_INSERT_LINK, "MainToolPane\\Edit\\Insert Rectangle Link.pdf"},
    Sep,
    {ID_WATERMARK, ID_WATERMARK, IDS_TIP_WATERMARK, "MainToolPane\\Edit\\Watermark.pdf", IDR_WATERMARK, true},
    {ID_BACKGROUND, ID_BACKGROUND, IDS_TIP_BACKGROUND, "MainToolPane\\Edit\\Backgroud.pdf", IDR_BACKGROUND, true},
    {ID_HEADER_FOOTER, ID_HEADER_FOOTER, IDS_TIP_HEADER_FOOTER, "MainToolPane\\Edit\\Hander&Footer.pdf",
     IDR_HEADER_FOOTER, true},
    {ID_BATES_NUMBERING, ID_BATES_NUMBERING, IDS_TIP_BATES_NUMBERING, "MainToolPane\\Edit\\Bates Numbering.pdf",
     IDR_BATES_NUMBERING, true},
    Sep,
    {ID_PAGES_CROP, ID_PAGES_CROP, IDS_TIP_CROP, "MainToolPane\\Pages\\Crop.pdf"},
};

// The 0 and false repeat the defaults for menu and arrow, written out only because popupFlags
// comes after them: the last value of ID_ANNOT_HIGHLIGHT, 6, is its popup flags. The command id is
// the label and tooltip id too.
const R kCommentPage[] = {
    {ID_ANNOT_HIGHLIGHT, ID_ANNOT_HIGHLIGHT, ID_ANNOT_HIGHLIGHT, "MainToolPane\\Annot\\Highlight.pdf", 0, false, 6},
    {ID_ANNOT_UNDERLINE, ID_ANNOT_UNDERLINE, ID_ANNOT_UNDERLINE, "MainToolPane\\Annot\\Underline.pdf", 0, false, 6},
    {ID_ANNOT_STRIKEOUT, ID_ANNOT_STRIKEOUT, ID_ANNOT_STRIKEOUT, "MainToolPane\\Annot\\Strikeout.pdf", 0, false, 6},
    Sep,
    {ID_ANNOT_PENCIL, ID_ANNOT_PENCIL, ID_ANNOT_PENCIL, "MainToolPane\\Annot\\Pencil.pdf", 0, false, 6},
    {ID_ANNOT_ERASER, ID_ANNOT_ERASER, ID_ANNOT_ERASER, "MainToolPane\\Annot\\Eraser.pdf", 0, false, 6},
    {ID_ANNOT_LINE, ID_ANNOT_LINE, ID_ANNOT_LINE, "MainToolPane\\Annot\\Line.pdf", 0, false, 6},
    {ID_ANNOT_RECTANGLE, ID_ANNOT_RECTANGLE, ID_ANNOT_RECTANGLE, "MainToolPane\\Annot\\Ractangle.pdf", 0, false, 6},
    {ID_ANNOT_ELLIPSE, ID_ANNOT_ELLIPSE, ID_ANNOT_ELLIPSE, "MainToolPane\\Annot\\Oval.pdf", 0, false, 6},
    {ID_ANNOT_POLYLINE, ID_ANNOT_POLYLINE, ID_ANNOT_POLYLINE, "MainToolPane\\Annot\\Polyline.pdf", 0, false, 6},
    {ID_ANNOT_POLYGON, ID_ANNOT_POLYGON, ID_ANNOT_POLYGON, "MainToolPane\\Annot\\Polygon.pdf", 0, false, 6},
    Sep,
    {ID_ANNOT_NOTE, ID_ANNOT_NOTE, ID_ANNOT_NOTE, "MainToolPane\\Annot\\Note.pdf", 0, false, 6},
};

const R kConvertPage[] = {
    {ID_CONVERT_TO_WORD, ID_CONVERT_TO_WORD, ID_CONVERT_TO_WORD, "MainToolPane\\Convert\\ToWord.pdf"},
    {ID_CONVERT_TO_PPT, ID_CONVERT_TO_PPT, ID_CONVERT_TO_PPT, "MainToolPane\\Convert\\ToPPT.pdf"},
    {ID_CONVERT_TO_EXCEL, ID_CONVERT_TO_EXCEL, ID_CONVERT_TO_EXCEL, "MainToolPane\\Convert\\ToExcel.pdf"},
    {ID_CONVERT_TO_IMAGE, ID_CONVERT_TO_IMAGE, ID_CONVERT_TO_IMAGE, "MainToolPane\\Convert\\ToImage.pdf",
     IDR_CONVERT_TO_IMAGE, true},
};

// The range box carries no label, tooltip or icon. The three records after it have a tooltip but
// no label, unlike the five before it.
const R kOrganizePage[] = {
    {ID_PAGES_INSERT_FROM_FILE, ID_PAGES_INSERT_FROM_FILE, IDS_TIP_INSERT_FROM_FILE,
     "MainToolPane\\Pages\\Insert from File.pdf"},
    {ID_PAGES_INSERT_BLANK, ID_PAGES_INSERT_BLANK, IDS_TIP_INSERT_BLANK, "MainToolPane\\Pages\\Insert Blank Page.pdf"},
    {ID_PAGES_EXTRACT, ID_PAGES_EXTRACT, IDS_TIP_EXTRACT, "MainToolPane\\Pages\\Extract.pdf"},
    {ID_PAGES_REPLACE, ID_PAGES_REPLACE, IDS_TIP_REPLACE, "MainToolPane\\Pages\\Replace.pdf"},
    {ID_PAGES_SPLIT, ID_PAGES_SPLIT, IDS_TIP_SPLIT, "MainToolPane\\Pages\\Split.pdf"},
    {ID_PAGES_RANGE_BOX, 0, 0, nullptr},
    {ID_PAGES_DELETE, 0, IDS_TIP_DELETE, "MainToolPane\\Pages\\delete.pdf"},
    {ID_PAGES_ROTATE_LEFT, 0, IDS_TIP_ROTATE_LEFT, "MainToolPane\\Pages\\Turn left.pdf"},
    {ID_PAGES_ROTATE_RIGHT, 0, IDS_TIP_ROTATE_RIGHT, "MainToolPane\\Pages\\Turn right.pdf"},
};

// ID_PLACE_SIGNATURE takes popup flags 6 like the comment tools, and its label has a string id of
// its own.
const R kProtectPage[] = {
    {ID_PROTECT_PASSWORD, ID_PROTECT_PASSWORD, IDS_TIP_PASSWORD, "MainToolPane\\Protected\\AddPwd.pdf"},
    {ID_PROTECT_REMOVE_PASSWORD, ID_PROTECT_REMOVE_PASSWORD, IDS_TIP_REMOVE_PASSWORD,
     "MainToolPane\\Protected\\RemovePwd.pdf"},
    Sep,
    {ID_PLACE_SIGNATURE, IDS_PLACE_SIGN, IDS_TIP_PLACE_SIGN, "MainToolPane\\Sign\\PlaceSign.pdf", 0, false, 6},
};

// ID_CREATE_PDF has a menu but no arrow, so a menu id does not imply one.
const R kToolPage[] = {
    {ID_TEXT_RECOGNIZE, ID_TEXT_RECOGNIZE, IDS_TIP_TEXT_RECOGNIZE, "MainToolPane\\Tools\\ocr.pdf"},
    {ID_COMPRESS_BUTTON, ID_COMPRESS, IDS_TIP_COMPRESS, "MainToolPane\\Tools\\Cmprs.pdf"},
    {ID_CREATE_PDF, ID_CREATE_PDF, ID_CREATE_PDF, "MainToolPane\\Tools\\CreatePDF.pdf", IDR_CREATE_PDF, false},
    {ID_COMPRESS, ID_COMBINE, IDS_TIP_COMBINE, "MainToolPane\\Tools\\CombinPDF.pdf"},
};

// Has to follow the pages, since each entry makes a span of an array declared above; a new page
// needs an entry here to be reachable through ToolPaneCategories.
const ToolPaneCategory kCategories[] = {
    {IDS_CATEGORY_EDIT, kEditPage},         {IDS_CATEGORY_COMMENT, kCommentPage}, {IDS_CATEGORY_CONVERT, kConvertPage},
    {IDS_CATEGORY_ORGANIZE, kOrganizePage}, {IDS_CATEGORY_PROTECT, kProtectPage}, {IDS_CATEGORY_TOOL, kToolPage},
};

const R kSearch[] = {
    {ID_SEARCH_BUTTON, 0, 0, "MainToolPane\\Find\\Search.pdf"},
    {ID_SEARCH_BOX, 0, 0, nullptr},
    {ID_SEARCH_CLEAR, 0, 0, "MainToolPane\\Find\\X.pdf"},
};

} // namespace

std::span<const ToolPaneButtonRecord> ToolPaneLeftGroup() { return kLeft; }
std::span<const ToolPaneCategory> ToolPaneCategories() { return kCategories; }
std::span<const ToolPaneButtonRecord> ToolPaneSearchGroup() { return kSearch; }
