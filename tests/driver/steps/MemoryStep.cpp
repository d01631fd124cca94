// memory [label]: reports the program's resident memory and how much of it the C library's heap
// holds for live blocks and keeps free, e.g. "open: rss 412.3 MB, heap in use 301.0 MB, heap free
// 88.2 MB, mapped 12.0 MB". The label starts the report, so a script measuring several moments
// can tell them apart in its log. Whatever memory is in neither heap figure is the program's code,
// stacks and the mappings of libraries.
#include "tests/driver/DriverStep.h"

#include <QFile>

#include <malloc.h>

namespace {

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

VOREL_DRIVER_STEP("memory", "memory [label]", [](drive::Context&, const QStringList& args) {
    const double rss = ResidentMegabytes();
    if (rss < 0)
        return drive::Result::Fail("cannot read /proc/self/status");
    const struct mallinfo2 heap = mallinfo2();
    constexpr double kMB = 1024.0 * 1024.0;
    QString report = QStringLiteral("rss %1 MB, heap in use %2 MB, heap free %3 MB, mapped %4 MB")
                         .arg(rss, 0, 'f', 1)
                         .arg(double(heap.uordblks) / kMB, 0, 'f', 1)
                         .arg(double(heap.fordblks) / kMB, 0, 'f', 1)
                         .arg(double(heap.hblkhd) / kMB, 0, 'f', 1);
    if (!args.isEmpty())
        report.prepend(args.join(' ') + QStringLiteral(": "));
    return drive::Result::Ok(report);
});
