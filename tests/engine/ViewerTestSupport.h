#pragma once
// Shared helpers of the viewer tests: fixture documents made with mutool, a recording callback
// and a bounded wait for the render threads.

#include "engine/PdfEngine.h"
#include "engine/PdfEngineViewer.h"
#include "engine/mupdf/viewer/MuViewer.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vtest::viewer {

// Writes one content file per page (each "%%MediaBox ..." line plus drawing operators) and joins
// them with `mutool create`. Empty on failure.
QString MakePdf(const QTemporaryDir& dir, const QString& name, const std::vector<QString>& pages);
// A page of distinct filled rectangles and a diagonal line (anti-aliased edges across tile seams).
QString ColourPage(int variant, int width = 612, int height = 792);
// A PDF of `count` identical pages written directly (for thousands of pages).
QString MakeManyPagesPdf(const QTemporaryDir& dir, int count, int width, int height);
// The same with one size (points) per page, written to `name` in `dir`.
QString MakeManyPagesPdf(const QTemporaryDir& dir, const std::vector<QSize>& sizes, const QString& name);
using vtest::CompareImages;
using vtest::ImageDiff;
using vtest::MutoolRender;

// Collects the PDF library's warnings and errors (from any thread) while it lives; the library
// reports damage only this way, so a clean render must leave none.
class EngineMessages {
public:
    EngineMessages();
    ~EngineMessages();
    std::vector<std::string> Take();

private:
    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> messages_ = std::make_shared<std::vector<std::string>>();
    EngineLogHook previous_;
};

class RecordingCallback : public IPDFViewerCallback {
public:
    explicit RecordingCallback(IPdfEngineDocument* doc) : doc_(doc) {}
    ~RecordingCallback() override;

    IPdfEngineDocument* GetDocument() override { return doc_; }
    IPdfEnginePage* GetPage(int index) override;
    int LoadPage(int index) override;
    int GetSpareValue() override { return 0; }
    std::uint32_t GetTickCount() override { return 0; }
    void OnSpareNoticeA(int) override {}
    void OnSpareNoticeB(int) override {}
    void FillBackground(IPdfEngineBitmap* bitmap) override;
    void DrawPageOverlay(IPdfEngineBitmap*, int index) override { overlays.push_back(index); }
    void OnPageLoaded(int index, int loaded) override;
    void OnSpareNoticeC(int) override {}
    void RequestRender() override { ++requests; }
    void CancelRender() override { ++cancels; }
    void OnSpareNoticeD() override {}
    void OnLayoutChanged(int) override { ++layoutChanges; }
    void OnRedraw(int) override {}
    // The document's pages changed: page objects are fetched again, as the page view rebuilds them.
    void ForgetPages();

    std::vector<int> loaded; // sorted, as the page view keeps it
    std::vector<int> overlays;
    int loadCalls = 0;
    int requests = 0;
    int cancels = 0;
    int layoutChanges = 0;

private:
    IPdfEngineDocument* doc_;
    std::vector<IPdfEnginePage*> pages_;
};

struct DocHandle {
    IPdfEngineDocument* doc = nullptr;
    ~DocHandle();
};
// Opens a PDF with the engine; null document on failure.
std::unique_ptr<DocHandle> OpenPdf(const QString& path);

struct ViewerDeleter {
    void operator()(vorel::viewer::MuViewer* v) const { v->Release(); }
};
using ViewerPtr = std::unique_ptr<vorel::viewer::MuViewer, ViewerDeleter>;
ViewerPtr NewViewer(RecordingCallback& cb, int width, int height, int dpi = 96, int thumbnails = 0);

// Drives OnTimer until done() holds, waking on the render threads' posts in between (never a fixed
// sleep); false when it still does not hold after hangMs, which only stops a hang.
bool DriveUntil(vorel::viewer::MuViewer& viewer, const std::function<bool()>& done, int hangMs = kHangLimitMs);
// Drives OnTimer until every page in view is drawn at full resolution.
bool RenderUntilComplete(vorel::viewer::MuViewer& viewer);
// Drives OnTimer until every page in view is drawn and every queued job (neighbours, previews) ran.
bool RenderUntilIdle(vorel::viewer::MuViewer& viewer);

} // namespace vtest::viewer
