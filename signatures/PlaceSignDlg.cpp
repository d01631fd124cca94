/*
 * Lets the user make a signature by typing, drawing or choosing a picture, and stores it as an
 * image. The three views lie over the same template area and SetMode shows one at a time, while
 * the hidden ones keep their content. CurrentPicture turns the visible view into an image; OnOK
 * hands it to the store and closes only when a path comes back. The views are created in
 * OnInitDialog, so before that SetMode just records the mode and CurrentPicture returns a null
 * image.
 */
#include "signatures/PlaceSignDlg.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/Rounding.h"
#include "resources/ResourceIds.h"
#include "signatures/SignaturePictures.h"
#include "signatures/SignatureStore.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace {

constexpr QRgb kFrameColour = qRgb(0x7D, 0x7D, 0x7D);

// A one-pixel pen covers one pixel more than the rectangle's width and height, so one is taken off
// each: a 200 x 100 client is outlined on pixels 0 to 199 and 0 to 99.
void PaintFrame(QPainter& p, const QRect& client)
{
    p.setPen(QColor(kFrameColour));
    p.drawRect(client.adjusted(0, 0, -1, -1));
}

// The typed face's height: 96 pixels at 100 % screen scale.
int ScriptPixelHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The smaller of the two densities counts: 144 dots per inch give a scale of 1.5 and a face
    // 144 pixels high. Without a screen the scale is 1.
    const double scale = screen ? std::min(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()) / 96.0 : 1.0;
    return RoundToInt(96 * scale);
}

} // namespace

// ---- canvas ---------------------------------------------------------------------------------

CDrawSignWnd::CDrawSignWnd(QWidget* parent) : CWnd(parent)
{
    setCursor(Qt::CrossCursor);
    // Qt no longer clears the widget before painting, so OnPaint has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDrawSignWnd::AddStroke(const QPolygonF& stroke)
{
    if (!stroke.isEmpty())
        m_strokes.push_back(stroke);
    update();
}

void CDrawSignWnd::Clear()
{
    m_strokes.clear();
    m_drawing = false;
    update();
}

QImage CDrawSignWnd::Picture() const
{
    // Strokes are kept in canvas pixels; the picture is the area inside the frame.
    QList<QPolygonF> inner;
    // The frame takes one pixel on each side: canvas point (1, 1) becomes (0, 0), and a 302 x 102
    // canvas gives a 300 x 100 picture.
    for (const QPolygonF& s : m_strokes)
        inner.push_back(s.translated(-1, -1));
    return signpic::RenderStrokes(inner, QSize(width() - 2, height() - 2));
}

void CDrawSignWnd::OnLButtonDown(UINT, CPoint point)
{
    // Capture keeps the moves and the release coming when the pointer leaves the canvas. The
    // stroke starts with the pressed point, so a click without a move still counts as a stroke.
    SetCapture();
    m_drawing = true;
    m_strokes.push_back(QPolygonF{QPointF(point.x, point.y)});
    update();
}

void CDrawSignWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_drawing || !(flags & MK_LBUTTON) || m_strokes.isEmpty())
        return;
    m_strokes.back().push_back(QPointF(point.x, point.y));
    update();
}

void CDrawSignWnd::OnLButtonUp(UINT, CPoint)
{
    m_drawing = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

void CDrawSignWnd::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& stroke : m_strokes) {
        // A polyline of one point draws nothing, so a single click is drawn as a point, which the
        // round pen cap makes a dot.
        if (stroke.size() == 1)
            p.drawPoint(stroke.first());
        else
            p.drawPolyline(stroke);
    }
    // The frame comes last so that strokes reaching the edge do not cover it, and without
    // smoothing so that its one-pixel line stays sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintFrame(p, rect());
}

// ---- picture view ---------------------------------------------------------------------------

CImgSignWnd::CImgSignWnd(QWidget* parent) : CWnd(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CImgSignWnd::SetPicture(const QImage& picture)
{
    m_image = picture;
    update();
}

void CImgSignWnd::OnPaint()
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_image.isNull()) {
        const QRect area = rect().adjusted(1, 1, -1, -1);
        // Neither factor exceeds 1, and the smaller one is used for both sides to keep the
        // proportions: an 800 x 200 picture in a 400 x 200 area gets 0.5 and 1, is shown at 400 x
        // 100 and starts 50 pixels down.
        const double fx = m_image.width() > area.width() ? double(area.width()) / m_image.width() : 1;
        const double fy = m_image.height() > area.height() ? double(area.height()) / m_image.height() : 1;
        const double f = std::min(fx, fy);
        const QSize shown(RoundToInt(m_image.width() * f), RoundToInt(m_image.height() * f));
        const QRect target(area.left() + (area.width() - shown.width()) / 2,
                           area.top() + (area.height() - shown.height()) / 2, shown.width(), shown.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }
    PaintFrame(p, rect());
}

// ---- dialog ---------------------------------------------------------------------------------

CPlaceSignDlg::CPlaceSignDlg(CWnd* parent, CSignatureStore* store)
    : CDialogEx(IDD_NEW_SIGNATURE, parent), m_store(store)
{
    OnControlNotify(IDC_NEW_SIGNATURE_TYPE, BN_CLICKED, [this] { SetMode(Mode::Type); });
    OnControlNotify(IDC_NEW_SIGNATURE_DRAW, BN_CLICKED, [this] { SetMode(Mode::Draw); });
    OnControlNotify(IDC_NEW_SIGNATURE_IMAGE_BUTTON, BN_CLICKED, [this] { OnImageMode(); });
    OnControlNotify(IDC_NEW_SIGNATURE_CLEAR_BUTTON, BN_CLICKED, [this] { OnClear(); });
}

BOOL CPlaceSignDlg::OnInitDialog()
{
    TranslateDialog("VorelPDF", this, IDD_NEW_SIGNATURE);
    CRect area(0, 0, 0, 0);
    if (CWnd* placeholder = GetDlgItem(IDC_NEW_SIGNATURE_VIEW_AREA)) {
        area = CRect(placeholder->geometry());
        placeholder->ShowWindow(SW_HIDE);
    }
    m_wndDraw = new CDrawSignWnd(this);
    m_wndDraw->setGeometry(area.ToQt());
    m_wndDraw->hide();
    m_wndImage = new CImgSignWnd(this);
    m_wndImage->setGeometry(area.ToQt());
    m_wndImage->hide();
    CEdit::Options options;
    options.align = Qt::AlignHCenter;
    m_edtText = new CEdit(this, options);
    m_edtText->setGeometry(area.ToQt());
    m_fontScript = signpic::ScriptFont(ScriptPixelHeight());
    if (QLineEdit* line = m_edtText->GetLineEdit()) {
        line->setFont(m_fontScript);
        line->setMaxLength(500);
    }
    m_edtText->show();
    // The mode buttons stay down while their mode is the one shown.
    for (int id : {IDC_NEW_SIGNATURE_TYPE, IDC_NEW_SIGNATURE_DRAW, IDC_NEW_SIGNATURE_IMAGE_BUTTON})
        if (auto* button = GetDlgItemAs<CButton>(id); button && button->GetQtButton()) {
            button->GetQtButton()->setCheckable(true);
            button->GetQtButton()->setAutoExclusive(true);
        }
    SetMode(Mode::Type);
    // FALSE says that the focus has already been set, here by SetMode.
    return FALSE;
}

void CPlaceSignDlg::SetMode(Mode mode)
{
    m_mode = mode;
    // OnInitDialog creates the text box last of the three views, so once it is set the other two
    // are as well. Creating it earlier would break what this test relies on.
    if (!m_edtText)
        return;
    m_edtText->setVisible(mode == Mode::Type);
    m_wndDraw->setVisible(mode == Mode::Draw);
    m_wndImage->setVisible(mode == Mode::Image);
    CWnd* view = mode == Mode::Type   ? static_cast<CWnd*>(m_edtText)
                 : mode == Mode::Draw ? static_cast<CWnd*>(m_wndDraw)
                                      : static_cast<CWnd*>(m_wndImage);
    if (mode == Mode::Type && m_edtText->GetLineEdit())
        m_edtText->GetLineEdit()->setFocus();
    else
        view->setFocus();
    CheckDlgButton(IDC_NEW_SIGNATURE_TYPE, mode == Mode::Type ? 1 : 0);
    CheckDlgButton(IDC_NEW_SIGNATURE_DRAW, mode == Mode::Draw ? 1 : 0);
    CheckDlgButton(IDC_NEW_SIGNATURE_IMAGE_BUTTON, mode == Mode::Image ? 1 : 0);
}

void CPlaceSignDlg::OnImageMode()
{
    // The mode changes before the question, so a cancelled or failed choice still leaves the
    // picture view on show with its earlier picture.
    SetMode(Mode::Image);
    const QString path = AskOpenFileName(this, LoadLangString("VorelPDF", IDS_NEW_SIGNATURE_TITLE),
                                         LoadLangString("VorelPDF", IDS_SIGNATURE_PICTURE_FILTER));
    if (path.isEmpty())
        return; // the view keeps what it showed
    QString error;
    const QImage picture = signpic::LoadPictureFile(path, &error);
    if (picture.isNull()) {
        MessageBox(this, error, QString(), MB_OK | MB_ICONERROR);
        return;
    }
    m_wndImage->SetPicture(picture);
}

// Empties only the view on show; what was typed, drawn or chosen in the other modes stays.
void CPlaceSignDlg::OnClear()
{
    m_strSignaturePath.clear();
    switch (m_mode) {
    case Mode::Draw:
        m_wndDraw->Clear();
        break;
    case Mode::Type:
        m_edtText->SetWindowText(QString());
        break;
    case Mode::Image:
        m_wndImage->SetPicture(QImage());
        break;
    }
}

QImage CPlaceSignDlg::CurrentPicture() const
{
    if (!m_edtText)
        return {};
    switch (m_mode) {
    case Mode::Draw:
        return m_wndDraw->Picture();
    case Mode::Type:
        return signpic::RenderTypedSignature(m_edtText->GetWindowText(), m_fontScript);
    case Mode::Image:
        return m_wndImage->Picture();
    }
    return {};
}

void CPlaceSignDlg::OnOK()
{
    const QImage picture = CurrentPicture();
    if (picture.isNull())
        return; // nothing to store: the dialog stays open
    // Used when the caller passed no store; it lives only for this call, which is enough because
    // just the path is kept.
    CSignatureStore ownStore;
    CSignatureStore& store = m_store ? *m_store : ownStore;
    QString error;
    const QString path = store.Add(picture, &error);
    if (path.isEmpty()) {
        MessageBox(this, error, QString(), MB_OK | MB_ICONERROR);
        return;
    }
    m_strSignaturePath = path;
    EndDialog(IDOK);
}

#include "moc_PlaceSignDlg.cpp"
