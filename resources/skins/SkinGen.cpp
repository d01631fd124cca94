// Builds the skin folder: every icon PDF from one SVG drawing, one page per control state, each
// page filled with the state's background and drawn in the state's colours; plus the frame
// background picture. Usage: vorel_skingen <manifest> <glyph folder> <output folder>
//
// Manifest lines (# starts a comment):
//   style <name> <page>;<page>;...    each page "background,ink,accent"; accent "*" = the icon's own
//   icon <relative output path>|<glyph>|<style>|<size in points, N or WxH>|<accent>
//        <glyph> may list one drawing per page, "a,b": page i takes the i-th (the last for the rest)
//   framepng <relative output path>
//   png <relative output path>|<glyph>|<style>|<size in pixels, N or WxH>|<accent>   first page only
// Glyphs are SVG files whose colours are the tokens {bg}, {fg} and {ac}.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct PageColours {
    QString bg, fg, ac;
};

bool WriteIcon(const QString& out, const QStringList& svgs, const std::vector<PageColours>& pages, QSizeF size,
               const QString& accent)
{
    QDir().mkpath(QFileInfo(out).absolutePath());
    QPdfWriter writer(out);
    writer.setCreator("VorelPDF skin");
    writer.setResolution(72);
    writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageColours& c = pages[i];
        QString text = svgs[std::min<qsizetype>(qsizetype(i), svgs.size() - 1)];
        const QString ac = c.ac == "*" ? accent : c.ac;
        text.replace("{bg}", c.bg).replace("{fg}", c.fg).replace("{ac}", ac);
        QSvgRenderer renderer(text.toUtf8());
        if (!renderer.isValid()) {
            std::fprintf(stderr, "skingen: bad drawing for %s\n", qPrintable(out));
            return false;
        }
        if (i == 0) {
            if (!painter.begin(&writer))
                return false;
        } else {
            writer.newPage();
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF page(QPointF(0, 0), size);
        painter.fillRect(page.adjusted(-1, -1, 1, 1), QColor(c.bg));
        renderer.render(&painter, page);
    }
    painter.end();
    return true;
}

// A picture (dialogs draw these scaled to fit): the style's first page on a transparent ground.
bool WritePng(const QString& out, const QString& svg, const PageColours& c, QSize size, const QString& accent)
{
    QDir().mkpath(QFileInfo(out).absolutePath());
    QString text = svg;
    text.replace("{bg}", c.bg).replace("{fg}", c.fg).replace("{ac}", c.ac == "*" ? accent : c.ac);
    QSvgRenderer renderer(text.toUtf8());
    if (!renderer.isValid()) {
        std::fprintf(stderr, "skingen: bad drawing for %s\n", qPrintable(out));
        return false;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.save(out, "PNG");
}

// The frame's title strip, borders and corners (the frame stretches the parts it needs).
bool WriteFramePng(const QString& out)
{
    QDir().mkpath(QFileInfo(out).absolutePath());
    const int w = 200, h = 200, caption = 42;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(16, 17, 21));
    QPainter p(&image);
    // One flat colour: the title bar's icons are drawn on the same background.
    p.fillRect(0, 0, w, caption, QColor(16, 17, 21));
    p.setPen(QColor(48, 51, 58));
    p.drawLine(0, 0, w, 0);
    p.end();
    return image.save(out, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vorel_skingen <manifest> <glyph folder> <output folder>\n");
        return 2;
    }
    const QString glyphDir = QString::fromLocal8Bit(argv[2]);
    const QDir outDir(QString::fromLocal8Bit(argv[3]));
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "skingen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<QString, std::vector<PageColours>> styles;
    QTextStream in(&manifest);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0, failures = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString kind = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1).trimmed();
        if (kind == "style") {
            const QString name = rest.section(' ', 0, 0);
            std::vector<PageColours> pages;
            for (const QString& page : rest.section(' ', 1).split(';', Qt::SkipEmptyParts)) {
                const QStringList c = page.trimmed().split(',');
                if (c.size() != 3) {
                    std::fprintf(stderr, "skingen: line %d: bad page colours\n", lineNo);
                    return 1;
                }
                pages.push_back({c[0].trimmed(), c[1].trimmed(), c[2].trimmed()});
            }
            styles[name] = pages;
        } else if (kind == "icon") {
            const QStringList f = rest.split('|');
            if (f.size() != 5 || !styles.count(f[2].trimmed())) {
                std::fprintf(stderr, "skingen: line %d: bad icon line\n", lineNo);
                return 1;
            }
            QStringList svgs;
            for (const QString& name : f[1].split(',')) {
                QFile glyph(glyphDir + '/' + name.trimmed() + ".svg");
                if (!glyph.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "skingen: line %d: no glyph %s\n", lineNo, qPrintable(name));
                    return 1;
                }
                svgs << QString::fromUtf8(glyph.readAll());
            }
            // Size in points: "24" for a square page, "400x110" otherwise.
            const QStringList dims = f[3].trimmed().split('x');
            const QSizeF size(dims[0].toDouble(), dims.value(1, dims[0]).toDouble());
            if (size.isEmpty()) {
                std::fprintf(stderr, "skingen: line %d: bad size\n", lineNo);
                return 1;
            }
            if (!WriteIcon(outDir.filePath(f[0]), svgs, styles[f[2].trimmed()], size, f[4].trimmed()))
                ++failures;
        } else if (kind == "png") {
            const QStringList f = rest.split('|');
            const QStringList dims = f.value(3).trimmed().split('x');
            const QSize size(dims[0].toInt(), dims.value(1, dims[0]).toInt());
            if (f.size() != 5 || !styles.count(f[2].trimmed()) || size.isEmpty()) {
                std::fprintf(stderr, "skingen: line %d: bad png line\n", lineNo);
                return 1;
            }
            QFile glyph(glyphDir + '/' + f[1].trimmed() + ".svg");
            if (!glyph.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "skingen: line %d: no glyph %s\n", lineNo, qPrintable(f[1]));
                return 1;
            }
            if (!WritePng(outDir.filePath(f[0]), QString::fromUtf8(glyph.readAll()), styles[f[2].trimmed()].front(),
                          size, f[4].trimmed()))
                ++failures;
        } else if (kind == "framepng") {
            if (!WriteFramePng(outDir.filePath(rest)))
                ++failures;
        } else {
            std::fprintf(stderr, "skingen: line %d: unknown entry\n", lineNo);
            return 1;
        }
    }
    return failures ? 1 : 0;
}
