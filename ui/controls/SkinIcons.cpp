/*
 * Resolves skin-relative names to paths and renders pages of icon PDFs from them. An empty path is
 * the shared sign for no skin: SkinPath returns it, and the loading and drawing calls give up
 * early on it. Callers therefore need no skin check of their own.
 */
#include "ui/controls/SkinIcons.h"

#include "platform/DC.h"
#include "ui/PdfIcon.h"
#include "ui/SkinImage.h"

#include <QDir>
#include <QPainter>

QString SkinPath(const QString& relativePath)
{
    QString folder;
    if (CSkinImageManager::Exists())
        folder = CSkinImageManager::Instance()->GetSkinFolder();
    if (folder.isEmpty())
        return {};
    // Skin tables spell some paths with backslashes.
    QString rel = relativePath;
    rel.replace('\\', '/');
    // The two parts are joined as they are, so the separator between them must come from the
    // folder or the relative path.
    return QDir::cleanPath(folder + rel);
}

QImage RenderSkinIcon(const QString& path, int page, int width, int height)
{
    if (path.isEmpty() || width <= 0 || height <= 0)
        return {};
    return RenderPdfIconToBitmap(path, page, width, height);
}

bool LoadStateIcons(const QString& path, int width, int height, QImage out[4])
{
    if (path.isEmpty())
        return false;
    // Pages load into a local array, so a failed load leaves the caller's pictures untouched.
    QImage pages[4];
    if (!LoadPdfIconPages(path, width, height, 4, pages))
        return false;
    // Page 1 present and page 2 absent marks a two-page file, whose second page goes to slot 3
    // while slots 1 and 2 stay null.
    const bool twoPages = !pages[1].isNull() && pages[2].isNull();
    out[0] = pages[0];
    out[1] = twoPages ? QImage() : pages[1];
    out[2] = twoPages ? QImage() : pages[2];
    out[3] = twoPages ? pages[1] : pages[3];
    return true;
}

void DrawSkinIcon(QPainter& g, const CRect& rc, const QString& path, int page, int angle)
{
    if (path.isEmpty() || rc.IsRectEmpty())
        return;
    CDC dc(&g);
    g.save();
    // Moves the origin to the corner of rc, so the icon is drawn in a rectangle starting at 0, 0.
    g.translate(rc.left, rc.top);
    DrawPdfIconCentered(&dc, CRect(0, 0, rc.Width(), rc.Height()), path, page, angle, rc.Width(), rc.Height());
    g.restore();
}

QSize PictureSize(const QImage& image)
{
    if (image.isNull())
        return {};
    return LogicalSize(image).ToQt();
}
