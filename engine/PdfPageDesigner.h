#pragma once
// The page designer of a document: one design per kind (background, watermark, header and
// footer, Bates numbering) that the page-design dialogs edit and the document view stamps.
//
// A stamp is one marked form object per page and kind, drawn by a marked-content stream of its
// own; the form carries the kind and every setting unexpanded, so a later run finds, updates and
// removes it, and the page gets back exactly what it had when the last stamp goes.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <atomic>
#include <memory>

class IPdfEngineDocument;
class IPdfEnginePage;

enum PageDesignKind : int {
    kDesignBackground = 0,
    kDesignWatermark = 1,
    kDesignHeaderFooter = 2,
    kDesignBates = 3,
    kDesignKindCount = 4
};

enum PageDesignSourceType : int {
    kDesignSourceNone = -1,
    kDesignSourceText = 0,
    kDesignSourceColor = 1,
    kDesignSourcePdf = 2,
    kDesignSourceImage = 3
};

// A page copied with a design stamped on it, into a document of its own: drawn on any one thread at
// a time without the designer's document (a heavy page takes seconds to draw), let go on any thread.
class IPdfPreviewCopy {
public:
    virtual ~IPdfPreviewCopy() = default;
    // The copy fitted into width x height pixels with its proportions kept; a null image when it
    // cannot be drawn or once *stop (may be null) was raised.
    virtual QImage Draw(int width, int height, const std::atomic<int>* stop) = 0;
};

class IPdfEnginePageDesigner {
public:
    // 1 when a dialog starts editing, 0 when it ends; the design survives 0.
    virtual void Begin(int editing) = 0;
    virtual IPdfEngineDocument* GetDocument() const = 0;

    virtual void SetSource(int kind, int type, const QString& text, const QString& path, const QByteArray& password,
                           int pageIndex) = 0;
    // The source type (PageDesignSourceType), kDesignSourceNone for an unknown kind.
    virtual int GetSourceType(int kind) const = 0;
    virtual QString GetFileName(int kind) const = 0;
    // The text of a text source.
    virtual QString GetSourceText(int kind) const = 0;
    virtual int GetPageIndex(int kind) const = 0;
    // Held in memory only; never written into a stamp or a template.
    virtual QByteArray GetSourcePassword(int kind) const = 0;

    // 0xRRGGBB; -1 = none.
    virtual void SetColor(int kind, int color) = 0;
    virtual int GetColor(int kind) const = 0;
    // scale: the size factor (1.0 = the source's own size; a negative value counts as its
    // magnitude); rotation in degrees, counter-clockwise as the reader sees the page; opacity 0..1.
    virtual void SetAppearance(int kind, float scale, float rotation, float opacity) = 0;
    virtual void GetAppearance(int kind, float* scale, float* rotation, float* opacity) const = 0;
    // 0-based, -1 = open at that end; odd and even say which page numbers (1-based) take part.
    virtual void SetPageRange(int kind, int start, int end, int odd, int even) = 0;
    virtual void GetPageRange(int kind, int* start, int* end, int* odd, int* even) const = 0;
    // Where a watermark goes: front 1 over the page content, 0 under it; unit the offsets' unit
    // index (1 = percent: offsets are fractions of the page, otherwise points); hAlign 0 left,
    // 1 centre, 2 right; vAlign 0 top, 1 centre, 2 bottom. Offsets move away from the aligned edge
    // (right and down from the centre).
    virtual void SetPosition(int kind, int front, int unit, int hAlign, float hValue, int vAlign, float vValue) = 0;
    virtual void GetPosition(int kind, int* front, int* unit, int* hAlign, float* hValue, int* vAlign,
                             float* vValue) const = 0;
    // Whether the kind's mark shows in the view and in print (1 or 0 each); a mark not shown in
    // both is drawn through an optional-content group with view and print usage.
    virtual void SetVisibility(int kind, int onScreen, int onPrint) = 0;
    virtual void GetVisibility(int kind, int* onScreen, int* onPrint) const = 0;
    // Kept with the mark and in templates; a mark in the page content prints at its place on the
    // page whatever the paper, so the flag changes no drawing.
    virtual void SetFixedPrint(int kind, int fixed) = 0;
    virtual int GetFixedPrint(int kind) const = 0;
    // In points, measured from the visible page's edges.
    virtual void SetMargins(int kind, float left, float right, float top, float bottom) = 0;
    virtual void GetMargins(int kind, float* left, float* right, float* top, float* bottom) const = 0;

    // Face name as the font list shows it; standard PDF faces are written without the font file,
    // others are embedded once per document.
    virtual void SetFont(int kind, const QString& face, float size, int charset, int flags) = 0;
    // Nonzero when a font was set; fills the size, character set and flags given.
    virtual int GetFont(int kind, float* size, int* charset, int* flags) const = 0;
    virtual QString GetFontName(int kind) const = 0;

    // Texts with tokens ("<<1 of n>>", "<<yyyy-mm-dd>>"); empty = no text at that place. Lines are
    // separated by line breaks.
    virtual void SetHeaderTexts(int kind, const QString& left, const QString& center, const QString& right) = 0;
    virtual void SetFooterTexts(int kind, const QString& left, const QString& center, const QString& right) = 0;
    virtual QString GetHeaderLeft(int kind) const = 0;
    virtual QString GetHeaderCenter(int kind) const = 0;
    virtual QString GetHeaderRight(int kind) const = 0;
    virtual QString GetFooterLeft(int kind) const = 0;
    virtual QString GetFooterCenter(int kind) const = 0;
    virtual QString GetFooterRight(int kind) const = 0;

    virtual void SetBatesNumber(int digits, qint64 start, const QString& prefix, const QString& suffix) = 0;
    virtual int GetBatesDigits() const = 0; // the number's least count of digits
    virtual qint64 GetBatesStart() const = 0;
    virtual QString GetBatesPrefix() const = 0;
    virtual QString GetBatesSuffix() const = 0;

    // The date the date tokens show.
    virtual void SetDate(int year, int month, int day) = 0;
    virtual void SetDateFormat(int format) = 0;
    // The page-number token shows page index + 1 + startPage.
    virtual void SetPageNumberFormat(int startPage, int format) = 0;

    // Nonzero when the page carries a mark of that kind. With loadSettings 1 the settings of the
    // mark found are loaded into the kind, unless the kind was already set in this run.
    virtual int PageHasBackground(int page, int loadSettings) = 0;
    virtual int PageHasWatermark(int page, int loadSettings) = 0;
    virtual int PageHasHeaderFooter(int page, int loadSettings) = 0;
    virtual int PageHasBates(int page, int loadSettings) = 0;
    // The first page (0-based) that carries a mark of the kind, or -1: one pass that reads only
    // each page's resources, never its content. loadSettings as above, from the mark found.
    virtual int FindMarkedPage(int kind, int loadSettings) = 0;

    // Nonzero when the kind's content can be stamped by this engine.
    virtual int CanStamp(int kind) const = 0;
    // Nonzero when the kind's picture source (image or PDF page) can be used; otherwise 0 and the
    // reason in *reason. A text or colour source always can.
    virtual int CheckSource(int kind, QString* reason) = 0;
    // Pages of the kind's PDF source file, 0 when it does not open; *locked is set when the file is
    // protected and the held password does not open it.
    virtual int GetSourcePageCount(int kind, int* locked) = 0;
    // Nonzero when the kind's design has something to stamp.
    virtual int HasContent(int kind) const = 0;
    // Stamps the kind's design on a page of the designer's document. Nonzero on success.
    virtual int ApplyToPage(IPdfEnginePage* page, int pageIndex, int kind) = 0;
    // Removes every mark of the kind from the page; nonzero when marks were removed.
    virtual int RemoveFromPage(IPdfEnginePage* page, int kind) = 0;

    // Renders page `pageIndex` with the kind's design stamped on a scratch copy of the page (the
    // document is never touched), fitted into width x height pixels with its proportions kept.
    // stamp 0 renders the page as it is; 2 stamps the design in place of the kind's marks already
    // on the page (as an update replaces them), 1 over them. A null image when the page cannot be drawn.
    virtual QImage RenderPreview(int pageIndex, int kind, int stamp, int width, int height) = 0;
    // The copy RenderPreview draws (`stamp` as there), made under the document's lock and drawn
    // later without it; null when the page cannot be copied.
    virtual std::unique_ptr<IPdfPreviewCopy> CopyForPreview(int pageIndex, int kind, int stamp) = 0;
    // The visible page size in points (after rotation), for the preview's guide lines.
    virtual PdfRectF GetVisiblePageSize(int pageIndex) const = 0;

protected:
    virtual ~IPdfEnginePageDesigner() = default;
};
