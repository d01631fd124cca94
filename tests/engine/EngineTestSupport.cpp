/*
 * Builds small PDFs, drives the engine on them, and gives tests independent readings by qpdf,
 * mutool and pdftotext to judge the results against. Some PDFs are put together byte by byte
 * through BuildPdf, others are assembled by mutool from page content files. The fixture loads the
 * engine before a test, gathers its log messages through a hook, and on teardown fails the test
 * for a message that was not allowed beforehand. The free functions compare rendered images, type
 * into paragraphs and read the analyser's counters. Failures of the outside tools are reported
 * with EXPECT, so a helper carries on and still returns a value.
 */
#include "tests/engine/EngineTestSupport.h"

#include "engine/PdfMatrix.h"
#include "engine/PdfRender.h"
#include "engine/mupdf/para/MuParagraph.h"
#include "tests/common/TestSupport.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace etest {

// An object's number is its place in the list plus one, and callers write references such as "3 0
// R" by hand. Putting a new object in the middle therefore shifts the numbers after it and breaks
// those references; append at the end instead.
QByteArray BuildPdf(const QList<QByteArray>& objects, const QByteArray& trailerExtra)
{
    QByteArray out = "%PDF-1.7\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where "N 0 obj" begins,
        // which the cross-reference table must hold.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = out.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. Each entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the
    // letter, a space and the newline. The space before the newline is part of that length.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Size is the highest object number plus one, so five objects give 6. The number after
    // startxref is the byte position of the word "xref", taken before the table was written.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Gives an empty object when the reference is unknown or its value is not a dictionary. Streams
// come back empty too, since qpdf lists them under "stream" rather than "value".
QJsonObject QpdfView::Object(const QString& ref) const
{
    return objects.value(QStringLiteral("obj:") + ref).toObject().value(QStringLiteral("value")).toObject();
}

QpdfView ReadWithQpdf(const QString& path, const QString& password)
{
    QStringList args{QStringLiteral("--json=2")};
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    args << path;
    const auto result = vtest::RunTool(QStringLiteral("qpdf"), args);
    // qpdf also exits with a non-zero code when it only has warnings, so a file it had to repair
    // fails here as well.
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(result.out.toUtf8()).object();
    QpdfView view;
    // In this JSON form "qpdf" is an array of two: a header first, then the map of objects. If
    // qpdf gave no usable output, at(1) is undefined and the view stays empty.
    view.objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    for (const QJsonValue& page : root.value(QStringLiteral("pages")).toArray())
        view.pages << page.toObject().value(QStringLiteral("object")).toString();
    return view;
}

// A failed ASSERT leaves SetUp at once, so the hook is installed only when the temporary folder is
// usable and the engine has loaded.
void EngineTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_EQ(PDF_LoadSDK(), 1);
    // The hook captures this fixture, so it must be removed before the fixture is destroyed;
    // TearDown does that. The lock guards m_messages, which Messages() also reads.
    SetEngineLogHook([this](EngineLogLevel, const std::string& message) {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
    });
}

// Locals of the test body are already destroyed here, but members of a derived fixture are not: an
// engine handle kept as a member would outlive PDF_UnLoadSDK. The hook is cleared first, so
// messages logged during unloading are not collected.
void EngineTest::TearDown()
{
    SetEngineLogHook({});
    PDF_UnLoadSDK();
    if (m_allowAll)
        return;
    for (const std::string& message : Messages()) {
        bool allowed = false;
        // An empty fragment is found in every message. So AllowMessages() without text keeps its
        // effect even if a later call with text sets m_allowAll back to false.
        for (const std::string& fragment : m_allowed)
            allowed = allowed || message.find(fragment) != std::string::npos;
        EXPECT_TRUE(allowed) << "unexpected engine message: " << message;
    }
}

// Returns a copy made under the lock, so the caller can walk through it while further messages
// arrive.
std::vector<std::string> EngineTest::Messages()
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

// The baseline is 50 points below the top edge, at y = 250 for the default height of 300. The text
// goes unescaped into a PDF string, so a backslash or an unbalanced parenthesis must be escaped by
// the caller. The extra header ends with a newline because the page content follows it directly.
QString EngineTest::MakePdf(const QString& name, const QStringList& pageTexts, int width, int height)
{
    QStringList contents;
    for (const QString& text : pageTexts)
        contents << QStringLiteral("BT /F1 24 Tf 20 %1 Td (%2) Tj ET").arg(height - 50).arg(text);
    return MakePdfFromContents(name, contents, width, height, QStringLiteral("%%Font F1 Helvetica\n"));
}

QString EngineTest::MakeLongTree(const QString& name, int count, int at, LongTreeDamage damage)
{
    // The second slot is held for the root of the page tree, which can be written only once the
    // numbers of its kids are known.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}};
    QByteArray kids;
    for (int i = 0; i < count; ++i) {
        const QByteArray text = "BT /F1 24 Tf 20 150 Td (P" + QByteArray::number(i + 1) + ") Tj ET";
        objects.append("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
        // The size just after appending is the number of the object appended. Without a node of
        // its own, page i has content 3 + 2i and page object 4 + 2i.
        const int content = int(objects.size());
        QByteArray parent = "2";
        if (i == at && damage == LongTreeDamage::ParentNamesAnotherObject)
            parent = "1";
        // The node is appended after the page, so its number must be foretold: content, then page
        // at content + 1, then node at content + 2. With `at` = 1 these are objects 5, 6 and 7,
        // and the root's kids name 7 instead of 6.
        if (i == at && damage == LongTreeDamage::NodeOfOnePage)
            parent = QByteArray::number(content + 2);
        objects.append("<< /Type /Page /Parent " + parent + " 0 R /Contents " + QByteArray::number(content) +
                       " 0 R >>");
        const int page = int(objects.size());
        if (i == at && damage == LongTreeDamage::NodeOfOnePage) {
            objects.append("<< /Type /Pages /Parent 2 0 R /Kids [" + QByteArray::number(page) + " 0 R] /Count 1 >>");
            kids += QByteArray::number(page + 1) + " 0 R ";
        } else {
            kids += QByteArray::number(page) + " 0 R ";
        }
    }
    // /MediaBox and the font stand only here, so a page has them only by inheritance through its
    // /Parent chain.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) +
                 " /MediaBox [0 0 200 300] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                 "/BaseFont /Helvetica >> >> >> >>";
    const QString path = Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuildPdf(objects));
    return path;
}

// The page draws form A 1000 times, A draws form B 1000 times, and B holds 100 "q Q" pairs: 100
// million pairs from about 12 kB of streams. The work comes from nesting, so the file itself loads
// quickly.
QString EngineTest::MakeEndlessPage(const QString& name)
{
    QByteArray inner, outer, page;
    for (int i = 0; i < 100; ++i)
        inner += "q Q ";
    for (int i = 0; i < 1000; ++i) {
        outer += "/B Do ";
        page += "/A Do ";
    }
    auto stream = [](const QByteArray& dict, const QByteArray& data) {
        return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const QString path = Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The order fixes the numbers used in the references: 4 is the page content, 5 is form A and 6
    // is form B.
    file.write(BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R "
        "/Resources << /XObject << /A 5 0 R >> >> >>",
        stream("", page),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 200 300] /Resources << /XObject << /B 6 0 R >> >>", outer),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 200 300]", inner),
    }));
    return path;
}

// Writes one text file per page and hands them to mutool in order. `extraHeader` is repeated on
// every page and must end with a newline, or the first line of content would run into it.
QString EngineTest::MakePdfFromContents(const QString& name, const QStringList& contents, int width, int height,
                                        const QString& extraHeader)
{
    QStringList args{QStringLiteral("-o"), Path(name)};
    for (int i = 0; i < contents.size(); ++i) {
        const QString pageFile = Path(QStringLiteral("%1.page%2.txt").arg(name).arg(i));
        QFile file(pageFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Declared after the file, so it is destroyed first and flushes into a file that is still
        // open. Both are gone at the end of each round, before mutool reads the file.
        QTextStream out(&file);
        out << "%%MediaBox 0 0 " << width << " " << height << "\n" << extraHeader << contents[i] << "\n";
        args << pageFile;
    }
    const auto result = vtest::RunTool(QStringLiteral("mutool"), QStringList{QStringLiteral("create")} + args);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return Path(name);
}

namespace {
QByteArray Stream(const QByteArray& data)
{
    return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}
QByteArray TextContent(const char* text) { return Stream(QByteArray("BT /F1 24 Tf 20 250 Td (") + text + ") Tj ET"); }
} // namespace

QString EngineTest::MakeAnnotatedPdf(const QString& name)
{
    // By position: 3 to 5 are the pages, 6 to 8 their contents, 9 the shared font, 10 to 13 the
    // annotations of page 1, and 14 the link on page 3. The note (12) and its pop-up (13) name
    // each other, so both numbers must change together.
    const QByteArray pdf = BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 300] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Font << /F1 9 0 R >> >> "
        "/Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << /Font << /F1 9 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Resources << /Font << /F1 9 0 R >> >> /Annots [14 0 R] >>",
        TextContent("S1"),
        TextContent("S2"),
        TextContent("S3"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Border [0 0 0] /Dest [5 0 R /Fit] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Link /Rect [50 0 100 50] /Border [0 0 0] /A << /S /URI /URI (https://example.org/) "
        ">> "
        "/P 3 0 R >>",
        "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (Note) /Popup 13 0 R /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [120 100 220 160] /Parent 12 0 R /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Border [0 0 0] /Dest [3 0 R /XYZ 0 300 0] /P 5 0 R >>",
    });
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    return Path(name);
}

// Returns null when loading fails, and `status` then tells why. If no document could be created at
// all, `status` is left untouched. The password has to be set before Load.
DocPtr EngineTest::Open(const QString& path, const QByteArray& password, int* status)
{
    DocPtr doc(PDSDK_NewDocument());
    if (!doc)
        return doc;
    doc->SetPassword(password);
    const int result = doc->Load(path, 0);
    if (status)
        *status = result;
    if (result != kPdfLoadOk)
        doc.reset();
    return doc;
}

// Compares all four bytes of a pixel, including the one RGB32 does not use. A false result
// therefore does not prove a visible difference; the callers here then look at the pixels one by
// one. Both row numbers must lie within their images.
bool SamePixelRow(const QImage& a, int ya, const QImage& b, int yb)
{
    return a.format() == b.format() && a.depth() == 32 && a.width() == b.width() &&
           std::memcmp(a.constScanLine(ya), b.constScanLine(yb), size_t(a.width()) * 4) == 0;
}

QImage DrawWhole(IPdfEnginePage* page)
{
    // At 72 dpi a point is a pixel, so a 595.28 x 841.89 page becomes 595 x 842. The matrix is
    // fitted to the rounded size, so the page fills the image exactly.
    const int w = int(std::lround(page->GetWidth())), h = int(std::lround(page->GetHeight()));
    Ptr<IPdfEngineMatrix> m(PDSDK_NewMatrix());
    page->GetDisplayMatrix(m.get(), 0, 0, w, h, 0);
    return PdfRenderPageToImage(page, m.get(), QRect(0, 0, w, h));
}

int PixelsDiffering(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return -1;
    // Both sides are brought to one 32-bit format, which the QRgb casts below and SamePixelRow
    // depend on.
    const QImage a = got.convertToFormat(QImage::Format_RGB32);
    const QImage b = want.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        if (SamePixelRow(a, y, b, y))
            continue;
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The largest single channel decides, not the sum: grey 100 against grey 130 differs
            // by 30 and is not counted, while a change of 41 in red alone is.
            const int d = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                    std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
            count += d > 40;
        }
    }
    return count;
}

// Unlike PixelsDiffering, this has no colour tolerance: any change in a pixel's value counts.
// Rectangles given without a page are ignored, since they cannot be placed in the image.
int PixelsChangedOutside(const QImage& a, const QImage& b, const std::vector<PdfRectF>& allowed,
                         const IPdfEnginePage* page)
{
    if (a.size() != b.size())
        return -1;
    // The rectangles where the page stands in the images, turned as it is displayed.
    std::vector<QRectF> inDevice;
    if (page && !allowed.empty()) {
        Ptr<IPdfEngineMatrix> toDevice(PDSDK_NewMatrix());
        page->GetDisplayMatrix(toDevice.get(), 0, 0, a.width(), a.height(), 0);
        // Two points turned into pixels: a 200 point wide page in a 400 pixel wide image gives 4.
        // The lower bound of 1 keeps a page of no width from dividing by zero.
        const double margin = 2.0 * a.width() / std::max(1.0f, page->GetWidth());
        for (const PdfRectF& r : allowed) {
            float x0 = r.left, y0 = r.bottom, x1 = r.right, y1 = r.top;
            toDevice->TransformPoint(&x0, &y0);
            toDevice->TransformPoint(&x1, &y1);
            // The change to device space flips y and may turn the page, so the corners can swap
            // sides. Sorting them again is needed for the bounds test below.
            inDevice.push_back(
                QRectF(QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1), std::max(y0, y1)))
                    .adjusted(-margin, -margin, margin, margin));
        }
    }
    int diff = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = SamePixelRow(a, y, b, y) ? a.width() : 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            // The pixel's centre is tested, so a pixel cut by a rectangle's edge counts as inside
            // only if its centre is.
            const QPointF at(x + 0.5, y + 0.5);
            diff += std::any_of(inDevice.begin(), inDevice.end(),
                                [&](const QRectF& r) {
                                    return at.x() >= r.left() && at.x() <= r.right() && at.y() >= r.top() &&
                                           at.y() <= r.bottom();
                                })
                        ? 0
                        : 1;
        }
    return diff;
}

// `refusal` is written only when an insertion or a Commit fails. It keeps its old value on Done,
// and on Lost when the paragraph could not be found. Empty `keys` give Done without touching the
// page.
Typed TypeAt(IPdfEngineStructAnalyser* analyser, unsigned id, int index, const QString& keys,
             IPdfEngineParaUndo* record, int* refusal)
{
    int caret = index;
    // Goes by whole code points, so a character outside the 16-bit range is one keystroke and not
    // two surrogate halves.
    for (const char32_t c : keys.toStdU32String()) {
        IPdfEngineParagraph* para = analyser->GetParagraphById(id);
        if (!para)
            return Typed::Lost;
        if (para->InsertText(caret, nullptr, 0, 0, std::u32string(1, c), -1, -1, -1, record) <= 0) {
            *refusal = para->GetRefusal();
            // An insertion that fails without a stated reason counts as Lost, so Refused always
            // comes with a reason in `refusal`.
            return *refusal != kPdfParaRefusedNone ? Typed::Refused : Typed::Lost;
        }
        if (!para->Commit()) {
            // A write that did not read back as meant is refused with its reason, the page as it was.
            *refusal = para->GetRefusal();
            return *refusal == kPdfParaRefusedNotKept ? Typed::Refused : Typed::NotWritten;
        }
        // Looked up again by id, because the pointer from before Commit is not relied on
        // afterwards. The next caret is read from the paragraph rather than counted up from
        // `index`.
        para = analyser->GetParagraphById(id);
        if (!para)
            return Typed::Lost;
        caret = para->GetCaretIndex();
    }
    return Typed::Done;
}

// Gives 0 for null or for another kind of analyser, which a caller cannot tell from a true count
// of zero. The two functions below do the same.
int ReadsAlone(const IPdfEngineStructAnalyser* analyser)
{
    const auto* mu = dynamic_cast<const MuStructAnalyser*>(analyser);
    return mu ? mu->ReadsAlone() : 0;
}

int RestoresAlone(const IPdfEngineStructAnalyser* analyser)
{
    const auto* mu = dynamic_cast<const MuStructAnalyser*>(analyser);
    return mu ? mu->RestoresAlone() : 0;
}

int WholeReads(const IPdfEngineStructAnalyser* analyser)
{
    const auto* mu = dynamic_cast<const MuStructAnalyser*>(analyser);
    return mu ? mu->WholeReads() : 0;
}

// Walks both texts together and skips a hyphen only in `want`, and only between two letters. For
// "exam-ple" against "example" it steps over the hyphen at index 4 and both reach their end. An
// extra hyphen in `got`, or one at the start or end of `want`, makes the texts differ.
bool SameBarJoinedHyphens(const QString& got, const QString& want)
{
    auto hyphen = [](QChar c) { return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x00AD); };
    int i = 0, j = 0;
    while (i < got.size() && j < want.size()) {
        if (got[i] == want[j]) {
            ++i, ++j;
        } else if (j > 0 && j + 1 < want.size() && hyphen(want[j]) && want[j - 1].isLetter() &&
                   want[j + 1].isLetter()) {
            ++j;
        } else {
            return false;
        }
    }
    return i == got.size() && j == want.size();
}

PdfRectF ParagraphBox(IPdfEngineParagraph* paragraph)
{
    PdfPointF c[4];
    paragraph->GetBounds(c);
    // Starts from a real corner, not from zeros, which would stretch the box to the page origin.
    // Taking the extremes makes the order of the corners irrelevant, also for turned text.
    PdfRectF r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const PdfPointF& q : c) {
        r.left = std::min(r.left, q.x);
        r.right = std::max(r.right, q.x);
        r.bottom = std::min(r.bottom, q.y);
        r.top = std::max(r.top, q.y);
    }
    return r;
}

QImage EngineTest::MutoolRender(const QString& pdf, int page, int dpi)
{
    // The counter is shared with MutoolDrawAll and keeps names unique, so a failed run cannot pick
    // up an earlier picture. The result is then a null image.
    const QString out = Path(QStringLiteral("mutool-render-%1.png").arg(m_mutoolRenders++));
    const auto r = vtest::RunTool(QStringLiteral("mutool"),
                                  {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                   QString::number(dpi), QStringLiteral("-o"), out, pdf, QString::number(page)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

QList<QByteArray> EngineTest::MutoolDrawAll(const QString& pdf, int dpi)
{
    const QString stem = Path(QStringLiteral("mutool-all-%1").arg(m_mutoolRenders++));
    const auto r =
        vtest::RunTool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                                  QString::number(dpi), QStringLiteral("-o"), stem + "-%d.pam", pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QByteArray> pages;
    // mutool puts the page number, counted from 1, in place of %d. Reading stops at the first
    // missing number, so a failed run can give a shorter list.
    for (int i = 1;; ++i) {
        QFile f(QStringLiteral("%1-%2.pam").arg(stem).arg(i));
        if (!f.open(QIODevice::ReadOnly))
            break;
        pages << f.readAll();
    }
    return pages;
}

// All three handles are null if the file does not open, so callers must check before use. Members
// are destroyed in reverse order: the analyser first, then the page, then the document.
EngineTest::AnalysedPage EngineTest::OpenAnalysed(const QString& pdf)
{
    AnalysedPage a;
    a.doc = Open(pdf);
    EXPECT_TRUE(a.doc);
    if (!a.doc)
        return a;
    a.page.reset(a.doc->GetPage(0));
    a.analyser.reset(PDSDK_CreateLogicalStructAnalyser());
    EXPECT_EQ(a.analyser->Analyse(a.page.get()), 1);
    return a;
}

IPdfEngineParagraph* EngineTest::Starting(IPdfEngineStructAnalyser* a, const QString& start)
{
    for (int i = 0; i < a->GetParagraphCount(); ++i)
        if (a->GetParagraph(i)->GetText(0, -1).startsWith(start))
            return a->GetParagraph(i);
    return nullptr;
}

QStringList EngineTest::PageTexts(const QString& path, const QString& password)
{
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << QStringLiteral("-layout") << path << QStringLiteral("-");
    const auto result = vtest::RunTool(QStringLiteral("pdftotext"), args);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // pdftotext ends every page with a form feed, so three pages split into four pieces, the last
    // one empty. Only that piece is dropped; a blank last page stays as an empty string, and the
    // count still matches the pages.
    QStringList pages = result.out.split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.trimmed();
    return pages;
}

// Gives 0 when no creator could be made or Begin fails, otherwise whatever SaveAs returns.
int EngineTest::Save(IPdfEngineDocument* doc, const QString& path)
{
    Ptr<IPdfEngineCreator> creator(PDSDK_NewCreator());
    if (!creator || !creator->Begin(doc, 12))
        return 0;
    return creator->SaveAs(path, nullptr, nullptr);
}

// The path is returned even when saving or the check failed, as both only record a test failure.
QString EngineTest::SaveChecked(IPdfEngineDocument* doc, const QString& name)
{
    const QString out = Path(name);
    EXPECT_EQ(Save(doc, out), 1);
    const auto check = vtest::RunTool("qpdf", {"--check", out});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    return out;
}

} // namespace etest
