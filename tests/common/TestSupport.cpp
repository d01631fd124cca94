#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace vtest {

QString Fixture(const QString& name) { return QStringLiteral(VOREL_FIXTURES_DIR) + "/" + name; }

bool HaveTool(const QString& program)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return true;
    // This failure does not end the test by itself, so the caller has to return on false.
    ADD_FAILURE() << program.toStdString() << " is not installed (scripts/install-deps.sh --test installs it)";
    return false;
}

// PATH is changed even when the script could not be written, so a test checks IsReady() before it
// relies on the stub. Stubs that overlap must end in reverse order, because each puts back the
// PATH it found.
PathStub::PathStub(const QString& name, const QByteArray& script) : m_oldPath(qgetenv("PATH"))
{
    QFile file(m_dir.filePath(name));
    m_ready = m_dir.isValid() && file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + script + "\n") > 0;
    // Closing flushes the script and gives up the write handle; Linux refuses to execute a file
    // still open for writing.
    file.close();
    m_ready = m_ready && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
}

PathStub::~PathStub() { qputenv("PATH", m_oldPath); }

QString ShotPath(const QString& fileName)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vorel-shots-XXXXXX"));
    // The initializer runs once, after dir exists, so the choice to keep the folder is made at the
    // first call and later changes of the variable have no effect.
    static const bool announced = [] {
        const bool keep = !qEnvironmentVariableIsEmpty("VOREL_KEEP_SHOTS");
        dir.setAutoRemove(!keep);
        if (keep)
            qInfo("screenshots in %s", qPrintable(dir.path()));
        return true;
    }();
    (void)announced;
    return dir.filePath(fileName);
}

bool WaitUntil(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

void ProcessEvents(int rounds)
{
    // Handlers may post further events; each further round gives those a turn, and the fixed count
    // ends the loop even when events keep coming.
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The pages list holds only references such as "3 0 R", which serve as keys into the objects map.
// The exit code is not consulted: output that does not parse as JSON gives an empty array.
QJsonArray QpdfPageObjects(const QString& path)
{
    const ProcessResult r = RunTool("qpdf", {"--json=1", "--json-key=pages", "--json-key=objects", path});
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonObject objects = root.value("objects").toObject();
    QJsonArray result;
    for (const auto& page : root.value("pages").toArray())
        result.append(objects.value(page.toObject().value("object").toString()));
    return result;
}

// The key is written with its slash, as in "/MediaBox". Numbers keep six significant digits, so
// 595.2756 reads "595.276", and expected strings must be rounded alike.
QStringList QpdfPageBoxes(const QString& path, const QString& key)
{
    QStringList boxes;
    for (const auto& page : QpdfPageObjects(path)) {
        QStringList numbers;
        for (const auto& v : page.toObject().value(key).toArray())
            numbers << QString::number(v.toDouble());
        boxes << numbers.join(' ');
    }
    return boxes;
}

QStringList QpdfAttachmentNames(const QString& path)
{
    const ProcessResult r = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--list-attachments"), path});
    QStringList names;
    if (r.exitCode != 0)
        return names;
    // A line such as "notes.txt -> 8,0" yields "notes.txt"; lines without the arrow are passed
    // over.
    for (const QString& line : r.out.split('\n'))
        if (line.contains(QLatin1String(" -> ")))
            names << line.section(QLatin1String(" -> "), 0, 0).trimmed();
    return names;
}

QString WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An existing file is emptied first, and a short write counts as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return f.fileName();
}

bool MakeMutoolPdf(const QString& path, const QList<QByteArray>& pages)
{
    // The descriptions must stay on disk until mutool has ended, so the folder lives to the end of
    // the function. Their order on the command line is the page order.
    QTemporaryDir dir;
    QStringList args{QStringLiteral("create"), QStringLiteral("-o"), path};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString page = WriteTestFile(dir.filePath(QStringLiteral("page%1.txt").arg(i)), pages[i]);
        if (page.isEmpty())
            return false;
        args << page;
    }
    return RunTool(QStringLiteral("mutool"), args).exitCode == 0;
}

QImage MutoolRender(const QTemporaryDir& dir, const QString& pdf, int index, double dpi, int rotate, bool despiteErrors)
{
    QString png = dir.filePath(QString("mutool-%1-%2-%3.png").arg(index).arg(dpi).arg(rotate));
    // The name does not tell which PDF was drawn, so a picture left by an earlier call with the
    // same index, resolution and rotation could otherwise pass for this result.
    QFile::remove(png);
    ProcessResult r = RunTool("mutool", {"draw", "-r", QString::number(dpi), "-R", QString::number(rotate), "-o", png,
                                         pdf, QString::number(index + 1)});
    if (r.exitCode != 0 && !despiteErrors)
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

std::vector<ListedImage> ListedImages(const QString& pdf, const QString& password)
{
    QStringList args{"-list"};
    if (!password.isEmpty())
        args << "-upw" << password;
    const ProcessResult r = RunTool("pdfimages", args << pdf);
    std::vector<ListedImage> images;
    // Two heading lines, then: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    for (const QString& line : r.out.split('\n').mid(2)) {
        // Folding the padding makes each index a column. Shorter lines, such as the empty one
        // after the last newline, are passed over.
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() >= 14)
            images.push_back({cols[0].toInt(), cols[3].toInt(), cols[4].toInt(), cols[12].toInt(), cols[13].toInt()});
    }
    return images;
}

namespace {

// How far the channel value v lies outside the range the pixels of `image` within `slack` of
// (col, row) span in that channel.
int OutsideNeighbours(const QImage& image, int col, int row, int slack, int channel, int v)
{
    // Starting from an inverted range lets the first pixel set both ends. The window is clamped to
    // the image and holds at least (col, row) itself.
    int low = 255, high = 0;
    for (int y = std::max(0, row - slack); y <= std::min(image.height() - 1, row + slack); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = std::max(0, col - slack); x <= std::min(image.width() - 1, col + slack); ++x) {
            const int c = (line[x] >> (16 - 8 * channel)) & 0xFF;
            low = std::min(low, c);
            high = std::max(high, c);
        }
    }
    // With neighbours spanning 100 to 140, a value of 150 gives 10, 95 gives 5 and 120 gives 0.
    return v < low ? low - v : v > high ? v - high : 0;
}

// The difference of a's pixel from b at (col, row): with slack, from the nearest value b shows
// within that many pixels.
int PixelDifference(const QImage& a, const QImage& b, int col, int row, int slack)
{
    const QRgb p = reinterpret_cast<const QRgb*>(a.constScanLine(row))[col];
    int m = 0;
    // Channels 0, 1 and 2 are red, green and blue; the worst one counts, not their sum.
    for (int channel = 0; channel < 3; ++channel)
        m = std::max(m, OutsideNeighbours(b, col, row, slack, channel, (p >> (16 - 8 * channel)) & 0xFF));
    return m;
}

} // namespace

ImageDiff CompareImages(const QImage& a, const QImage& b, int tolerance, int slack)
{
    ImageDiff d;
    // Returning here leaves the defaults, 255 and 1.0, so a null image never passes as a match.
    if (a.size() != b.size() || a.isNull())
        return d;
    // The pixel helpers read scan lines as 32-bit QRgb values, which holds only after this
    // conversion.
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t over = 0;
    d.maxDiff = 0;
    // With slack 1, a lone black dot on white that only y shows gives 0 when x is held against y,
    // as white lies within the range around the dot; the other direction gives 255.
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            // Both ways with slack: what either image draws must be near something the other draws.
            const int m =
                slack == 0 ? PixelDifference(x, y, col, row, 0)
                           : std::max(PixelDifference(x, y, col, row, slack), PixelDifference(y, x, col, row, slack));
            d.maxDiff = std::max(d.maxDiff, m);
            over += m > tolerance ? 1 : 0;
        }
    }
    // The product is formed in 64 bits so that large images do not overflow; 5 pixels over
    // tolerance among 1000 give 0.005.
    d.overTolerance = double(over) / double(int64_t(x.width()) * x.height());
    return d;
}

QString UseEastAsianTestFace()
{
    // The font is added once per process, and an empty family from a failed attempt is kept as
    // well.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
}

} // namespace vtest
