#include "protect/EncryptChooserDlg.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinPaint.h"
#include "ui/controls/TextStatic.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont SkinFont(int pixels, bool bold) { return InterfaceFont(pixels, bold ? QFont::Bold : QFont::Normal); }

} // namespace

CEncryptChooserDlg::CEncryptChooserDlg(CWnd* parent)
    : CDialogEx(IDD_ENCRYPT_CHOOSER, parent), m_titleFont(SkinFont(20, true)), m_tileTitleFont(SkinFont(16, true)),
      m_tileTextFont(SkinFont(13, false))
{
    // A drop-down: a click anywhere outside closes it, which ends it as a cancel.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // What lies behind shows around the rounded panel and its shadow.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

BOOL CEncryptChooserDlg::OnInitDialog()
{
    const struct {
        int id;
        UINT title, text;
    } tiles[] = {
        {IDC_ENCRYPT_CHOOSER_TILE_OPEN, IDS_TILE_DOCUMENT_OPEN, IDS_TILE_DOCUMENT_OPEN_TEXT},
        {IDC_ENCRYPT_CHOOSER_TILE_PERMISSION, IDS_TILE_PERMISSION, IDS_TILE_PERMISSION_TEXT},
        {IDC_ENCRYPT_CHOOSER_TILE_PROPERTIES, IDS_TILE_SECURITY_PROPERTIES, IDS_TILE_SECURITY_PROPERTIES_TEXT}};
    for (const auto& t : tiles) {
        auto* tile = GetDlgItemAs<CBrxEdtTextStatic>(t.id);
        if (!tile)
            continue;
        tile->SetColors(0xF0F0F0, 0xFFFFFF, 0xD9D9D9, 0xD9D9D9, 0xD9D9D9);
        tile->SetFonts(&m_tileTitleFont, &m_tileTextFont);
        tile->SetTexts(LoadLangString(t.title), LoadLangString(t.text));
        const int id = t.id;
        OnControlNotify(id, BN_CLICKED, [this, id] { EndDialog(id); });
    }
    if (CWnd* properties = GetDlgItem(IDC_ENCRYPT_CHOOSER_TILE_PROPERTIES))
        properties->setEnabled(m_bPropertiesAvailable);
    if (CWnd* title = GetDlgItem(IDC_ENCRYPT_CHOOSER_TITLE)) {
        // A translated title too long for its one line is set smaller, at most down to the tiles'
        // titles, rather than losing its last words.
        while (m_titleFont.pixelSize() > m_tileTitleFont.pixelSize() &&
               QFontMetrics(m_titleFont).horizontalAdvance(title->GetWindowText()) > title->width())
            m_titleFont.setPixelSize(m_titleFont.pixelSize() - 1);
        title->setFont(m_titleFont);
    }
    move(m_ptAnchor.x - width() / 2, m_ptAnchor.y);
    return TRUE;
}

void CEncryptChooserDlg::OnPaint()
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The panel: six pixels inside the window, rounded, with a soft shadow around it.
    CRect panel(rect());
    panel.DeflateRect(6, 6);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QPen(QColor(0xE3, 0xE3, 0xE3), 1.0));
    p.drawRoundedRect(QRectF(panel.ToQt()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawPopupShadow(p, CRect(rect()), panel);
    p.setPen(QColor(0xE3, 0xE3, 0xE3));
    for (int id : {IDC_ENCRYPT_CHOOSER_SEP, IDC_ENCRYPT_CHOOSER_SEP_SECOND})
        if (CWnd* sep = GetDlgItem(id)) {
            const QRect r = sep->geometry();
            p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        }
}

#include "moc_EncryptChooserDlg.cpp"
