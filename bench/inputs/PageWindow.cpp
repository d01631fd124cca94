// The least window of the toolkit that shows a file's first page: the engine library opens the
// file and draws page 1 at 96 dpi, the window shows the picture, with one line of text above it
// when asked (--text), and the program quits after the window's first paint. Beside `mutool draw`
// it says what the toolkit costs before any of the editor's own work.
//
//   bench_PageWindow [--text] file.pdf
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/mupdf/MuContext.h"

#include <cstdio>
#include <cstring>

namespace {

// The engine's context, and page 1 of the file drawn into an image of the toolkit's.
class FirstPage {
public:
    explicit FirstPage(const char* path) : m_ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))
    {
        if (!m_ctx)
            return;
        fz_document* doc = nullptr;
        fz_page* page = nullptr;
        fz_pixmap* pix = nullptr;
        const bool drawn = mu::TryCall(m_ctx, [&] {
            fz_register_document_handlers(m_ctx);
            doc = fz_open_document(m_ctx, path);
            page = fz_load_page(m_ctx, doc, 0);
            pix = fz_new_pixmap_from_page(m_ctx, page, fz_scale(96 / 72.f, 96 / 72.f), fz_device_rgb(m_ctx), 0);
        });
        if (drawn)
            m_image = QImage(pix->samples, pix->w, pix->h, int(pix->stride), QImage::Format_RGB888).copy();
        else
            std::fprintf(stderr, "%s\n", fz_caught_message(m_ctx));
        // by hand: the library's own holders, dropped in the reverse order of their making
        fz_drop_pixmap(m_ctx, pix);
        fz_drop_page(m_ctx, page);
        fz_drop_document(m_ctx, doc);
    }
    ~FirstPage() { fz_drop_context(m_ctx); }
    FirstPage(const FirstPage&) = delete;
    FirstPage& operator=(const FirstPage&) = delete;

    const QImage& Image() const { return m_image; }

private:
    fz_context* m_ctx;
    QImage m_image;
};

class PageWidget : public QWidget {
public:
    explicit PageWidget(QImage image) : m_image(std::move(image)) { setFixedSize(m_image.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, m_image);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool text = argc > 2 && std::strcmp(argv[1], "--text") == 0;
    if (argc != (text ? 3 : 2)) {
        std::fprintf(stderr, "usage: bench_PageWindow [--text] file.pdf\n");
        return 2;
    }
    const FirstPage first(argv[argc - 1]);
    if (first.Image().isNull())
        return 1;
    QWidget window;
    auto* layout = new QVBoxLayout(&window); // owned by the window, as are the widgets below
    if (text)
        layout->addWidget(new QLabel(QStringLiteral("Page 1 / 1000")));
    layout->addWidget(new PageWidget(first.Image()));
    window.show();
    return app.exec();
}
