/*
 * Runs the floating text format bar and keeps its last shown format in plain members. User input
 * arrives by two routes: combo choices as WM_COMBO_SELCHANGED into ComboChanged, button clicks
 * through OnCommand. Both store the new value first and then pass it to the application hub. The
 * other direction is SetFormat and the setters it calls, which change the controls without
 * notifying the hub, so filling the bar cannot be mistaken for a user's choice. OnInitDialog
 * builds the boxes and dresses the buttons; until then the setters find no controls and mostly
 * just record values.
 */
#include "edit/TextEditPane.h"

#include "app/AppServices.h"
#include "app/AppServicesImpl.h"
#include "app/Language.h"
#include "app/fonts/BrxEdtFontManager.h"
#include "app/fonts/FontTables.h"
#include "edit/EditPaneButton.h"
#include "engine/PdfParagraph.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/SkinControl.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Both CreateControl and OnInitDialog walk this table: the first turns a template item with a
// listed id into an icon button, the second gives it its picture and tooltip. A button needs its
// row here to get either.
constexpr EditPaneButton kTextBarButtons[] = {
    {IDC_TEXT_FORMAT_BAR_COLOR, "EditPaneBtns/SelColor_Normal.pdf", IDS_TEXT_BAR_COLOR},
    {IDC_TEXT_FORMAT_BAR_BOLD, "EditPaneBtns/Bold_normal.pdf", IDS_TEXT_BAR_BOLD},
    {IDC_TEXT_FORMAT_BAR_ITALIC, "EditPaneBtns/Italic_normal.pdf", IDS_TEXT_BAR_ITALIC},
    {IDC_TEXT_FORMAT_BAR_UNDERLINE, "EditPaneBtns/Underline_normal.pdf", IDS_TEXT_BAR_UNDERLINE},
    {IDC_TEXT_FORMAT_BAR_ALIGN_LEFT, "EditPaneBtns/AlignLeft_normal.pdf", IDS_TEXT_BAR_ALIGN_LEFT},
    {IDC_TEXT_FORMAT_BAR_ALIGN_CENTRE, "EditPaneBtns/AlignCenter_normal.pdf", IDS_TEXT_BAR_CENTER},
    {IDC_TEXT_FORMAT_BAR_ALIGN_RIGHT, "EditPaneBtns/AlignRight_normal.pdf", IDS_TEXT_BAR_ALIGN_RIGHT},
    {IDC_TEXT_FORMAT_BAR_JUSTIFY, "EditPaneBtns/AlignAjust_normal.pdf", IDS_TEXT_BAR_JUSTIFY},
    {IDC_TEXT_FORMAT_BAR_SUPERSCRIPT, "EditPaneBtns/SupperScript_normal.pdf", IDS_TEXT_BAR_SUPERSCRIPT},
    {IDC_TEXT_FORMAT_BAR_SUBSCRIPT, "EditPaneBtns/SubScript_normal.pdf", IDS_TEXT_BAR_SUBSCRIPT},
};
// The position in this array is the alignment value itself: 0 left, 1 centre, 2 right, 3 justify.
// Reordering it would change what the hub is told and which button SetAlignmentButtons checks.
constexpr int kAlignButtons[] = {IDC_TEXT_FORMAT_BAR_ALIGN_LEFT, IDC_TEXT_FORMAT_BAR_ALIGN_CENTRE,
                                 IDC_TEXT_FORMAT_BAR_ALIGN_RIGHT, IDC_TEXT_FORMAT_BAR_JUSTIFY};

// Null when there are no application services, so each caller tests the result before using it.
CBrxEdtFontManager* Fonts()
{
    IAppServices* app = GetAppServices();
    return app ? app->GetFontManager() : nullptr;
}

} // namespace

CTextEditPane::CTextEditPane(CWnd* view) : CDialogEx(IDD_TEXT_FORMAT_BAR, view), m_view(view)
{
    // Without tracking, Qt sends move events only while a button is held, and the tip would not
    // light up under a resting pointer.
    setMouseTracking(true);
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        ComboChanged(int(id));
        return 0;
    });
}

CBrxEdtIconButton* CTextEditPane::Button(int id) const { return GetDlgItemAs<CBrxEdtIconButton>(id); }

QString CTextEditPane::SizeText(float size)
{
    // One decimal, rounded; a whole number without it (9.96 points reads "10", not "9").
    const QString text = QString::asprintf("%.1f", double(size));
    return text.endsWith(QLatin1String(".0")) ? text.chopped(2) : text;
}

// Items whose id is in kTextBarButtons must be made here as CBrxEdtIconButton, because Button()
// looks them up as that type. Everything else in the template is left to the base class.
CWnd* CTextEditPane::CreateControl(const DialogControlTemplate& item)
{
    for (const EditPaneButton& b : kTextBarButtons)
        if (b.id == item.id)
            return new CBrxEdtIconButton(this);
    return CDialogEx::CreateControl(item);
}

// The dialog template only reserves a place for each box: the placeholder's geometry is taken
// over, the placeholder hidden and a combo box put there under its own id. Returns null when the
// template has no such placeholder.
CMyComboBox* CTextEditPane::MakeBox(int placeholder, int id)
{
    CWnd* area = GetDlgItem(placeholder);
    if (!area)
        return nullptr;
    const QRect where = area->geometry();
    area->ShowWindow(SW_HIDE);
    auto* box = new CMyComboBox(this);
    box->SetDlgCtrlID(id);
    box->SubclassParts();
    box->setGeometry(where);
    box->ShowWindow(SW_SHOW);
    return box;
}

BOOL CTextEditPane::OnInitDialog()
{
    TranslateDialog("VorelPDF", this, IDD_TEXT_FORMAT_BAR);
    m_fontBox = MakeBox(IDC_TEXT_FORMAT_BAR_FONT_AREA, IDC_TEXT_FORMAT_BAR_FONT_BOX);
    m_sizeBox = MakeBox(IDC_TEXT_FORMAT_BAR_SIZE_AREA, IDC_TEXT_FORMAT_BAR_SIZE_BOX);
    if (!m_fontBox || !m_sizeBox)
        return TRUE;
    FillFontBox();
    FillSizeBox();
    for (const EditPaneButton& b : kTextBarButtons)
        if (CBrxEdtIconButton* button = Button(b.id)) {
            button->SetIcon(SkinPath(QString::fromLatin1(b.icon)));
            button->SetColors(RGB(240, 240, 240), RGB(216, 216, 216), RGB(192, 192, 192));
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(LoadLangString("VorelPDF", b.tip));
            if (button->GetImage(CBrxEdtIconButton::kNormal).isNull())
                button->m_pTextFont = &font();
        }
    if (CWnd* tip = GetDlgItem(IDC_TEXT_FORMAT_BAR_TIP_AREA)) {
        tip->ShowWindow(SW_HIDE);
        const QRect r = tip->geometry();
        // QRect::right() is the last pixel inside, while a CRect's right edge lies one past it. A
        // tip at left 10 and 16 wide has right() 25, so 26 is stored and Width() gives 16 again.
        m_tipRect = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        m_tip = RenderSkinIcon(SkinPath(QStringLiteral("Tip.pdf")), 0, 16, 16);
    }
    // Keys pressed anywhere on the bar go on to the page view.
    installEventFilter(this);
    // A key event goes to the child with the focus, so each child needs the filter too. This has
    // to come after MakeBox: findChildren sees only the widgets that exist at this moment.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    return TRUE;
}

// Each item carries its font manager index as item data, and that index is what ComboChanged
// reports and SetFormat searches for. The item's position cannot stand in for it, since fonts
// without info are skipped.
void CTextEditPane::FillFontBox()
{
    CBrxEdtFontManager* fonts = Fonts();
    if (!fonts)
        return;
    // The face for the script of the user's language, spelt as the font manager spells it.
    QString preferred = fonts->GetDefaultFontForCodePage();
    if (const int i = fonts->FindFont(preferred); i >= 0)
        preferred = fonts->GetFontInfo(i)->lfFaceName;
    for (int i = 0; i < fonts->GetFontCount(); ++i) {
        const LOGFONTW* info = fonts->GetFontInfo(i);
        if (!info)
            continue;
        const int item = m_fontBox->AddString(info->lfFaceName);
        m_fontBox->SetItemData(item, i);
        if (info->lfFaceName.compare(preferred, Qt::CaseInsensitive) == 0)
            m_fontBox->SetCurSelRedraw(item);
    }
}

// Item data is the index into kSizes, which lets SetFontSize and ComboChanged get the exact float
// back without parsing the text.
void CTextEditPane::FillSizeBox()
{
    for (int i = 0; i < int(std::size(kSizes)); ++i) {
        const int item = m_sizeBox->AddString(SizeText(kSizes[i]));
        m_sizeBox->SetItemData(item, i);
        if (kSizes[i] == m_size)
            m_sizeBox->SetCurSelRedraw(item);
    }
}

// The font box ends in one of three ways: a listed face is selected, an unlisted font is shown by
// name with nothing selected, or the box stays as it was when an index was found but no item
// carries it, or when there is neither a font nor a face for the code page.
void CTextEditPane::SetFormat(const IPdfEngineFont* font, float size, int alignment, int italic, int bold,
                              int underline, int script, std::uint32_t argb)
{
    CBrxEdtFontManager* fonts = Fonts();
    if (fonts && m_fontBox) {
        int index = -1;
        if (font) {
            // An installed face is chosen only when it is the font (the engine compares names and
            // glyphs); a face that merely shares the name would change the text's look.
            if (const QString installed = font->GetInstalledFamily(); !installed.isEmpty())
                index = fonts->FindFont(installed);
        } else {
            // With no font at the caret, the face for the character set of the user's code page is
            // shown.
            index = fonts->FindFontByKey(FontTables::CharsetForCodePage(fonts->GetCodePage()));
        }
        int item = -1;
        for (int i = 0; index >= 0 && i < m_fontBox->GetCount() && item < 0; ++i)
            if (m_fontBox->GetItemData(i) == index)
                item = i;
        if (item >= 0) {
            m_fontBox->m_strDisplay.clear();
            m_fontBox->SetCurSelRedraw(item);
        } else if (font && index < 0) {
            // A font the installed ones cannot stand for is shown by name, not offered in the list.
            QString name = font->GetFamilyName();
            if (name.isEmpty())
                name = font->GetName();
            if (name.isEmpty())
                name = font->GetAlternateName();
            if (!name.isEmpty() && font->IsSubset()) {
                // A subset font's name starts with a tag and a plus sign: "ABCDEF+Arial" has the
                // plus at 6, so mid(7) leaves "Arial" for the lookup of the real name.
                if (const qsizetype plus = name.indexOf(QLatin1Char('+')); plus >= 0)
                    name = name.mid(plus + 1);
                name = fonts->LookupRealName(name);
            }
            // A font without a name (a Type 3 font may have none) leaves the box empty rather
            // than naming the font shown before.
            m_fontBox->SetCurSelRedraw(-1);
            m_fontBox->m_strDisplay = name;
            m_fontBox->SetWindowText(name);
            m_fontBox->update();
        }
    }
    SetFontSize(size);
    SetAlignment(alignment);
    SetItalic(italic);
    SetBold(bold);
    SetUnderline(underline);
    m_script = script;
    m_argb = argb;
}

// Matching is by exact float value: 10.5 is in kSizes and gets selected, while 9.96 matches
// nothing and appears as the text "10" with no selection. Zero or a negative size empties the box.
void CTextEditPane::SetFontSize(float size)
{
    m_size = size;
    if (!m_sizeBox)
        return;
    for (int i = 0; i < m_sizeBox->GetCount(); ++i) {
        const int sizeIndex = m_sizeBox->GetItemData(i);
        if (sizeIndex >= 0 && sizeIndex < int(std::size(kSizes)) && kSizes[sizeIndex] == size) {
            m_sizeBox->m_strDisplay.clear();
            m_sizeBox->SetCurSelRedraw(i);
            return;
        }
    }
    // Sizes outside the list show as text with nothing chosen.
    m_sizeBox->SetCurSelRedraw(-1);
    m_sizeBox->m_strDisplay = size > 0 ? SizeText(size) : QString();
    m_sizeBox->SetWindowText(m_sizeBox->m_strDisplay);
    m_sizeBox->update();
}

// m_alignment starts at -1, so the first real alignment gets past this test and sets the buttons.
void CTextEditPane::SetAlignment(int alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    SetAlignmentButtons(alignment);
}

// Sets all four buttons, so at most one is checked; a value outside 0 to 3 clears them all.
void CTextEditPane::SetAlignmentButtons(int alignment)
{
    for (int i = 0; i < 4; ++i)
        if (CBrxEdtIconButton* b = Button(kAlignButtons[i]))
            b->SetCheck(i == alignment ? 1 : 0);
}

// Only touches the button when the value changes, but records it either way. The hub is not told
// here; OnCommand does that after calling this.
void CTextEditPane::SetBold(int on)
{
    if (on != m_bold)
        if (CBrxEdtIconButton* b = Button(IDC_TEXT_FORMAT_BAR_BOLD))
            b->SetCheck(on ? 1 : 0);
    m_bold = on;
}

void CTextEditPane::SetItalic(int on)
{
    if (on != m_italic)
        if (CBrxEdtIconButton* b = Button(IDC_TEXT_FORMAT_BAR_ITALIC))
            b->SetCheck(on ? 1 : 0);
    m_italic = on;
}

void CTextEditPane::SetUnderline(int on)
{
    if (on != m_underline)
        if (CBrxEdtIconButton* b = Button(IDC_TEXT_FORMAT_BAR_UNDERLINE))
            b->SetCheck(on ? 1 : 0);
    m_underline = on;
}

// Script is 0 for normal, 1 for superscript and 2 for subscript, so the two buttons are never both
// checked.
void CTextEditPane::ShowScript()
{
    if (CBrxEdtIconButton* b = Button(IDC_TEXT_FORMAT_BAR_SUPERSCRIPT))
        b->SetCheck(m_script == 1 ? 1 : 0);
    if (CBrxEdtIconButton* b = Button(IDC_TEXT_FORMAT_BAR_SUBSCRIPT))
        b->SetCheck(m_script == 2 ? 1 : 0);
}

void CTextEditPane::ComboChanged(int id)
{
    CAppServices* hub = GetAppHub();
    if (id == IDC_TEXT_FORMAT_BAR_FONT_BOX && m_fontBox) {
        const int sel = m_fontBox->GetCurSel();
        if (sel < 0)
            return;
        // m_strDisplay may still hold the name of an unlisted font set by SetFormat; a choice from
        // the list replaces it.
        m_fontBox->m_strDisplay.clear();
        if (hub)
            hub->NotifyFontChanged(m_fontBox->GetItemData(sel));
    } else if (id == IDC_TEXT_FORMAT_BAR_SIZE_BOX && m_sizeBox) {
        const int sel = m_sizeBox->GetCurSel();
        if (sel < 0)
            return;
        m_sizeBox->m_strDisplay.clear();
        const int sizeIndex = m_sizeBox->GetItemData(sel);
        if (sizeIndex < 0 || sizeIndex >= int(std::size(kSizes)))
            return;
        m_size = kSizes[sizeIndex];
        if (hub)
            hub->NotifyFontSizeChanged(m_size);
    }
}

BOOL CTextEditPane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    CAppServices* hub = GetAppHub();
    switch (id) {
    case IDC_TEXT_FORMAT_BAR_BOLD:
        // Toggled before the notice, because the hub is sent the new value of m_bold. Italic and
        // underline follow the same order.
        SetBold(!m_bold);
        if (hub)
            hub->NotifyBoldChanged(m_bold);
        return TRUE;
    case IDC_TEXT_FORMAT_BAR_ITALIC:
        SetItalic(!m_italic);
        if (hub)
            hub->NotifyItalicChanged(m_italic);
        return TRUE;
    case IDC_TEXT_FORMAT_BAR_UNDERLINE:
        SetUnderline(!m_underline);
        if (hub)
            hub->NotifyUnderlineChanged(m_underline);
        return TRUE;
    case IDC_TEXT_FORMAT_BAR_ALIGN_LEFT:
    case IDC_TEXT_FORMAT_BAR_ALIGN_CENTRE:
    case IDC_TEXT_FORMAT_BAR_ALIGN_RIGHT:
    case IDC_TEXT_FORMAT_BAR_JUSTIFY: {
        // The clicked id's position in kAlignButtons is the value: the right-align button gives 2.
        // The case labels above admit only ids in that array, so the search always succeeds.
        m_alignment =
            int(std::find(std::begin(kAlignButtons), std::end(kAlignButtons), id) - std::begin(kAlignButtons));
        SetAlignmentButtons(m_alignment);
        if (hub)
            hub->NotifyAlignmentChanged(m_alignment);
        return TRUE;
    }
    case IDC_TEXT_FORMAT_BAR_SUPERSCRIPT:
    case IDC_TEXT_FORMAT_BAR_SUBSCRIPT: {
        const int mine = id == IDC_TEXT_FORMAT_BAR_SUPERSCRIPT ? 1 : 2;
        // Pressing the active mode again returns to normal, and pressing the other one switches
        // straight over: from superscript (1), the subscript button gives 2, and a second press
        // gives 0.
        m_script = m_script == mine ? 0 : mine;
        ShowScript();
        if (hub)
            hub->NotifyScriptModeChanged(m_script);
        return TRUE;
    }
    case IDC_TEXT_FORMAT_BAR_COLOR:
        PickColor();
        return TRUE;
    default:
        return CDialogEx::OnCommand(wParam, lParam);
    }
}

void CTextEditPane::PickColor()
{
    CWnd* button = Button(IDC_TEXT_FORMAT_BAR_COLOR);
    if (!button)
        return;
    CRect anchor;
    button->GetWindowRect(&anchor);
    // Text has no transparent fill: the palette offers colours only, starting at the current one.
    CColorPickerPopup palette(this, anchor, 0);
    // m_argb keeps red in the high byte of its colour part and COLORREF keeps it in the lowest, so
    // the channels are moved one by one: 0xFFFF8000 becomes RGB(255, 128, 0), which is 0x000080FF.
    palette.m_crColor = RGB((m_argb >> 16) & 0xFF, (m_argb >> 8) & 0xFF, m_argb & 0xFF);
    if (palette.DoModal() != IDOK)
        return;
    const COLORREF c = palette.m_crColor;
    // The same move backwards, with alpha set to 0xFF since the palette's colour carries none.
    m_argb = 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    if (CAppServices* hub = GetAppHub())
        hub->NotifyTextColorChanged(m_argb);
}

// Swallows every key press and release on the bar and its children, so a combo box never acts on a
// key itself. Presses are passed to the view; releases are dropped.
bool CTextEditPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return CDialogEx::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt alone would only open the window menu.
    if (key->key() == Qt::Key_Alt)
        return true;
    if (event->type() == QEvent::KeyPress) {
        ShowWindow(SW_HIDE);
        if (m_view) {
            m_view->setFocus(Qt::OtherFocusReason);
            // sendEvent delivers at once, so a copy on the stack lives long enough. The key may
            // lead the touch-up tool to close this bar, which it does with deleteLater; an
            // immediate delete would destroy the bar while this filter is still running.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                           key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
            QCoreApplication::sendEvent(m_view, &copy);
        }
    }
    return true;
}

void CTextEditPane::OnMouseMove(UINT flags, CPoint pt)
{
    // With no tip picture this is never true. The tip area is repainted only when the state flips,
    // not at every move.
    const bool over = !m_tip.isNull() && m_tipRect.PtInRect(pt);
    if (over != m_tipHot) {
        m_tipHot = over;
        InvalidateRect(&m_tipRect);
    }
}

// No further move arrives once the pointer is outside, so the highlight has to be taken off here.
void CTextEditPane::OnMouseLeave()
{
    if (m_tipHot) {
        m_tipHot = false;
        InvalidateRect(&m_tipRect);
    }
}

void CTextEditPane::OnPaint()
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CRect client(0, 0, width(), height());
    CRect inner = client;
    inner.DeflateRect(6, 6);
    DrawPopupShadow(p, client, inner);
    DrawFloatingBarBody(p, QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5));
    if (!m_tip.isNull()) {
        const QRect tip(m_tipRect.left, m_tipRect.top, m_tipRect.Width(), m_tipRect.Height());
        if (m_tipHot)
            p.fillRect(tip, QColor(216, 216, 216));
        const QSize size = PictureSize(m_tip);
        // Centres the picture in its area: 16 pixels wide in an area of 20 starts 2 pixels in.
        p.drawImage(QRect(tip.left() + (tip.width() - size.width()) / 2, tip.top() + (tip.height() - size.height()) / 2,
                          size.width(), size.height()),
                    m_tip);
    }
}

#include "moc_TextEditPane.cpp"
