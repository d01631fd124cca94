// expect-same-render <a.pdf> <b.pdf> [dpi]: draws every page of both files with mutool (72 dpi
// unless given) and passes when they have the same pages with the same pixels. Runs at any time.
#include "tests/common/ProcessRun.h"
#include "tests/driver/steps/DocDriverSupport.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// The pages of a file as images; empty with the reason when mutool fails.
QList<QImage> Draw(const QString& pdf, const QString& dpi, const QString& dir, const QString& tag, QString* error)
{
    // mutool puts the page number in place of %d, so tag "a" gives a-1.png, a-2.png and so on. The
    // tag keeps the two documents apart in the directory they share.
    const QString pattern = dir + QLatin1Char('/') + tag + QStringLiteral("-%d.png");
    const vtest::ProcessResult r = vtest::RunTool(
        QStringLiteral("mutool"),
        {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), dpi, QStringLiteral("-o"), pattern, pdf},
        int(drive::kStepLimitMs));
    if (r.exitCode != 0) {
        *error = QStringLiteral("mutool draw %1 failed: %2").arg(pdf, (r.out + r.err).left(300));
        return {};
    }
    QList<QImage> pages;
    // The page count comes from the files written: numbering starts at 1 and the first image that
    // does not load ends the list. For three pages, a-4.png stops the loop.
    for (int i = 1;; ++i) {
        QImage img(dir + QLatin1Char('/') + tag + QStringLiteral("-%1.png").arg(i));
        if (img.isNull())
            break;
        pages << img.convertToFormat(QImage::Format_RGB32);
    }
    return pages;
}

} // namespace

VOREL_DRIVER_STEP(
    "expect-same-render", "expect-same-render <a.pdf> <b.pdf> [dpi]",
    [](drive::Context& ctx, const QStringList& args) {
        if (args.size() < 2)
            return drive::Result::Fail("expected two files");
        const QString dpi = args.size() > 2 ? args[2] : QStringLiteral("72");
        // Has to outlive both Draw calls; the pages are held in memory afterwards, and the
        // directory goes when the step returns.
        QTemporaryDir dir;
        QString error;
        const QList<QImage> a = Draw(drive::ResolveInput(ctx, args[0]), dpi, dir.path(), QStringLiteral("a"), &error);
        // Skipped once the first file has failed, so the error still names that file.
        const QList<QImage> b =
            error.isEmpty() ? Draw(drive::ResolveInput(ctx, args[1]), dpi, dir.path(), QStringLiteral("b"), &error)
                            : QList<QImage>();
        if (!error.isEmpty())
            return drive::Result::Fail(error);
        // Two empty lists have equal sizes and would pass with nothing compared, hence the
        // separate test.
        if (a.isEmpty() || a.size() != b.size())
            return drive::Result::Fail(QStringLiteral("%1 pages against %2").arg(a.size()).arg(b.size()));
        for (int i = 0; i < a.size(); ++i) {
            // Equal sizes keep the pixel loop below, which runs over a's width and height, inside
            // b's image as well.
            if (a[i].size() != b[i].size())
                return drive::Result::Fail(QStringLiteral("page %1 differs in size").arg(i + 1));
            // Counts exact mismatches with no tolerance, and the first page that has one ends the
            // step.
            int differing = 0;
            for (int y = 0; y < a[i].height(); ++y)
                for (int x = 0; x < a[i].width(); ++x)
                    differing += a[i].pixel(x, y) != b[i].pixel(x, y);
            if (differing)
                return drive::Result::Fail(QStringLiteral("page %1: %2 pixels differ").arg(i + 1).arg(differing));
        }
        return drive::Result::Ok();
    },
    false);
