/*
 * Shows an annotation's note as a small window over the page view, with caption, text edit, colour
 * swatches and resize grips, and writes edits back to the annotation. The text is saved when the
 * edit loses the focus or the window closes. Caption strings and the annotation's rectangle are
 * kept as copies, so painting and hovering need not wait for a worker that holds the document. The
 * window's place is stored in page coordinates: RememberPlace writes it after a placement or drag,
 * and UpdatePosition turns it back into pixels. FitRect limits each placement to the visible part
 * of the page.
 */
#include "annot/NotePopupWnd.h"

#include "annot/AnnotDocument.h"
#include "annot/AnnotUndo.h"
#include "annot/NoteConnector.h"
#include "annot/NoteRichText.h"
#include "app/AppServices.h"
#include "app/Language.h"
#include "app/ToolInterfaces.h"
#include "app/interfaces/BrxEdtPage.h"
#include "app/interfaces/IDocServices.h"
#include "docview/PDFViewSite.h"
#include "docview/PdfView.h"
#include "engine/EngineHandles.h"
#include "engine/PdfAnnot.h"
#include "resources/ResourceIds.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kMinSide = 100;
constexpr int kGrip = 18;
constexpr int kCaption = 48;
// A COLORREF holds blue in its high byte, so this is red FF, green FF, blue AF, a pale yellow.
constexpr COLORREF kDefaultColour = 0xAFFFFF;
constexpr COLORREF kDragFrameColour = 0xFF0000; // blue
constexpr int kCaptionRetryMs = 50;

// The pop-up's own name of an annotation type (a line with an arrow end is an "Arrow"); types that
// are not drawn by the tools have none.
UINT TitleId(int type, int subtype)
{
    switch (type) {
    case kPdfAnnotNone:
        return IDS_NOTE_TITLE_UNKNOWN;
    case kPdfAnnotNote:
        return IDS_NOTE_TITLE_STICKY_NOTE;
    case kPdfAnnotLine:
        return subtype == 1 ? IDS_NOTE_TITLE_ARROW : IDS_NOTE_TITLE_LINE;
    case kPdfAnnotSquare:
        return IDS_NOTE_TITLE_RECTANGLE;
    case kPdfAnnotCircle:
        return IDS_NOTE_TITLE_OVAL;
    case kPdfAnnotPolygon:
        return IDS_NOTE_TITLE_POLYGON;
    case kPdfAnnotPolyline:
        return IDS_NOTE_TITLE_POLYLINE;
    case kPdfAnnotInk:
        return IDS_NOTE_TITLE_PENCIL;
    case kPdfAnnotHighlight:
        return IDS_NOTE_TITLE_HIGHLIGHT;
    case kPdfAnnotUnderline:
        return IDS_NOTE_TITLE_UNDERLINE;
    case kPdfAnnotSquiggly:
        return IDS_NOTE_TITLE_SQUIGGLY;
    case kPdfAnnotStrikeOut:
        return IDS_NOTE_TITLE_STRIKEOUT;
    case kPdfAnnotCaret:
        return IDS_NOTE_TITLE_CARET;
    default:
        // Zero gives an empty title, and with an empty title ReadCaption and paintEvent leave out
        // author and date as well.
        return 0;
    }
}

} // namespace

QString NotePopupTitle(int type, int subtype)
{
    // The pop-up's titles have a language section of their own.
    const UINT id = TitleId(type, subtype);
    return id ? LoadLangString("QuenPDF", id) : QString();
}

// As COLORREF values: 0x29EAFF is red FF, green EA, blue 29, a yellow. The same values are
// compared with m_colour to mark the chosen swatch.
const COLORREF CNotePopupWnd::kSwatchColours[kSwatchCount] = {0x29EAFF, 0xA2FF53, 0xFFD85D, 0xFFA7CD, 0xC1A7FF};

CNotePopupWnd::CNotePopupWnd(CBrxEdt_PDFView* view, int pageIndex, IPdfEngineAnnot* annot)
    : QWidget(view), m_view(view), m_pageIndex(pageIndex), m_annot(annot), m_edit(new QPlainTextEdit(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Moves must arrive without a pressed button too, as the cursor shape and the connector follow
    // the hovering pointer.
    setMouseTracking(true);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setPlainText(annot ? annot->GetContents() : QString());
    // A first copy of the rectangle, so ShowConnector has one to use even if the document is busy
    // at the first hover.
    if (annot)
        annot->GetRect(&m_annotBox);
    m_edit->installEventFilter(this);
    // The edit's border depends on whether the text is empty, and this window paints that border,
    // so each change of text repaints it.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { update(); });
    m_captionRetry.setSingleShot(true);
    m_captionRetry.setInterval(kCaptionRetryMs);
    connect(&m_captionRetry, &QTimer::timeout, this, [this] { update(CaptionRect()); });
    // Read once here; later paints go on showing these strings while the document is held
    // elsewhere.
    ReadCaption();
    UpdateColor();
}

CNotePopupWnd::~CNotePopupWnd()
{
    // The connector is a child of the view, not of this window, so Qt would not delete it along
    // with the pop-up.
    if (m_connector)
        m_connector->deleteLater();
}

void CNotePopupWnd::ShowConnector(bool show)
{
    CBrxEdtPage* page = Page();
    // Asking to show it while the window is hidden, the annotation forgotten or the page gone
    // hides it instead.
    if (!show || !m_annot || !page || !isVisible()) {
        if (m_connector)
            m_connector->hide();
        return;
    }
    if (!m_connector)
        m_connector = new CNoteConnectorWnd(m_view);
    // Shown at a hover: the rectangle is read again only when no worker holds the document.
    if (const DocumentHeldIfFree held(EngineDocument()); held)
        m_annot->GetRect(&m_annotBox);
    // m_annotBox is in page coordinates and is converted at each call, so the triangle follows
    // scrolling and zooming even when the box could not be read again.
    const CRect annotRect = page->PageToDevice(m_annotBox);
    m_connector->SetColour(m_colour);
    m_connector->Place(annotRect, CRect(x(), y(), x() + width(), y() + height()));
    // Both are children of the view; the triangle must stay below the pop-up it points to.
    m_connector->stackUnder(this);
}

void CNotePopupWnd::enterEvent(QEnterEvent*) { ShowConnector(true); }

void CNotePopupWnd::leaveEvent(QEvent*)
{
    if (m_drag == Drag::None)
        ShowConnector(false);
}

void CNotePopupWnd::hideEvent(QHideEvent*) { ShowConnector(false); }

CBrxEdtPage* CNotePopupWnd::Page() const { return m_view ? m_view->GetPage(m_pageIndex) : nullptr; }

IPdfEngineDocument* CNotePopupWnd::EngineDocument() const { return EngineDocumentOf(Page()); }

QString CNotePopupWnd::Title() const
{
    return m_annot ? NotePopupTitle(m_annot->GetType(), m_annot->GetSubtype()) : QString();
}

QString CNotePopupWnd::DateText() const
{
    // "D:YYYYMMDDHHmmSS..." shown as "YYYY-MM-DD HH:mm:SS".
    QByteArray d = m_annot ? m_annot->GetDate(0) : QByteArray();
    if (d.startsWith("D:"))
        d = d.mid(2);
    // Fields that are missing or not numeric stay zero: "D:20240305091500" gives "2024-03-05
    // 09:15:00", "D:2024" gives "2024-00-00 00:00:00".
    int f[6] = {0, 0, 0, 0, 0, 0};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    int at = 0;
    // The offset grows by the width of the field just read, so it has to be advanced before i. A
    // field cut short by the end of the string stops the loop.
    for (int i = 0; i < 6 && at + widths[i] <= d.size(); at += widths[i], ++i) {
        bool ok = false;
        const int v = d.mid(at, widths[i]).toInt(&ok);
        if (!ok)
            break;
        f[i] = v;
    }
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", f[0], f[1], f[2], f[3], f[4], f[5]);
}

void CNotePopupWnd::ReadCaption()
{
    m_title = Title();
    m_author = m_annot && !m_title.isEmpty() ? m_annot->GetAuthor() : QString();
    m_date = m_title.isEmpty() ? QString() : DateText();
}

// Called from every paint. If the document is held, the old caption is drawn and the timer
// repaints the caption strip after 50 ms, which leads back here, until a read succeeds.
void CNotePopupWnd::RefreshCaptionWithoutWaiting()
{
    if (!m_annot) {
        ReadCaption(); // forgotten: the caption goes, and nothing is read
        return;
    }
    IPdfEngineDocument* engine = EngineDocument();
    if (!engine)
        return; // nothing to read from: the caption stays as it was made
    const DocumentHeldIfFree held(engine);
    if (held)
        ReadCaption();
    else
        m_captionRetry.start();
}

namespace {

constexpr int kTitlePixels = 14;
constexpr int kCaptionLinePixels = 11;
constexpr int kEditLines = 3;

} // namespace

QSize CNotePopupWnd::SmallestSize() const
{
    QFont small = font();
    small.setPixelSize(kCaptionLinePixels);
    const QFontMetrics caption(small);
    // The date beside a short author, and the swatches beside their margins.
    const int dateLine = 10 + caption.horizontalAdvance(m_author.left(12)) + 16 +
                         caption.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 40;
    // Only the difference of two swatch positions counts, so the present width drops out: 5 * 20 +
    // 4 * 8 = 132, plus 50 of margins, gives 182. The 1 is there because QRect::right() is the
    // last pixel inside.
    const int swatches = SwatchRect(kSwatchCount - 1).right() - SwatchRect(0).left() + 1 + 50;
    const QFontMetrics text(m_edit->font());
    const int editHeight = kEditLines * text.lineSpacing() + 2 * int(m_edit->document()->documentMargin()) + 4;
    // The 56 is the same amount resizeEvent takes off the height, so at the smallest size the edit
    // gets exactly editHeight.
    return QSize(std::max({kMinSide, dateLine, swatches}), std::max(kMinSide, kCaption + 56 + editHeight));
}

QRect CNotePopupWnd::CloseRect() const { return QRect(width() - 34, 10, 24, 24); }

QRect CNotePopupWnd::CaptionRect() const { return QRect(0, 0, width(), kCaption); }

QRect CNotePopupWnd::SwatchRect(int index) const
{
    const int size = 20, gap = 8;
    const int right = width() - 30;
    // Laid out from the right edge: at a width of 300 the first swatch starts at 138 and the last
    // ends at 270.
    const int left = right - kSwatchCount * size - (kSwatchCount - 1) * gap;
    return QRect(left + index * (size + gap), height() - 38, size, size);
}

void CNotePopupWnd::resizeEvent(QResizeEvent*)
{
    // The edit starts 4 pixels under the caption and ends 52 above the bottom, leaving room for
    // the rule and the swatches. The lower bound of 10 keeps its size positive in a tiny window.
    m_edit->setGeometry(20, kCaption + 4, std::max(width() - 50, 10), std::max(height() - kCaption - 56, 10));
}

void CNotePopupWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -1.5, -1.5);
    QPainterPath outline;
    outline.addRoundedRect(face, 4, 4);
    p.fillPath(outline, ToQColor(m_colour));
    const QColor ink(60, 60, 60);
    // Has to come before the caption is drawn, as it may replace the strings used below.
    RefreshCaptionWithoutWaiting();
    const QString& title = m_title;
    if (!title.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(kTitlePixels);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRect(10, 6, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
        font.setPixelSize(kCaptionLinePixels);
        p.setFont(font);
        // The date whole at the right; the author in what is left of the line, shortened if need be.
        const QFontMetrics metrics(font);
        const int dateWidth = metrics.horizontalAdvance(m_date);
        const QRect dateRect(width() - 40 - dateWidth, 26, dateWidth, 16);
        p.drawText(dateRect, Qt::AlignRight | Qt::AlignVCenter, m_date);
        // With a width of 300 and a date 100 wide, the date starts at 160 and the author gets 160
        // - 16 - 10 = 134 pixels. If nothing is left, the author is not drawn.
        const int authorWidth = dateRect.left() - 16 - 10;
        if (!m_author.isEmpty() && authorWidth > 0)
            p.drawText(QRect(10, 26, authorWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(m_author, Qt::ElideRight, authorWidth));
    }
    // The close icon: a cross in a ring.
    const QRectF close = QRectF(CloseRect()).adjusted(4, 4, -4, -4);
    p.setPen(QPen(ink, 1.5));
    p.drawEllipse(close);
    const QRectF cross = close.adjusted(5, 5, -5, -5);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
    // The rule above the swatches, the swatches, the grips.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(185, 185, 185));
    // The edit's border: while it has the focus, is empty or has the pointer over it.
    if (EditBorderShown())
        p.drawRect(m_edit->geometry().adjusted(-1, -1, 0, 0));
    p.drawLine(m_edit->geometry().left(), height() - 48, m_edit->geometry().right(), height() - 48);
    for (int i = 0; i < kSwatchCount; ++i) {
        const QRect s = SwatchRect(i);
        p.fillRect(s, ToQColor(kSwatchColours[i]));
        // The swatch equal to the window's colour gets the darker, thicker frame; a colour from
        // outside the palette marks none.
        p.setPen(kSwatchColours[i] == m_colour ? QPen(ink, 2) : QPen(QColor(185, 185, 185), 1));
        p.drawRect(s.adjusted(0, 0, -1, -1));
    }
    p.setPen(QColor(104, 124, 124));
    const int r = width() - 1, b = height() - 1;
    for (int i = 1; i <= 3; ++i) {
        // The lines cut the corners at 6, 12 and 18 pixels; the outermost one matches kGrip, the
        // limit DragAt tests.
        p.drawLine(0, b - 6 * i, 6 * i, b);
        p.drawLine(r, b - 6 * i, r - 6 * i, b);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(185, 185, 185), 1.0));
    // Drawn last, so the border lies over the ends of the grip lines.
    p.drawPath(outline);
}

CNotePopupWnd::Drag CNotePopupWnd::DragAt(QPoint p) const
{
    // The sum of both distances makes each grip a triangle in its corner. At a height of 200 the
    // point (5, 190) gives 5 + 10 = 15 and is on the grip; (10, 190) gives 20 and is not.
    if (p.x() + (height() - p.y()) <= kGrip)
        return Drag::LeftGrip;
    if ((width() - p.x()) + (height() - p.y()) <= kGrip)
        return Drag::RightGrip;
    return CaptionRect().contains(p) ? Drag::Move : Drag::None;
}

void CNotePopupWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    raise();
    // The close icon lies inside the caption, so it must be tested before DragAt, which would take
    // the press as a move.
    if (CloseRect().contains(p)) {
        ClosePopup();
        return;
    }
    for (int i = 0; i < kSwatchCount; ++i)
        if (SwatchRect(i).contains(p)) {
            ApplyColour(kSwatchColours[i]);
            return;
        }
    m_drag = DragAt(p);
    if (m_drag != Drag::None)
        ShowConnector(false);
    // Global coordinates are kept with the starting geometry, so every later position is worked
    // out from the press and no rounding or clamping adds up.
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
}

void CNotePopupWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_drag == Drag::None) {
        ShowConnector(true);
        switch (DragAt(p)) {
        case Drag::LeftGrip:
            setCursor(Qt::SizeBDiagCursor);
            break;
        case Drag::RightGrip:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case Drag::Move:
            setCursor(CloseRect().contains(p) ? Qt::ArrowCursor : Qt::SizeAllCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
            break;
        }
        return;
    }
    ShowConnector(false);
    // The view draws where the window would go; the window itself moves on release.
    QRect r;
    if (!DraggedRect(event->globalPosition().toPoint(), &r) || !m_view)
        return;
    // Built from left plus width because QRect::right() is one less than the exclusive edge CRect
    // uses.
    CRect frame(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    FitRect(&frame);
    // Widened after fitting, so the two-pixel frame surrounds the place the window will take.
    frame.InflateRect(2, 2);
    m_view->SetDragFeedback(frame, 2, kDragFrameColour);
    m_dragFrameShown = true;
}

// Expects a drag in progress, as everything but Move and LeftGrip is treated as the right grip. A
// grip moves two edges and leaves the opposite ones: pulling the left grip of a 200 pixel wide
// window 120 to the right would leave 80, so the result is false and out stays untouched.
bool CNotePopupWnd::DraggedRect(QPoint global, QRect* out) const
{
    const QPoint delta = global - m_pressGlobal;
    QRect r = m_pressGeometry;
    if (m_drag == Drag::Move)
        r.translate(delta);
    else if (m_drag == Drag::LeftGrip)
        r.setBottomLeft(r.bottomLeft() + delta);
    else
        r.setBottomRight(r.bottomRight() + delta);
    // Smaller than 100 x 100 pixels is not taken.
    if (r.width() < kMinSide || r.height() < kMinSide)
        return false;
    *out = r;
    return true;
}

void CNotePopupWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None)
        return;
    // The window goes where the frame showed it, on the visible part of its page.
    QRect r;
    if (DraggedRect(event->globalPosition().toPoint(), &r)) {
        CRect c(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        FitRect(&c);
        setGeometry(c.left, c.top, c.Width(), c.Height());
    }
    // Ended before the calls below, since UpdatePosition does nothing during a drag.
    m_drag = Drag::None;
    if (m_dragFrameShown && m_view)
        m_view->SetDragFeedback(CRect(), 0, 0);
    m_dragFrameShown = false;
    // Reads the window's present position, so it has to follow setGeometry.
    RememberPlace();
    ShowConnector(true);
}

bool CNotePopupWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusOut:
            // Saved first, then the case below gives the edit the note's colour again, as
            // SetColour asks hasFocus for the background.
            SaveText();
            [[fallthrough]];
        case QEvent::FocusIn:
            SetColour(m_colour); // the edit's own background while it has the focus
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            update(); // the edit's border shows while the pointer is over it
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CNotePopupWnd::EditBorderShown() const
{
    return m_edit->hasFocus() || m_edit->document()->isEmpty() || m_edit->underMouse();
}

void CNotePopupWnd::RememberPlace()
{
    if (CBrxEdtPage* page = Page())
        m_pagePosition = page->DeviceToPage(CPoint(x(), y()));
}

void CNotePopupWnd::FitRect(CRect* r) const
{
    CBrxEdtPage* page = Page();
    if (!page || !m_view)
        return;
    CRect pageRect;
    page->GetDeviceRect(&pageRect);
    const QRect client = m_view->rect();
    // The part of the page visible in the view. The 1 turns Qt's inclusive right and bottom into
    // exclusive edges.
    CRect area(std::max(pageRect.left, client.left()), std::max(pageRect.top, client.top()),
               std::min(pageRect.right, client.right() + 1), std::min(pageRect.bottom, client.bottom() + 1));
    if (r->Width() < 50)
        r->right = r->left + 50;
    if (r->Height() < 50)
        r->bottom = r->top + 50;
    // With no part of the page in view there is nothing to fit into; only the minimum of 50 pixels
    // has been applied.
    if (area.IsRectEmpty())
        return;
    // A rectangle larger than the area is cut to it first, so the shifts below cannot push it out
    // on the opposite side. In an area from 0 to 500, a rectangle from 450 to 650 moves to 300 to
    // 500.
    if (area.Width() < r->Width()) {
        r->left = area.left;
        r->right = area.right;
    }
    if (area.Height() < r->Height()) {
        r->top = area.top;
        r->bottom = area.bottom;
    }
    if (r->left < area.left)
        r->OffsetRect(area.left - r->left, 0);
    if (r->right > area.right)
        r->OffsetRect(area.right - r->right, 0);
    if (r->top < area.top)
        r->OffsetRect(0, area.top - r->top);
    if (r->bottom > area.bottom)
        r->OffsetRect(0, area.bottom - r->bottom);
}

void CNotePopupWnd::PlaceAt(CRect rect)
{
    FitRect(&rect);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    RememberPlace();
}

void CNotePopupWnd::UpdatePosition()
{
    CBrxEdtPage* page = Page();
    if (!page || m_drag != Drag::None)
        return;
    const CPoint at = page->PageToDevice(m_pagePosition);
    CRect r(at.x, at.y, at.x + width(), at.y + height());
    FitRect(&r);
    // Only the position is taken; a size cut by FitRect is ignored. m_pagePosition is not
    // rewritten either, so a window pushed aside at the view's edge returns to its place once the
    // page scrolls back.
    move(r.left, r.top);
    if (m_connector && m_connector->isVisible())
        ShowConnector(true);
}

// Returns true only if the annotation's text was changed. An equal text ends the call before any
// undo record is made, so losing the focus without an edit leaves the document unmodified.
bool CNotePopupWnd::SaveText()
{
    if (!m_annot)
        return false;
    // A change: the page's recordings are called off before its first read.
    const RecordingsCalledOff off(EngineDocument());
    const QString text = m_edit->toPlainText();
    if (text == m_annot->GetContents())
        return false;
    CBrxEdtPage* page = Page();
    IDocServices* doc = page ? page->GetDocServices() : nullptr;
    EngineRef<CAnnotChangeUndo> item(doc ? NewAnnotItem<CAnnotChangeUndo>(doc, page, m_annot) : nullptr);
    // The old state and the rich text have to be read before SetContents changes the annotation.
    if (item)
        item->KeepBefore(m_annot);
    const QString rich = m_annot->GetRichContents();
    if (!m_annot->SetContents(text))
        return false;
    // Rich text stays rich: the words the edit kept keep their format.
    if (!rich.isEmpty())
        m_annot->SetRichContents(RichTextAfterEdit(rich, text));
    if (item) {
        item->KeepAfter(m_annot);
        // The undo manager receives the record only after the change has succeeded; until then it
        // belongs to item, which gives it up on the early return.
        doc->GetUndoManager()->AddItem(item.release());
        doc->SetModified(TRUE);
    } else {
        StampModified(m_annot);
    }
    if (IPDFViewSite* site = GetViewSite(page))
        site->NotifyAnnotChanged(page, m_annot);
    return true;
}

// The texts are compared first because setPlainText resets the edit's cursor and its own undo
// history.
void CNotePopupWnd::ReadText()
{
    // Only while nobody types: a change undone or redone shows the annotation's text again.
    if (m_annot && !m_edit->hasFocus() && m_edit->toPlainText() != m_annot->GetContents())
        m_edit->setPlainText(m_annot->GetContents());
}

void CNotePopupWnd::ClosePopup()
{
    // The text goes into the annotation before the window hides.
    SaveText();
    hide();
}

// Changes only what is seen: window, edit and connector. The annotation itself gets a colour
// through ApplyColour.
void CNotePopupWnd::SetColour(COLORREF colour)
{
    m_colour = colour;
    QPalette palette = m_edit->palette();
    // Unfocused text stands on the note's colour; while typing the edit shows its own white.
    palette.setColor(QPalette::Base, m_edit->hasFocus() ? QColor(Qt::white) : ToQColor(colour));
    palette.setColor(QPalette::Text, QColor(20, 20, 20));
    m_edit->setPalette(palette);
    if (m_connector)
        m_connector->SetColour(colour);
    update();
}

void CNotePopupWnd::UpdateColor()
{
    std::uint32_t colour = 0;
    // The interior colour is asked for only if the annotation has no colour of its own. The mask
    // keeps the three colour bytes of the COLORREF.
    if (m_annot && (m_annot->GetColor(&colour) == 1 || m_annot->GetInteriorColor(&colour) == 1))
        SetColour(colour & 0xFFFFFF);
    else
        SetColour(kDefaultColour);
}

void CNotePopupWnd::ApplyColour(COLORREF colour)
{
    SetColour(colour);
    IAppServices* host = GetAppServices();
    CBrxEdtPage* page = Page();
    CAnnotHandler* handler = host && m_annot ? host->FindAnnotHandlerByType(m_annot->GetType()) : nullptr;
    if (!handler || !page)
        return; // no handler: only the window takes the colour
    const int type = m_annot->GetType();
    // The range relies on the numbering of the type constants: types from line to ink take the
    // colour through SetColor, the others through SetFillColor. Renumbering them would change
    // which call a type gets.
    if (type >= kPdfAnnotLine && type <= kPdfAnnotInk)
        handler->SetColor(page, m_annot, colour);
    else
        handler->SetFillColor(page, m_annot, colour);
}

#include "moc_NotePopupWnd.cpp"
