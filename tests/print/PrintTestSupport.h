#pragma once
// A print job over a small PDF made by the test, on a sheet of chosen measurements.

#include "print/DeviceMetrics.h"
#include "print/PrintDocSource.h"
#include "print/PrintJob.h"
#include "print/PrintOptions.h"

#include <QList>
#include <QSize>
#include <QTemporaryDir>

#include <vector>

namespace printtest {

// A4 at `dpi` with margins that differ on every side (as real printers report them).
DeviceMetrics A4WithUnevenMargins(int dpi);

struct JobFixture {
    // Pages of the given sizes in points, every page in the list in document order.
    explicit JobFixture(const QList<QSize>& pageSizes);
    // The list's page numbers (-1 for blanks).
    std::vector<int> Pages() const;
    void SetPages(const std::vector<int>& pages);

    QTemporaryDir dir;
    QString path;
    CPrintOptions options;
    CPrintDocSource source;
    CPrintJob job;
};

} // namespace printtest
