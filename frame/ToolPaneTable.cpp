#include "frame/ToolPaneTable.h"

namespace {

using R = ToolPaneButtonRecord;
constexpr R Sep{kToolSeparatorId, 0, 0, "Sep"};

const R kLeft[] = {
    {34322, 126, 0, nullptr, 577, false},
    Sep,
    {57603, 0, 33026, "MainToolPane\\File\\Save.pdf"},
    {57607, 0, 33028, "MainToolPane\\File\\Print.pdf"},
    {57644, 0, 33093, "MainToolPane\\Undo\\redo.pdf"},
    {57643, 0, 33091, "MainToolPane\\Undo\\undo.pdf"},
    {134, 0, 33029, "MainToolPane\\File\\Email.pdf"},
};

const R kEditPage[] = {
    {12782, 12782, 33030, "MainToolPane\\Edit\\Edit Text&Images.pdf"},
    {12783, 12783, 33031, "MainToolPane\\Edit\\Add Text.pdf"},
    {12784, 12784, 33032, "MainToolPane\\Edit\\Add Image.pdf"},
    {12787, 12787, 33033, "MainToolPane\\Edit\\Insert Rectangle Link.pdf"},
    Sep,
    {12790, 12790, 33034, "MainToolPane\\Edit\\Watermark.pdf", 470, true},
    {12811, 12811, 33035, "MainToolPane\\Edit\\Backgroud.pdf", 473, true},
    {12789, 12789, 33036, "MainToolPane\\Edit\\Hander&Footer.pdf", 474, true},
    {12813, 12813, 33037, "MainToolPane\\Edit\\Bates Numbering.pdf", 475, true},
    Sep,
    {12808, 12808, 33054, "MainToolPane\\Pages\\Crop.pdf"},
};

const R kCommentPage[] = {
    {12793, 0, 12793, "MainToolPane\\Annot\\Highlight.pdf", 0, false, 6},
    {12794, 0, 12794, "MainToolPane\\Annot\\Underline.pdf", 0, false, 6},
    {12795, 0, 12795, "MainToolPane\\Annot\\Strikeout.pdf", 0, false, 6},
    Sep,
    {12800, 0, 12800, "MainToolPane\\Annot\\Pencil.pdf", 0, false, 6},
    {12801, 0, 12801, "MainToolPane\\Annot\\Eraser.pdf", 0, false, 6},
    {32979, 0, 32979, "MainToolPane\\Annot\\Line.pdf", 0, false, 6},
    {32981, 0, 32981, "MainToolPane\\Annot\\Ractangle.pdf", 0, false, 6},
    {32982, 0, 32982, "MainToolPane\\Annot\\Oval.pdf", 0, false, 6},
    {32983, 0, 32983, "MainToolPane\\Annot\\Polyline.pdf", 0, false, 6},
    {32984, 0, 32984, "MainToolPane\\Annot\\Polygon.pdf", 0, false, 6},
    Sep,
    {12792, 0, 12792, "MainToolPane\\Annot\\Note.pdf", 0, false, 6},
};

const R kConvertPage[] = {
    {12821, 12821, 12821, "MainToolPane\\Convert\\ToWord.pdf"},
    {12822, 12822, 12822, "MainToolPane\\Convert\\ToPPT.pdf"},
    {12823, 12823, 12823, "MainToolPane\\Convert\\ToExcel.pdf"},
    {12825, 12825, 12825, "MainToolPane\\Convert\\ToImage.pdf", 379, true},
};

const R kOrganizePage[] = {
    {12804, 12804, 33049, "MainToolPane\\Pages\\Insert from File.pdf"},
    {33047, 33047, 33048, "MainToolPane\\Pages\\Insert Blank Page.pdf"},
    {12805, 12805, 33050, "MainToolPane\\Pages\\Extract.pdf"},
    {12806, 12806, 33051, "MainToolPane\\Pages\\Replace.pdf"},
    {12810, 12810, 33053, "MainToolPane\\Pages\\Split.pdf"},
    {33058, 0, 0, nullptr},
    {12809, 0, 33055, "MainToolPane\\Pages\\delete.pdf"},
    {33057, 0, 33056, "MainToolPane\\Pages\\Turn left.pdf"},
    {12807, 0, 33052, "MainToolPane\\Pages\\Turn right.pdf"},
};

const R kProtectPage[] = {
    {12814, 12814, 33045, "MainToolPane\\Protected\\AddPwd.pdf"},
    {12815, 12815, 33046, "MainToolPane\\Protected\\RemovePwd.pdf"},
    Sep,
    {12816, 34144, 34145, "MainToolPane\\Sign\\PlaceSign.pdf", 0, false, 6},
};

const R kToolPage[] = {
    {12826, 12826, 33060, "MainToolPane\\Tools\\ocr.pdf"},
    {34176, 12828, 33062, "MainToolPane\\Tools\\Cmprs.pdf"},
    {33948, 33948, 33948, "MainToolPane\\Tools\\CreatePDF.pdf", 34170, false},
    {12828, 12829, 33063, "MainToolPane\\Tools\\CombinPDF.pdf"},
};

const ToolPaneCategory kCategories[] = {
    {kCategoryEdit, kEditPage},         {kCategoryComment, kCommentPage}, {kCategoryConvert, kConvertPage},
    {kCategoryOrganize, kOrganizePage}, {kCategoryProtect, kProtectPage}, {kCategoryTool, kToolPage},
};

const R kSearch[] = {
    {33086, 0, 0, "MainToolPane\\Find\\Search.pdf"},
    {33088, 0, 0, nullptr},
    {33089, 0, 0, "MainToolPane\\Find\\X.pdf"},
};

} // namespace

std::span<const ToolPaneButtonRecord> ToolPaneLeftGroup() { return kLeft; }
std::span<const ToolPaneCategory> ToolPaneCategories() { return kCategories; }
std::span<const ToolPaneButtonRecord> ToolPaneSearchGroup() { return kSearch; }
