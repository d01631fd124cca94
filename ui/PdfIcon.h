#pragma once
// Interface pictures are small PDFs: one page per picture, for stateful controls page 0 normal,
// 1 hover, 2 pressed (and checked), 3 disabled. Pages are rendered at the exact size needed, at
// the screen's pixel ratio, so they stay sharp.

#include "platform/DC.h"

#include "ui/IconCache.h"

#include <QImage>
#include <QString>

#include <memory>

class CIconDocument;

// An icon file whose pictures come from the icon cache; the file is opened only when a picture
// is not there. Pictures are rendered one at a time, when asked for.
class CIconPages {
public:
    explicit CIconPages(QString path);
    ~CIconPages();
    CIconPages(const CIconPages&) = delete;
    CIconPages& operator=(const CIconPages&) = delete;

    // 0 when the file does not load.
    int PageCount();
    // Page `index` at width x height logical pixels, rendered at the screen's pixel ratio; null
    // when out of range or not rendered.
    QImage Render(int index, int width, int height);

private:
    CIconDocument& Doc();
    QString m_path;
    CIconCache::Stamp m_stamp; // taken once for all pictures asked of this file
    std::unique_ptr<CIconDocument> m_doc;
};

// Page of an icon PDF at width x height (logical pixels) on white; null when the file or the
// page cannot be rendered.
QImage RenderPdfIconToBitmap(const QString& path, int pageIndex, int width, int height);
inline QImage RenderPdfIconToBitmap(const QString& path, int width, int height)
{
    return RenderPdfIconToBitmap(path, 0, width, height);
}
// Page 0 of skin folder + relative path; null for an empty path.
QImage RenderIconToBitmap(const QString& relativePath, int width, int height);

// The state pictures of the first four pages: 0 normal, 1 hover, 2 pressed, 3 disabled; a file of
// exactly two pages gives normal and pressed (hover null). Nothing is written when the file does
// not load; then FALSE.
BOOL LoadPdfStateIcons(const QString& path, int width, int height, QImage* normal, QImage* hover, QImage* pressed,
                       QImage* disabled);

// Renders `count` pages from page 0 into out (missing pages stay null); FALSE when the file does
// not load. The tab bar keeps its close icon for each tab state this way.
BOOL LoadPdfIconPages(const QString& path, int width, int height, int count, QImage* out);

// Draws a page with its top-left at pt. The angle turns the picture about its centre: spinning
// icons are drawn as a whole, so the whole page is the spinning part.
void DrawPdfIcon(CDC* dc, CPoint pt, const QString& path, int pageIndex, int angle, int width, int height);
// The same centred in rc (a client rectangle at the origin); a smaller rc puts it at (0, 0).
void DrawPdfIconCentered(CDC* dc, const CRect& rc, const QString& path, int pageIndex, int angle, int width,
                         int height);

// The program's version, "1.2.3.0045" with the build number, else "1.2.3".
QString GetFileVersionText(bool withBuild);
// The same from given parts (the program's own come from the build).
QString FormatFileVersion(int major, int minor, int build, int revision, bool withBuild);

// Logical size of a picture rendered by these routines (its pixel size over its pixel ratio).
CSize LogicalSize(const QImage& image);
