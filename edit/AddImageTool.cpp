/*
 * Lets the user pick a picture, shows a reduced copy of it at the pointer and places it on the
 * page at the next press. Activate fills the preview, path and pixel size through LoadPreview;
 * OnMouseMove and Draw keep the preview at the pointer; OnLButtonDown hands the path and size to
 * PlaceAt. A non-empty path marks a picture as ready, so a press without one does nothing.
 */
#include "edit/AddImageTool.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/HostViewCommands.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "edit/PageObjActions.h"
#include "platform/DC.h"
#include "platform/FileDialogs.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

constexpr int kPreviewSide = 100;
constexpr qreal kLargestSide = 200;

} // namespace

QSizeF CAddImageTool::PlacedSize(int w, int h)
{
    qreal width = w, height = h;
    // Width is limited first, then height, so both sides end within 200: 800 x 1000 becomes 200 x
    // 250, then 160 x 200. Truncation can bring the short side of a thin picture to 0, hence the
    // minimum of 1 at the end.
    if (width > kLargestSide) {
        height = std::trunc(height * kLargestSide / width);
        width = kLargestSide;
    }
    if (height > kLargestSide) {
        width = std::trunc(width * kLargestSide / height);
        height = kLargestSide;
    }
    return {std::max<qreal>(width, 1), std::max<qreal>(height, 1)};
}

QString CAddImageTool::AskImageFile()
{
    // The same formats as a signature picture's.
    return AskOpenFileName(nullptr, LoadLangString(ID_ADD_IMAGE), LoadLangString(IDS_SIGNATURE_PICTURE_FILTER));
}

IPdfEnginePageObject* CAddImageTool::PlaceAt(CBrxEdtPage* page, const QString& path, QSize pixels, CPoint pt)
{
    if (!page || path.isEmpty())
        return nullptr;
    const PdfPointF at = page->DeviceToPage(pt);
    const QSizeF size = PlacedSize(pixels.width(), pixels.height());
    // Page y grows upwards, so the bottom is the pressed y less the height: a press at (100, 500)
    // with a size of 200 x 150 gives left 100, bottom 350, right 300, top 500.
    const PdfRectF rect{at.x, at.y - float(size.height()), at.x + float(size.width()), at.y};
    return pageobj::AddImage(page, path, rect);
}

bool CAddImageTool::LoadPreview(const QString& path)
{
    DropPreview();
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    // Decode at preview size only: a huge picture costs no memory here.
    const QSize preview = size.scaled(QSize(kPreviewSide, kPreviewSide), Qt::KeepAspectRatio).boundedTo(size);
    // Scaling a 1000 x 2 picture to fit gives a height of 0, which this raises to 1.
    reader.setScaledSize(preview.expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    m_preview = image;
    m_path = path;
    m_pixels = size;
    return true;
}

void CAddImageTool::DropPreview()
{
    // The repaint has to be asked for while m_pointerPage still leads to the view showing the
    // preview.
    if (m_pointerPage)
        if (IPDFViewSite* site = GetViewSite(m_pointerPage))
            site->Invalidate();
    m_preview = QImage();
    m_path.clear();
    m_pixels = QSize();
    m_pointerPage = nullptr;
}

int CAddImageTool::Activate(int flag)
{
    IDocServices* doc = m_host ? m_host->GetActiveDocument() : nullptr;
    if (!doc)
        return 1;
    if (!CheckDocPermission(doc, DocPermission::Modify, nullptr))
        return 1; // the tool stays current without a picture
    const QString path = AskImageFile();
    if (!path.isEmpty() && LoadPreview(path)) {
        doc->ClearSelection();
        return 1;
    }
    // A cancelled dialog and an unreadable picture both end here.
    m_host->SetCurrentTool("Hand", 1);
    return 1;
}

int CAddImageTool::OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    m_pointer = pt;
    if (page)
        m_pointerPage = page;
    if (!m_preview.isNull() && page)
        if (IPDFViewSite* site = GetViewSite(page))
            site->Invalidate();
    return 1;
}

void CAddImageTool::Draw(CBrxEdtPage* page, CDC* dc)
{
    if (m_preview.isNull() || !dc || !dc->GetPainter())
        return;
    dc->GetPainter()->drawImage(QPoint(m_pointer.x, m_pointer.y), m_preview);
}

int CAddImageTool::OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt)
{
    if (m_path.isEmpty())
        return 1;
    if (!page)
        return 0;
    // Copied first, because DropPreview clears both members.
    const QString path = m_path;
    const QSize pixels = m_pixels;
    DropPreview();
    if (IPdfEnginePageObject* placed = PlaceAt(page, path, pixels, pt)) {
        if (m_host)
            m_host->SetCurrentTool("EditPara", 1);
        pageobj::SelectOnly(page, placed);
    }
    return 1;
}
