/*
 * Builds small PDFs as bytes and uses qpdf to tidy, encrypt and inspect them. RawPdf turns a list
 * of objects into a file, and WritePagesPdf composes such a list from page sizes and a style. The
 * protected files come from one table, ProtectedVariants: a ProtectedCase names a row by its
 * index, and MakeProtectedVariant passes a row's values to EncryptPdf.
 */
#include "tests/common/PdfFixtures.h"

#include "tests/common/RealCorpus.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <ostream>

namespace vtest {

// Objects are numbered from 1 in list order and the trailer names object 1 as the root, so the
// catalog must come first and references must match list positions.
QByteArray RawPdf(const QList<QByteArray>& objects)
{
    QByteArray body = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        // The offset is taken before the object is appended. The header is 9 bytes long, so object
        // 1 is entered as "0000000009 00000 n ".
        offsets << body.size();
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + object + "\nendobj\n";
    }
    const qsizetype xref = body.size();
    // One more than the number of objects, because entry 0 is the head of the free list. Each
    // entry must be exactly 20 bytes, hence the space before its line break.
    body += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        body += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

void WritePagesPdf(const QString& path, const QList<QSize>& pageSizes, const PdfFixtureStyle& style)
{
    // A plain file with a rough cross-reference table; qpdf rewrites it into a correct one.
    QList<QByteArray> objects;
    auto add = [&](const QByteArray& object) { objects << object; };
    const int pages = int(pageSizes.size());
    add("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Each page takes two objects, itself at 3 + 2i and its content at 4 + 2i: the first page is 3
    // and 4, the second 5 and 6. The loop below must add them in that order.
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    add("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        const QSize size = pageSizes[i];
        const QByteArray font = style.pageText ? " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                                                 "/BaseFont /Helvetica >> >> >>"
                                               : "";
        add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width()) + " " +
            QByteArray::number(size.height()) + "]" + font + " /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>");
        QByteArray content;
        if (i < style.fills.size()) {
            const QColor c = style.fills[i];
            content = QByteArray::number(c.redF()) + " " + QByteArray::number(c.greenF()) + " " +
                      QByteArray::number(c.blueF()) + " rg 0 0 " + QByteArray::number(size.width()) + " " +
                      QByteArray::number(size.height()) + " re f";
        } else {
            // Without a fill of its own, a page gets a bar 10 points wider than the page before
            // (100, 110, 120), so pages can be told apart by their drawing.
            content = "0.2 0.4 0.8 rg 20 20 " + QByteArray::number(100 + 10 * i) + " 200 re f";
        }
        // "0 g" returns to black, since the rectangle's colour would otherwise fill the letters
        // too.
        if (style.pageText)
            content += "\n0 g BT /F1 24 Tf 36 " + QByteArray::number(size.height() - 60) + " Td (Page " +
                       QByteArray::number(i + 1) + ") Tj ET";
        add("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const QString raw = path + ".raw";
    QFile f(raw);
    if (f.open(QIODevice::WriteOnly))
        f.write(RawPdf(objects));
    // Closed before qpdf runs, so that the buffered bytes are on disk when it reads the file.
    f.close();
    if (HaveTool("qpdf")) {
        RunTool("qpdf", {raw, path});
        QFile::remove(raw);
    } else {
        // QFile::rename does not overwrite, so without qpdf the path must still be free.
        QFile::rename(raw, path);
    }
}

bool EncryptPdf(const QString& in, const QString& out, const QString& user, const QString& owner, int bits,
                const QStringList& extra)
{
    // The RC4 methods (40 and 128 bits) are written only when asked for by name.
    QStringList args;
    if (bits < 256)
        args << "--allow-weak-crypto";
    args << "--encrypt" << user << owner << QString::number(bits);
    args << extra << "--" << in << out;
    return RunTool("qpdf", args).exitCode == 0;
}

// Rows are picked by index, here and in tests (KilledWorkTest takes 4, "aes-256-user"), so add new
// ones at the end. An empty user password makes a file that opens without one but stays
// restricted. 128 bits means RC4 in qpdf unless AES is asked for.
QList<ProtectedVariant> ProtectedVariants()
{
    const QStringList restricted = {"--extract=n", "--print=low"};
    const QStringList restricted40 = {"--extract=n", "--print=n"}; // the 40-bit method knows no low print
    return {
        {"rc4-40-user", 40, restricted40, "u40", "o40", false},
        {"rc4-128-no-open-password", 128, restricted, "", "o128", false},
        {"aes-128-user", 128, restricted + QStringList{"--use-aes=y"}, "u128", "o128", false},
        {"aes-128-owner", 128, restricted + QStringList{"--use-aes=y"}, "u128", "o128", true},
        {"aes-256-user", 256, restricted, "u256", "o256", false},
        {"aes-256-owner", 256, restricted, "u256", "o256", true},
        {"aes-256-no-open-password", 256, restricted, "", "o256", false},
    };
}

// A null realFile stands for a file made by the test. With seven variants, an empty realVariants
// gives 14 cases, and {0, 4} gives 9. The pointer is kept as it is, so the name must outlive the
// cases.
std::vector<ProtectedCase> ProtectedCases(const char* realFile, const std::vector<int>& realVariants)
{
    std::vector<ProtectedCase> cases;
    const int count = int(ProtectedVariants().size());
    for (int i = 0; i < count; ++i)
        cases.push_back({nullptr, i});
    if (realVariants.empty())
        for (int i = 0; i < count; ++i)
            cases.push_back({realFile, i});
    for (int i : realVariants)
        cases.push_back({realFile, i});
    return cases;
}

// baseName stops at the first dot, so real files that differ only after it would get the same test
// name.
std::string ProtectedCaseParamName::Name(const ProtectedCase& c)
{
    const QString base = c.realFile ? QFileInfo(QString::fromUtf8(c.realFile)).baseName() : QStringLiteral("made");
    return RealCorpusTestName((base + QLatin1Char('_') + QLatin1String(c.Variant().name)).toStdString());
}

// GoogleTest finds this by its namespace and prints the name instead of the raw bytes of the case.
void PrintTo(const ProtectedCase& c, std::ostream* out) { *out << ProtectedCaseParamName::Name(c); }

bool MakeProtectedVariant(const QString& plain, const QString& out, const ProtectedVariant& variant)
{
    return EncryptPdf(plain, out, variant.user, variant.owner, variant.bits, variant.extra);
}

// The exit code leads the text, so a refused password shows up when two results are compared.
QString QpdfEncryptionShown(const QString& path, const QString& password)
{
    const ProcessResult r = RunTool("qpdf", {"--show-encryption", "--password=" + password, path});
    return QString::number(r.exitCode) + "\n" + r.out;
}

// False for a file with only an owner password, since the empty password opens it.
bool QpdfRequiresPassword(const QString& path) { return RunTool("qpdf", {"--requires-password", path}).exitCode == 0; }

} // namespace vtest
