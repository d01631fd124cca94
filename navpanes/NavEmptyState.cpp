/*
 * Renders and draws what a navigation pane shows when it has nothing to list. NavEmptyPicture
 * makes the picture once for a screen's resolution, and DrawNavEmptyState places it with the text
 * below; a null picture is allowed and moves the text up.
 */
#include "navpanes/NavEmptyState.h"

#include "app/InterfaceFonts.h"
#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "ui/PdfIcon.h"
#include "ui/controls/SkinIcons.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
const char* const kPicture = "Navagation/NoComments.pdf";
}

QImage NavEmptyPicture(const QWidget* screenOf)
{
    float w = 0, h = 0;
    {
        const EngineDocumentRef doc(PDSDK_NewDocument());
        if (!doc || doc->Load(SkinPath(QLatin1String(kPicture)), 0) != 0 || doc->GetPageSizes(1, &w, &h) != 1)
            return {};
    }
    if (w <= 0 || h <= 0)
        return {};
    const QScreen* screen = screenOf && screenOf->screen() ? screenOf->screen() : nullptr;
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96, dpiY = screen ? screen->logicalDotsPerInchY() : 96;
    // Points become pixels and are then halved: a page of 612 by 792 points at 96 dpi is 816 by
    // 1056 pixels and gives a picture of 408 by 528.
    const int pw = int(w / 72 * dpiX) / 2, ph = int(h / 72 * dpiY) / 2;
    return pw > 0 && ph > 0 ? RenderIconToBitmap(QLatin1String(kPicture), pw, ph) : QImage();
}

void DrawNavEmptyState(QPainter& p, const QRect& client, const QImage& picture, const QString& text)
{
    int pictureHeight = 0;
    if (!picture.isNull()) {
        const CSize size = LogicalSize(picture);
        // A picture wider than the pane starts at its left edge.
        p.drawImage(QRect(client.left() + std::max((client.width() - int(size.cx)) / 2, 0), 24, size.cx, size.cy),
                    picture);
        pictureHeight = size.cy;
    }
    p.setFont(InterfaceFont(20, QFont::Normal));
    p.setPen(QColor(92, 92, 92));
    p.drawText(QRect(client.left(), 24 + pictureHeight + 6, client.width(), 24), Qt::AlignHCenter | Qt::AlignVCenter,
               text);
}
