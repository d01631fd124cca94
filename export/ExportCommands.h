#pragma once
// The document window's compress (34176) and export-as-images commands (34031-34034, 32812, and
// File > Export To > Image 33019).

class CVorelPDFView;
class CVorelPDFDoc;

void InstallExportCommands(CVorelPDFView& view);

// Asks for a destination folder and exports the document's pages in `format` (PageImageFormat).
void ExportToImages(CVorelPDFDoc* doc, int format);
