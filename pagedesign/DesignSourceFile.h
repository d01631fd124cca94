#pragma once
// Choosing a picture or PDF file as the source of a watermark or background.

#include <QString>

class CWnd;
class IPdfEnginePageDesigner;

namespace pagedesign {

// A file whose extension is .pdf is taken as a PDF source, anything else as an image.
bool IsPdfSourceName(const QString& path);

// The open-file dialog for a source: PDF files only, images only, or both.
QString AskSourceFile(CWnd* parent, bool images, bool pdfs);

// Why the kind's picture source cannot be used, as the message says it (the kind named); empty when
// it can.
QString SourceProblem(IPdfEnginePageDesigner* designer, int kind);

// Makes path the kind's source when it can be used; a protected PDF asks for its password, which
// stays in memory with the designer. Otherwise a message and the source stays as it was.
// *pdfPageCount gets the pages of a PDF source.
bool UseSourceFile(CWnd* parent, IPdfEnginePageDesigner* designer, int kind, const QString& path, int* pdfPageCount);

} // namespace pagedesign
