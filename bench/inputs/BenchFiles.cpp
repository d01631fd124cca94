/*
 * Builds PDF files by hand, object by object, for two kinds of benchmark document. PdfWriter
 * numbers objects by the order they are written, while the two makers work out the numbers they
 * refer to beforehand, so the order of the Object calls must match that arithmetic. Tree comes
 * first, because the trailer names object 1 as the root. A failed write is remembered and comes
 * out as false from Finish, which must be the last call since it writes the cross-reference table.
 */
#include "bench/inputs/BenchFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>

#include <cstdint>

namespace bench {

namespace {

// Writes numbered objects one after another and the cross-reference table at the end, without
// holding the whole file in memory.
class PdfWriter {
public:
    explicit PdfWriter(const QString& path) : file_(path)
    {
        ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    bool Ok() const { return ok_; }
    // The four bytes above 127 in the second line mark the file as binary for tools that would
    // otherwise treat it as text.
    void Header() { put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"); }
    // Objects are numbered in the order written, from 1.
    void Object(const QByteArray& body, const QByteArray& stream = {}, bool withStream = false)
    {
        // The position is noted before the object's first byte, and the list's new size is the
        // object's number. The first object follows the 15 header bytes, so its offset is 15.
        offsets_ << file_.pos();
        put(QByteArray::number(offsets_.size()) + " 0 obj\n" + body);
        if (withStream) {
            put("\nstream\n");
            put(stream);
            put("\nendstream");
        }
        put("\nendobj\n");
    }
    bool Finish()
    {
        const qint64 xref = file_.pos();
        // The count is one more than the objects written because entry 0 heads the list of free
        // entries. Every entry must be exactly 20 bytes, hence the ten padded digits and the space
        // before the newline: offset 15 becomes 0000000015.
        put("xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n");
        for (qint64 off : offsets_)
            put(QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n");
        put("trailer\n<< /Size " + QByteArray::number(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(xref) + "\n%%EOF\n");
        file_.close();
        return ok_;
    }

private:
    // After one failed or short write nothing more is written, and ok_ stays false.
    void put(const QByteArray& bytes) { ok_ = ok_ && file_.write(bytes) == bytes.size(); }
    QFile file_;
    bool ok_ = false;
    QList<qint64> offsets_;
};

// The length counts the content alone; the line breaks that Object puts around the stream are not
// part of it.
QByteArray Stream(const QByteArray& content) { return "<< /Length " + QByteArray::number(content.size()) + " >>"; }

// Objects 1 and 2: the catalogue and the page tree whose pages are objects first, first + step ...
void Tree(PdfWriter& w, int pages, int first, int step)
{
    w.Object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Three pages with first 4 and step 2 give the kids 4, 6 and 8.
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(first + step * i) + " 0 R ";
    w.Object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
}

// A photograph-like picture: smooth colour fields with fine grain, different for every seed.
QImage Picture(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Unsigned arithmetic wraps, so a seed gives the same grain on every run.
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, shifted to -16 to 15.
            const int grain = int(state >> 27) - 16;
            // The mask wraps values outside 0 to 255 instead of clamping them: -7 becomes 249.
            const int r = ((x + int(seed) * 37) * 255 / width + grain) & 0xFF;
            const int g = ((y + int(seed) * 53) * 255 / height + grain) & 0xFF;
            const int b = (((x ^ y) >> 3) + int(seed) * 11 + grain) & 0xFF;
            row[x] = qRgb(r, g, b);
        }
    }
    return image;
}

} // namespace

bool MakeTextPdf(const QString& path, int pages, const QString& fontFile)
{
    QByteArray program;
    if (!fontFile.isEmpty()) {
        QFile font(fontFile);
        if (!font.open(QIODevice::ReadOnly))
            return false;
        program = font.readAll();
    }
    PdfWriter w(path);
    w.Header();
    // Object 3 is the font, then each page is followed by its content: pages at 4, 6, 8 and
    // contents at 5, 7, 9.
    Tree(w, pages, 4, 2);
    // The embedded font's descriptor and program follow the pages.
    const QByteArray descriptor = QByteArray::number(4 + 2 * pages);
    // Either branch writes exactly one object, which keeps the page numbers valid. With three
    // pages the descriptor is object 10 and the font program 11.
    if (program.isEmpty())
        w.Object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    else
        w.Object("<< /Type /Font /Subtype /TrueType /BaseFont /BenchSerif /Encoding /WinAnsiEncoding /FontDescriptor " +
                 descriptor + " 0 R >>");
    for (int i = 0; i < pages; ++i) {
        w.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                 "/Contents " +
                 QByteArray::number(5 + 2 * i) + " 0 R >>");
        QByteArray c = "BT /F1 11 Tf 14 TL 56 740 Td (Page " + QByteArray::number(i + 1) + ") Tj\n";
        // Each T* moves down by the 14 points set with TL, so the last of these 46 lines sits at
        // 740 - 46 * 14 = 96.
        for (int line = 0; line < 46; ++line)
            c += "T* (The quick brown fox jumps over the lazy dog, line " + QByteArray::number(line) +
                 " of a page with real text on it.) Tj\n";
        c += "ET\n";
        // Red runs from 0.1 to 0.88 and the bars start 12 points apart, the last at x = 524.
        // Heights go from 10 to 69.
        for (int r = 0; r < 40; ++r)
            c += QByteArray::number(0.1 + 0.02 * r) + " 0.3 0.6 rg " + QByteArray::number(56 + r * 12) + " 40 10 " +
                 QByteArray::number(10 + (r * 7) % 60) + " re f\n";
        w.Object(Stream(c), c, true);
    }
    if (!program.isEmpty()) {
        w.Object("<< /Type /FontDescriptor /FontName /BenchSerif /Flags 34 /FontBBox [-770 -347 2105 1109] "
                 "/ItalicAngle 0 /Ascent 929 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 " +
                 QByteArray::number(5 + 2 * pages) + " 0 R >>");
        w.Object("<< /Length " + QByteArray::number(program.size()) + " /Length1 " +
                     QByteArray::number(program.size()) + " >>",
                 program, true);
    }
    return w.Finish();
}

bool MakeImagePdf(const QString& path, int pages, int width, int height)
{
    PdfWriter w(path);
    w.Header();
    Tree(w, pages, 3, 3);
    for (int i = 0; i < pages; ++i) {
        // Three objects per page: the second page is object 6, its image 7 and its content 8.
        const int page = 3 + 3 * i;
        w.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
                 QByteArray::number(page + 1) + " 0 R >> >> /Contents " + QByteArray::number(page + 2) + " 0 R >>");
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded in memory first, because the dictionary before the stream has to state the
        // JPEG's size. A failure here leaves the file without its cross-reference table.
        if (!Picture(width, height, uint32_t(i + 1)).save(&buffer, "JPEG", 92))
            return false;
        w.Object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
                     QByteArray::number(height) +
                     " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                     QByteArray::number(jpeg.size()) + " >>",
                 jpeg, true);
        // An image fills the unit square, so this matrix stretches it over the whole page whatever
        // its pixel size.
        const QByteArray c = "q 612 0 0 792 0 0 cm /Im0 Do Q\n";
        w.Object(Stream(c), c, true);
    }
    return w.Finish();
}

} // namespace bench
