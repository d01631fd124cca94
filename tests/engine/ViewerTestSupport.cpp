/*
 * Builds PDFs for the viewer tests, opens them, and drives a viewer until its rendering is
 * finished. Fixtures come either from mutool, fed one content file per page, or from PDF bytes
 * assembled directly in memory. A test opens the path through a handle that owns the document,
 * wraps that document in a recording callback and passes the callback to a new viewer. Rendering
 * then advances only through the drive loop, which alternates viewer ticks with Qt event
 * processing on the calling thread. The viewer must go first, then the callback with its cached
 * pages, then the document.
 */
#include "tests/engine/ViewerTestSupport.h"

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>

namespace vtest::viewer {

QString MakePdf(const QTemporaryDir& dir, const QString& name, const std::vector<QString>& pages)
{
    QStringList args{"create", "-o", dir.filePath(name)};
    for (size_t i = 0; i < pages.size(); ++i) {
        // The PDF's name is part of each content file's name, so several fixtures can share one
        // directory without overwriting each other's pages.
        QString path = dir.filePath(QString("%1-page%2.txt").arg(name).arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(pages[i].toUtf8());
        args << path;
    }
    ProcessResult r = RunTool("mutool", args);
    return r.exitCode == 0 ? dir.filePath(name) : QString();
}

QString ColourPage(int variant, int width, int height)
{
    const double c = (variant % 5) / 5.0;
    // QString::arg has no escape for a percent sign, so the doubled one reaches mutool unchanged.
    // Colours repeat every five variants, but the first rectangle moves 7 points per variant, so
    // such pages still differ. Variant 1 at 612 x 792 puts it at x 27, y 396, sized 266 x 336.
    return QString("%%MediaBox 0 0 %1 %2\n"
                   "%3 0 %4 rg %5 %6 %7 %8 re f\n"
                   "0 %3 1 rg %9 40 %10 %11 re f\n"
                   "0 0.5 0 RG 6 w 10 10 m %12 %13 l S\n")
        .arg(width)
        .arg(height)
        .arg(1.0 - c)
        .arg(c)
        .arg(20 + variant * 7)
        .arg(height / 2)
        .arg(width / 2 - 40)
        .arg(height / 2 - 60)
        .arg(width / 2 + 10)
        .arg(width / 2 - 50)
        .arg(height / 2 + 80)
        .arg(width - 10)
        .arg(height - 10);
}

QString MakeManyPagesPdf(const QTemporaryDir& dir, int count, int width, int height)
{
    return MakeManyPagesPdf(dir, std::vector<QSize>(size_t(count), QSize(width, height)),
                            QString("many%1.pdf").arg(count));
}

QString MakeManyPagesPdf(const QTemporaryDir& dir, const std::vector<QSize>& sizes, const QString& name)
{
    // Catalog 1, Pages 2, shared content 3, pages from 4 on; the square sits near the first page's top.
    const int count = int(sizes.size());
    QByteArray out = "%PDF-1.7\n";
    std::vector<qint64> offsets;
    // An object's number is its position in the order of add calls, so reordering them breaks the
    // fixed references 2 0 R, 3 0 R and 4 + i. The offset is taken before appending, as the
    // cross-reference table must point at the object's first byte.
    auto add = [&](const QByteArray& body) {
        offsets.push_back(out.size());
        out += QByteArray::number(int(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(4 + i) + " 0 R ";
    add("<< /Type /Pages /Count " + QByteArray::number(count) + " /Kids [" + kids + "] >>");
    const int top = sizes.empty() ? 0 : sizes.front().height();
    // PDF y runs upwards: for a height of 400 the square covers y 280 to 380, 20 points below the
    // top edge.
    QByteArray content = "0 0 1 rg 20 " + QByteArray::number(top - 120) + " 100 100 re f\n";
    add("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    for (const QSize& size : sizes)
        add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width()) + " " +
            QByteArray::number(size.height()) + "] /Contents 3 0 R >>");
    const qint64 xref = out.size();
    out += "xref\n0 " + QByteArray::number(int(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, counting the space before the newline.
    for (qint64 off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(int(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return {};
    return path;
}

EngineMessages::EngineMessages()
{
    // The hook holds its own shares of the mutex and list instead of this object, so a call still
    // running on another thread keeps them alive.
    auto mutex = mutex_;
    auto messages = messages_;
    previous_ = SetEngineLogHook([mutex, messages](EngineLogLevel, const std::string& text) {
        std::lock_guard lock(*mutex);
        messages->push_back(text);
    });
}

EngineMessages::~EngineMessages() { SetEngineLogHook(previous_); }

std::vector<std::string> EngineMessages::Take()
{
    std::lock_guard lock(*mutex_);
    return std::exchange(*messages_, {});
}

RecordingCallback::~RecordingCallback()
{
    for (IPdfEnginePage* p : pages_)
        if (p)
            p->Release();
}

void RecordingCallback::ForgetPages()
{
    for (IPdfEnginePage* p : pages_)
        if (p)
            p->Release();
    // Clearing drops the released pointers, so the destructor cannot release them twice and
    // GetPage fetches anew.
    pages_.clear();
}

IPdfEnginePage* RecordingCallback::GetPage(int index)
{
    if (!doc_ || index < 0 || index >= doc_->GetPageCount())
        return nullptr;
    if (size_t(index) >= pages_.size())
        pages_.resize(size_t(doc_->GetPageCount()), nullptr);
    if (!pages_[size_t(index)])
        pages_[size_t(index)] = doc_->GetPage(index);
    return pages_[size_t(index)];
}

int RecordingCallback::LoadPage(int index)
{
    ++loadCalls;
    // As the program's callback: the page is parsed by the workers that record it, never here,
    // where it would wait for a worker recording another page.
    return GetPage(index) ? 1 : 0;
}

void RecordingCallback::FillBackground(IPdfEngineBitmap* bitmap) { bitmap->Fill(0xE6E6E6); }

void RecordingCallback::OnPageLoaded(int index, int isLoaded)
{
    // The binary search relies on the list being sorted; a repeated load or an unknown unload
    // changes nothing.
    auto it = std::lower_bound(loaded.begin(), loaded.end(), index);
    if (!isLoaded) {
        if (it != loaded.end() && *it == index)
            loaded.erase(it);
    } else if (it == loaded.end() || *it != index) {
        loaded.insert(it, index);
    }
}

DocHandle::~DocHandle()
{
    if (doc) {
        doc->Close(0);
        PDSDK_ReleaseDocument(doc);
    }
}

std::unique_ptr<DocHandle> OpenPdf(const QString& path)
{
    PDF_LoadSDK();
    auto h = std::make_unique<DocHandle>();
    h->doc = PDSDK_NewDocument();
    if (h->doc && h->doc->Load(path, 0) != kPdfLoadOk) {
        // Released here without Close, and nulled so that the handle's destructor skips it.
        PDSDK_ReleaseDocument(h->doc);
        h->doc = nullptr;
    }
    return h;
}

ViewerPtr NewViewer(RecordingCallback& cb, int width, int height, int dpi, int thumbnails)
{
    ViewerPtr v(static_cast<vorel::viewer::MuViewer*>(PDSDK_NewViewer()));
    v->SetCallback(&cb, thumbnails);
    v->SetClientSize(width, height);
    v->Init(dpi, dpi, ViewerOptions::ForZoom(1.0f));
    return v;
}

bool DriveUntil(vorel::viewer::MuViewer& viewer, const std::function<bool()>& done, int hangMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Ticks before testing, so even a finished viewer gets one tick, and a result arriving at
        // the deadline still counts.
        viewer.OnTimer();
        if (done())
            return true;
        if (clock.elapsed() > hangMs)
            return false;
        // Wakes as soon as a render thread posts its result; the timer only bounds the wait.
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(100);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool RenderUntilComplete(vorel::viewer::MuViewer& viewer)
{
    return DriveUntil(viewer, [&] { return viewer.IsComplete(); });
}

bool RenderUntilIdle(vorel::viewer::MuViewer& viewer)
{
    return DriveUntil(viewer, [&] { return viewer.IsComplete() && viewer.GetStats().jobs == 0; });
}

} // namespace vtest::viewer
