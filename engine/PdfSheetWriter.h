#pragma once
// Writes print sheets into a new PDF file: pages placed and clipped on each sheet, page images,
// lines and text. A page is placed as itself: its content and the appearances of its printed
// annotations are copied into the file as they are (objects shared by several pages once), so
// every kind of text, shading, pattern, mask and group prints as the page draws and text stays
// text. The file appears only when the writer finishes; until then it is a
// temporary file beside the target (recorded, so that the next start removes it after a kill),
// removed on abort. The sheets of a protected document are drawn into a file without a name and
// written under the document's own protection. Lengths are points with the origin at the sheet's
// top left, y downward.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/PdfRender.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>

class IPdfEngineDocument;
class IPdfEnginePage;

class IPdfEngineSheetWriter {
public:
    virtual void Release() = 0;
    // 1 when the temporary file beside `path` could be made. The file keeps the protection of
    // `protectionOf` (its passwords, method and rights; null or unprotected: none).
    virtual int Begin(const QString& path, IPdfEngineDocument* protectionOf) = 0;
    virtual int BeginSheet(double widthPt, double heightPt) = 0;
    // Places `page` through `pageToSheet` (page points, y up, to sheet points) inside `clip` (sheet
    // points; empty: no clip): its contents when `contents` is set, with optional content in its
    // print state, then each annotation and form field `printAnnot` chooses (as
    // PdfDisplayList::BuildForPrint chooses them). In shades of grey when `grayscale` is set; the
    // page keeps its vectors and text.
    virtual int PlacePage(IPdfEnginePage* page, bool contents, const PdfDisplayList::AnnotFilter& printAnnot,
                          const QTransform& pageToSheet, const QRectF& clip, bool grayscale) = 0;
    virtual int DrawImage(const QImage& image, const QRectF& where, const QRectF& clip) = 0;
    // A black line `width` points wide.
    virtual int DrawLine(double x1, double y1, double x2, double y2, double width) = 0;
    // Black text with its top left at (x, y), `size` points high.
    virtual int DrawText(double x, double y, const QString& text, double size) = 0;
    virtual int EndSheet() = 0;
    // Completes the file and puts it in place of the target. 1 on success.
    virtual int Finish() = 0;
    // Drops everything written; the target is left as it was.
    virtual void Abort() = 0;
    virtual QString GetLastError() const = 0;

protected:
    virtual ~IPdfEngineSheetWriter() = default;
};

// A new object; the caller gives it back with Release.
IPdfEngineSheetWriter* PDSDK_NewSheetWriter();

// What the print checks of one run keep between its pages: the fonts and pictures read for pages
// that drew whole, so that each is read once a run. A check that meets a fault lets go of all of
// it, so whatever faulted is read, and its fault met, afresh by the next page that uses it. Give it
// back before the document it checked closes.
class PdfPrintCheckMemory {
public:
    virtual ~PdfPrintCheckMemory() = default;
};
std::unique_ptr<PdfPrintCheckMemory> PdfNewPrintCheckMemory();

// How many faults the library met drawing `page` as it prints (contents and annotations chosen as
// for PlacePage) into pixels: the errors and warnings it gave (a stream or picture that does not
// decode, a missing resource, a syntax error) and what it could not draw at all; 0 when it draws
// whole. Fonts and pictures are never taken from where the document's own drawing left them (a
// fault met then would not be met again): they are read afresh, or kept in `memory` as it says.
// A page that cannot be loaded counts one. The one check of every printer, vector or picture, and
// of the print preview.
int PdfPrintDrawErrors(IPdfEnginePage* page, bool contents, const PdfDisplayList::AnnotFilter& printAnnot,
                       PdfPrintCheckMemory* memory = nullptr);
