/*
 * Builds a table of cursors by id from an XML resource when the first one is asked for, and
 * answers later lookups from that table. ReadCursors walks the XML and makes an entry from a named
 * shape or, through FromRows, from rows of characters. One mutex guards both the table and its
 * loaded flag.
 */
#include "platform/Cursors.h"

#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QWidget>
#include <QXmlStreamReader>

#include <map>

namespace {

Qt::CursorShape ShapeNamed(QStringView name)
{
    static const std::map<QString, Qt::CursorShape> kShapes = {
        {QStringLiteral("arrow"), Qt::ArrowCursor},         {QStringLiteral("cross"), Qt::CrossCursor},
        {QStringLiteral("sizeall"), Qt::SizeAllCursor},     {QStringLiteral("sizebdiag"), Qt::SizeBDiagCursor},
        {QStringLiteral("sizefdiag"), Qt::SizeFDiagCursor}, {QStringLiteral("sizever"), Qt::SizeVerCursor},
        {QStringLiteral("sizehor"), Qt::SizeHorCursor},     {QStringLiteral("ibeam"), Qt::IBeamCursor},
    };
    const auto it = kShapes.find(name.toString());
    // Names match with case respected, and an unknown one gives the arrow.
    return it == kShapes.end() ? Qt::ArrowCursor : it->second;
}

// Draws one pixel per character: X is black, o is white and anything else stays transparent. The
// longest row sets the width, so the rows "X" and "Xo" give a 2 by 2 picture whose top right pixel
// is transparent.
QCursor FromRows(const QStringList& rows, int hotX, int hotY)
{
    int width = 0;
    for (const QString& row : rows)
        width = std::max(width, int(row.size()));
    if (width == 0 || rows.isEmpty())
        return QCursor(Qt::ArrowCursor);
    QImage image(width, int(rows.size()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            const QChar c = rows[y][x];
            if (c == u'X')
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            else if (c == u'o')
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    // The hot spot is held inside the picture: 9 on a width of 2 becomes 1. Qt would take a
    // negative value as a request for the centre.
    return QCursor(QPixmap::fromImage(image), std::clamp(hotX, 0, width - 1),
                   std::clamp(hotY, 0, int(rows.size()) - 1));
}

std::map<UINT, QCursor> ReadCursors()
{
    std::map<UINT, QCursor> out;
    QFile f(QStringLiteral(":/res/cursors/cursors.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader r(&f);
    UINT id = 0;
    int hotX = 0, hotY = 0;
    QStringList rows;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"cursor") {
            const auto a = r.attributes();
            id = a.value(QLatin1String("id")).toUInt();
            hotX = a.value(QLatin1String("hotx")).toInt();
            hotY = a.value(QLatin1String("hoty")).toInt();
            // Each cursor starts with no rows, or it would inherit those of the one before.
            rows.clear();
            if (a.hasAttribute(QLatin1String("shape")))
                out[id] = QCursor(ShapeNamed(a.value(QLatin1String("shape"))));
        } else if (r.isStartElement() && r.name() == u"row") {
            // Reads on past the row's end tag, so the loop never sees that tag.
            rows << r.readElementText();
        } else if (r.isEndElement() && r.name() == u"cursor" && !rows.isEmpty()) {
            // Runs at the closing tag, when the rows are complete, and replaces a shape entry if
            // the cursor has both.
            out[id] = FromRows(rows, hotX, hotY);
        }
    }
    return out;
}

} // namespace

QCursor LoadProgramCursor(UINT id)
{
    // Read once: the pictures never change while the program runs.
    static QMutex mutex;
    static std::map<UINT, QCursor> cursors;
    static bool loaded = false;
    QMutexLocker lock(&mutex);
    if (!loaded) {
        cursors = ReadCursors();
        // Set even when the table came back empty, so a resource that fails to open is not read
        // again.
        loaded = true;
    }
    const auto it = cursors.find(id);
    return it == cursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void SetProgramCursor(QWidget* window, UINT id)
{
    if (window)
        window->setCursor(LoadProgramCursor(id));
}
