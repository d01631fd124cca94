#pragma once
// Prints into a PDF file: every sheet becomes a page of the file and every page is placed as
// itself, in grey as well, so it keeps its vectors and text (pages printed as images are placed as
// pictures of the part that shows on the sheet, a poster tile's part of its page only). A page the library cannot draw
// whole is printed as far as it draws, and the completed job names it. The file is asked for when the job starts,
// appears only when the job completes, and opens with the passwords of the document printed.

#include "engine/EngineHandles.h"
#include "print/IncompletePages.h"
#include "print/SheetSink.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>

class IPdfEngineDocument;
class IPdfEngineSheetWriter;

class PdfFileSheetSink : public SheetSink {
public:
    // `choosePath` is asked once per job; an empty answer cancels the job. The file keeps the
    // protection of `protectionOf`, the document printed (null: none).
    explicit PdfFileSheetSink(std::function<QString()> choosePath, IPdfEngineDocument* protectionOf = nullptr);
    ~PdfFileSheetSink() override;

    bool HandlesCopies() const override { return false; }
    std::vector<PrintPaper> Papers() const override { return StandardPapers(); }
    bool Begin(const QString& documentName, const PrinterSettings& settings) override;
    bool BeginSheet(const QPageSize& paper, int orientation, DeviceMetrics* metrics) override;
    bool DrawPage(const SheetPage& page, const std::atomic<int>& cancel) override;
    bool DrawCommands(const PrintDrawList& commands) override;
    bool EndSheet() override;
    bool Finish() override;
    void Abort() override;
    PrintJobState State() override { return m_state; }
    QString ErrorText() const override { return m_error; }
    QString WarningText() const override { return m_incomplete.WarningText(); }

    // The measurements of a sheet of the file (no unprintable margins).
    static DeviceMetrics SheetMetrics(const QPageSize& paper, int orientation);
    // Layout resolution of a sheet; the file itself is in points.
    static constexpr int kDpi = 720;
    // Resolution of pages placed as pictures.
    static constexpr int kImageDpi = 300;
    // The resolution of a page's picture when it may be at most `maxImageDpi` (0: no limit).
    static int ImageDpi(int maxImageDpi);
    // The part of a page's picture that is drawn: the page placed at `where` (sheet points) drawn
    // at `dpi` as a picture of `pageSize` pixels, of which the pixels `pixels` cover `shown`; they
    // land on the sheet at `where` of the part.
    struct ImagePart {
        QSize pageSize;
        QRect pixels;
        QRectF where;
    };
    static ImagePart ImagePartOf(const QRectF& where, const QRectF& shown, double dpi);
    const QString& Path() const { return m_path; }

private:
    bool Fail(const QString& text);

    std::function<QString()> m_choosePath;
    IPdfEngineDocument* m_protectionOf;
    QString m_path;
    QString m_error;
    PrintJobState m_state = PrintJobState::Active;
    EngineRef<IPdfEngineSheetWriter> m_writer;
    QRectF m_sheet;  // the sheet begun last, points
    QImage m_canvas; // where pages printed as pictures are drawn, kept for the job
    IncompletePages m_incomplete;
};
