#pragma once
// Small icon PDFs made for the tests with mutool: page i is filled with colours[i], so a
// rendered state picture tells which page it came from.

#include "tests/common/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace itest {

// Writes a PDF of one page per colour into dir; empty path when mutool failed.
inline QString MakeColourPdf(const QTemporaryDir& dir, const QString& name, const std::vector<QColor>& colours)
{
    QStringList args{"create", "-o", dir.filePath(name)};
    for (size_t i = 0; i < colours.size(); ++i) {
        const QString page = dir.filePath(QString("%1-page%2.txt").arg(name).arg(i));
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        const QColor& c = colours[i];
        f.write(QString("%%MediaBox 0 0 32 32\n%1 %2 %3 rg 0 0 32 32 re f\n")
                    .arg(c.redF())
                    .arg(c.greenF())
                    .arg(c.blueF())
                    .toLatin1());
        f.close();
        args << page;
    }
    const vtest::ProcessResult r = vtest::RunTool("mutool", args);
    return r.exitCode == 0 ? dir.filePath(name) : QString();
}

inline const std::vector<QColor>& StateColours()
{
    static const std::vector<QColor> c{QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                       QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};
    return c;
}

// The colour at the centre of a picture.
inline QColor CentreColour(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

inline bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace itest
