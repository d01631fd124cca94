/*
 * Edits the header and footer texts, font, margins and page range of one design kind, passing each
 * change to the page designer as it is made. The designer keeps the six texts, while the margin
 * boxes show lengths in the chosen unit that are turned into points on the way out. Edit handlers
 * write to the designer first and then call Restamp(1), so the preview draws the new values. The
 * flags m_bReady and m_writingBoxes keep the dialog's own writes to its controls from being
 * handled as user edits. RunPageDesignDialog picks the dialog class for a kind and runs it
 * modally.
 */
#include "pagedesign/HeaderFooterDlg.h"

#include "app/Language.h"
#include "engine/PageDesignTokens.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/BackgroundDlg.h"
#include "pagedesign/BatesDlg.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignControls.h"
#include "pagedesign/PageDesignPrompts.h"
#include "pagedesign/WatermarkDlg.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DropList.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/GroupFrames.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SelectPagePane.h"
#include "ui/controls/SkinControl.h"
#include "ui/controls/SkinIcons.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The order top, bottom, left, right is shared by every float[4] given to SetBoxes and by
// PushMargins. The designer's SetMargins and GetMargins use left, right, top, bottom instead, so
// values are reordered between the two.
constexpr int kMarginBoxes[4] = {IDC_HEADER_FOOTER_MARGIN_TOP, IDC_HEADER_FOOTER_MARGIN_BOTTOM,
                                 IDC_HEADER_FOOTER_MARGIN_LEFT, IDC_HEADER_FOOTER_MARGIN_RIGHT};
// Indexed by the same slot as kPositions: 0 to 2 are the header, 3 to 5 the footer.
constexpr const char* kPositionIcons[6] = {"TopLeft_normal.pdf",      "TopCenter_normal.pdf",
                                           "TopRight_normal.pdf",     "BottomLeft_normal.pdf",
                                           "BottomCenter_normal.pdf", "BottomRight_normal.pdf"};

using pagedesign::FromDesignerColor;
using pagedesign::ToDesignerColor;

QString Text(const char* s) { return QString::fromUtf8(s); }

// Gives null both for a missing control and for one that is not a CEdit, so callers test only the
// result.
QPlainTextEdit* TextEditOf(CWnd* w)
{
    auto* edit = dynamic_cast<CEdit*>(w);
    return edit ? edit->GetTextEdit() : nullptr;
}

} // namespace

CHeaderFooterDlg::CHeaderFooterDlg(IPdfEnginePageDesigner* designer, int currentPage, int update, CWnd* parent)
    : CHeaderFooterDlg(IDD_HEADER_FOOTER, kDesignHeaderFooter,
                       {IDS_HEADER_FOOTER_TEXT, IDS_FINDING_HEADER_FOOTER, IDS_DESIGN_NAME_HEADER_FOOTER}, designer,
                       currentPage, update, parent)
{
}

// Derived dialogs come in here with their own template, kind and texts; the code below reaches the
// designer through m_nKind, so it serves their kind too.
CHeaderFooterDlg::CHeaderFooterDlg(UINT templateId, int kind, const Texts& texts, IPdfEnginePageDesigner* designer,
                                   int currentPage, int update, CWnd* parent)
    : CPageDesignDialog(templateId, designer, kind, texts, update, currentPage, parent)
{
}

CHeaderFooterDlg::~CHeaderFooterDlg() = default;

void CHeaderFooterDlg::InitDesignControls()
{
    // The controls have to exist first: LoadFromDesigner uses the font, size and unit lists
    // without testing them for null.
    InitControls();
    LoadFromDesigner();
    // The date is read once, as the dialog is set up, and stays the same while it is open.
    const QDate today = QDate::currentDate();
    m_pDesigner->SetDate(today.year(), today.month(), today.day());
}

void CHeaderFooterDlg::InitControls()
{
    if (CWnd* b = GetDlgItem(IDC_HEADER_FOOTER_BOLD))
        b->hide();
    SetPaintedAreas({IDC_HEADER_FOOTER_PREVIEW_FRAME, IDC_HEADER_FOOTER_CONTENT_AREA},
                    {IDC_HEADER_FOOTER_COLOR_RULE, IDC_HEADER_FOOTER_UNITCOMBO_RULE, IDC_HEADER_FOOTER_PAGERANGE_RULE,
                     IDC_HEADER_FOOTER_TOOLBAR_RULE});
    // The title control is hidden but still needed: PaintBody draws the caption in its rectangle.
    if (CWnd* title = GetDlgItem(IDC_HEADER_FOOTER_SECTION_TITLE))
        title->hide();
    for (int id : {IDC_HEADER_FOOTER_LAYOUT_LABEL, IDC_HEADER_FOOTER_MARGIN_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_labelFont);

    if (QPlainTextEdit* edit = TextEditOf(GetDlgItem(IDC_HEADER_FOOTER_CONTENT)))
        edit->setPlaceholderText(LoadLangString("VorelPDF", IDS_DESIGN_HEADER_FOOTER_HINT));
    OnControlNotify(IDC_HEADER_FOOTER_CONTENT, EN_CHANGE, [this] { OnContentChanged(); });

    // Holds only the buttons this layout really has, so the grouping below never meets a null.
    std::vector<CBrxEdtIconButton*> positions;
    for (int slot = 0; slot < 6; ++slot) {
        auto* b = GetDlgItemAs<CBrxEdtIconButton>(kPositions[slot]);
        if (!b)
            continue;
        b->LoadIcon(SkinPath(Text("PageDesigner/") + Text(kPositionIcons[slot])), b->width() - 4, b->height() - 4);
        positions.push_back(b);
        OnControlNotify(kPositions[slot], BN_CLICKED, [this, slot] { OnPositionButton(slot); });
    }
    // Grouping is mutual: each button is told about every other one, which makes 30 calls for six
    // buttons. A dialog whose positions switch on and off separately skips this.
    if (ExclusivePositions())
        for (CBrxEdtIconButton* b : positions)
            for (CBrxEdtIconButton* other : positions)
                if (other != b)
                    b->AddToGroup(other);
    if (!positions.empty())
        positions.front()->SetCheck(1);

    // A button with tipId 0 gets no tooltip here, and one the layout lacks is passed over.
    const struct {
        int id;
        const char* icon;
        const char* tip;
        UINT tipId;
    } buttons[] = {
        {IDC_HEADER_FOOTER_DATE_BUTTON, "dateformat.pdf", "", 0},
        {IDC_HEADER_FOOTER_PAGE_BUTTON, "pageformat.pdf", "", 0},
        {IDC_DESIGN_MULTIPLE, "mutiple.pdf", "", IDS_DESIGN_APPLY_TO_MULTIPLE},
        {IDC_HEADER_FOOTER_PAGE_RANGE, "pagerange.pdf", "", IDS_PAGE_RANGE},
        {IDC_HEADER_FOOTER_MARGIN_TOP_ICON, "TopM_normal.pdf", "", 0},
        {IDC_HEADER_FOOTER_MARGIN_BOTTOM_ICON, "BottomM_normal.pdf", "", 0},
        {IDC_HEADER_FOOTER_MARGIN_LEFT_ICON, "LeftM_normal.pdf", "", 0},
        {IDC_HEADER_FOOTER_MARGIN_RIGHT_ICON, "RightM_normal.pdf", "", 0},
    };
    for (const auto& b : buttons) {
        auto* button = GetDlgItemAs<CBrxEdtIconButton>(b.id);
        if (!button)
            continue;
        button->LoadIcon(SkinPath(Text("PageDesigner/") + Text(b.icon)), button->width() - 2, button->height() - 2);
        if (b.tipId)
            button->setToolTip(LoadLangString("VorelPDF", b.tipId));
    }
    OnControlNotify(IDC_HEADER_FOOTER_DATE_BUTTON, BN_CLICKED, [this] { InsertToken(true); });
    OnControlNotify(IDC_HEADER_FOOTER_PAGE_BUTTON, BN_CLICKED, [this] { InsertToken(false); });
    OnControlNotify(IDC_HEADER_FOOTER_COLOR_BUTTON, BN_CLICKED, [this] { PickColor(IDC_HEADER_FOOTER_COLOR_BUTTON); });
    OnControlNotify(IDC_HEADER_FOOTER_PAGE_RANGE, BN_CLICKED, [this] { OnPageRange(); });

    for (int m = 0; m < 4; ++m) {
        const int box = kMarginBoxes[m];
        OnControlNotify(box, EN_CHANGE, [this, box] { OnMarginEdit(box); });
        for (int step : {1, -1}) {
            // The arrows are found by arithmetic: the up arrow's id is the box's id plus 1, the
            // down arrow's plus 2. The resource ids of each margin box and its arrows must stay
            // consecutive in that order.
            const int arrow = box + (step > 0 ? 1 : 2);
            if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(arrow))
                b->LoadIcon(SkinPath(step > 0 ? Text("up_trangle.pdf") : Text("down_trangle.pdf")), 12, 12);
            OnControlNotify(arrow, BN_CLICKED, [this, box, step] { OnMarginSpin(box, step); });
        }
        // Each margin box and its arrows in one rounded frame.
        if (auto* edit = GetDlgItemAs<CEdit>(box))
            GroupFrames()->Add(edit, GetDlgItem(box + 1), edit->GetLineEdit());
    }

    m_pFontList = new CBrxEdtComboBox(this);
    PlaceOverPlaceholder(m_pFontList, IDC_HEADER_FOOTER_FONT_LIST, IDC_HEADER_FOOTER_FONTCOMBO);
    m_pSizeList = new CBrxEdtComboBox(this);
    PlaceOverPlaceholder(m_pSizeList, IDC_HEADER_FOOTER_SIZE_LIST, IDC_HEADER_FOOTER_FSIZE);
    m_pUnitList = new CBrxEdtComboBox(this);
    PlaceOverPlaceholder(m_pUnitList, IDC_HEADER_FOOTER_UNIT_LIST, IDC_HEADER_FOOTER_UNITCOMBO);
    InitTemplates(TemplateKindFolder(), IDC_HEADER_FOOTER_TEMPLAREA);
    pagedesign::FillFontList(m_pFontList);
    pagedesign::FillSizeList(m_pSizeList);
    // Each entry carries its unit's string id as item data, and OnUnitChanged reads the unit from
    // there, not from the entry's position. Entry 0 must be inches, because LoadFromDesigner
    // selects it together with IDS_LENGTH_INCHES.
    for (int unit : kUnitListOrder)
        m_pUnitList->SetItemData(m_pUnitList->AddString(LoadLangString("VorelPDF", unit)), unit);
    m_pUnitList->SetCurSel(0);
    // One handler serves all the lists, told apart by control id. Selections made while m_bReady
    // is 0 are dropped, so filling the lists or applying a template does not write back to the
    // designer piece by piece.
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (!m_bReady)
            return 0;
        switch (int(id)) {
        case IDC_HEADER_FOOTER_FONT_LIST:
        case IDC_HEADER_FOOTER_SIZE_LIST:
            OnFontChanged();
            break;
        case IDC_HEADER_FOOTER_UNIT_LIST:
            OnUnitChanged();
            break;
        case IDC_DESIGN_TEMPLATE_LIST:
            OnTemplateSelected();
            break;
        default:
            // Ids not known here go to the derived dialog, whose lists share this message.
            OnOtherList(int(id));
            break;
        }
        return 0;
    });
}

QString CHeaderFooterDlg::FontFace() const { return pagedesign::SelectedFace(m_pFontList); }

int CHeaderFooterDlg::FontSize() const { return pagedesign::SelectedSize(m_pSizeList); }

void CHeaderFooterDlg::ApplyFontToDesigner() { m_pDesigner->SetFont(m_nKind, FontFace(), float(FontSize()), 0, 0); }

// Fills the controls from the designer. Margins arrive in points and are always shown in inches at
// first, so 36 points appear as 36 / 72 = 0.50.
void CHeaderFooterDlg::LoadFromDesigner()
{
    float size = 11;
    int charset = 0, flags = 0;
    // When the designer has no font to give, the lists keep their own selection, and
    // ApplyFontToDesigner then makes that the design's font.
    if (m_pDesigner->GetFont(m_nKind, &size, &charset, &flags)) {
        pagedesign::SelectFace(m_pFontList, m_pDesigner->GetFontName(m_nKind));
        pagedesign::SelectSize(m_pSizeList, int(size));
    }
    // The designer holds what the lists show (a face not installed here becomes the list's choice).
    ApplyFontToDesigner();
    m_crColor = FromDesignerColor(m_pDesigner->GetColor(m_nKind));
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(IDC_HEADER_FOOTER_COLOR_BUTTON))
        color->SetColor(m_crColor);
    float m[4] = {0, 0, 0, 0}; // left, right, top, bottom
    m_pDesigner->GetMargins(m_nKind, &m[0], &m[1], &m[2], &m[3]);
    m_nUnit = IDS_LENGTH_INCHES;
    m_pUnitList->SetCurSel(0);
    // Reordered from the designer's left, right, top, bottom to the boxes' top, bottom, left,
    // right.
    const float boxes[4] = {m[2] / 72, m[3] / 72, m[0] / 72, m[1] / 72};
    SetBoxes(boxes, "%.2f");
    // The preview takes its guides in points, so it gets the values as read, not the rounded ones
    // in the boxes.
    if (GetPreview()) {
        GetPreview()->SetHeaderMarginBox(m[0], m[1], m[2]);
        GetPreview()->SetFooterMarginBox(m[0], m[1], m[3]);
    }
    if (auto* first = GetDlgItemAs<CBrxEdtIconButton>(kPositions[0]))
        first->SetCheck(1);
    // The content box shows the text of the checked position, here the header's left one, matching
    // the button checked just above.
    SetDlgItemText(IDC_HEADER_FOOTER_CONTENT, m_pDesigner->GetHeaderLeft(m_nKind));
}

// Returns the lowest checked slot, or -1 when none is checked. Where positions are not exclusive
// several may be checked, and the first one wins.
int CHeaderFooterDlg::CheckedPosition() const
{
    for (int slot = 0; slot < 6; ++slot)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(kPositions[slot]); b && b->GetCheck())
            return slot;
    return -1;
}

void CHeaderFooterDlg::OnPositionButton(int slot)
{
    // Sets every button's state explicitly, so the slot is also checked when this is called from
    // ApplyTemplate without a click.
    for (int other = 0; other < 6; ++other)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(kPositions[other]))
            b->SetCheck(other == slot ? 1 : 0);
    const QString texts[6] = {m_pDesigner->GetHeaderLeft(m_nKind),   m_pDesigner->GetHeaderCenter(m_nKind),
                              m_pDesigner->GetHeaderRight(m_nKind),  m_pDesigner->GetFooterLeft(m_nKind),
                              m_pDesigner->GetFooterCenter(m_nKind), m_pDesigner->GetFooterRight(m_nKind)};
    // With m_bReady at 0, OnContentChanged ignores the text written here; otherwise showing
    // another position would count as typing and stamp the preview again. The old value is put
    // back rather than 1, because ApplyTemplate calls this while it holds the flag at 0 itself.
    const int saved = m_bReady;
    m_bReady = 0;
    SetDlgItemText(IDC_HEADER_FOOTER_CONTENT, texts[slot]);
    m_bReady = saved;
}

void CHeaderFooterDlg::OnContentChanged()
{
    if (!m_bReady)
        return;
    const int slot = CheckedPosition();
    if (slot < 0)
        return;
    QString text = GetDlgItemText(IDC_HEADER_FOOTER_CONTENT);
    // The designer takes the three texts of a band together, so the other two are read back first
    // and sent along unchanged; otherwise an edit of one would lose them.
    QString band[3];
    if (slot < 3) {
        band[0] = m_pDesigner->GetHeaderLeft(m_nKind);
        band[1] = m_pDesigner->GetHeaderCenter(m_nKind);
        band[2] = m_pDesigner->GetHeaderRight(m_nKind);
    } else {
        band[0] = m_pDesigner->GetFooterLeft(m_nKind);
        band[1] = m_pDesigner->GetFooterCenter(m_nKind);
        band[2] = m_pDesigner->GetFooterRight(m_nKind);
    }
    // The remainder gives the place within the band: slot 4 is in the footer, and 4 % 3 = 1 is its
    // centre text.
    band[slot % 3] = text;
    // An emptied text is emptied in the designer too, so the preview and the stamp follow the box.
    if (slot < 3)
        m_pDesigner->SetHeaderTexts(m_nKind, band[0], band[1], band[2]);
    else
        m_pDesigner->SetFooterTexts(m_nKind, band[0], band[1], band[2]);
    Restamp(1);
}

// Lets the user pick a date or page number pattern and puts its token at the cursor. Cancelling
// the list changes nothing. The choice also becomes the format kept in the dialog and the
// designer, for which there is one of each sort, not one per position.
void CHeaderFooterDlg::InsertToken(bool isDate)
{
    CWnd* button = GetDlgItem(isDate ? IDC_HEADER_FOOTER_DATE_BUTTON : IDC_HEADER_FOOTER_PAGE_BUTTON);
    if (!button)
        return;
    CBrxEdtDropList list(this);
    const QStringList& patterns = isDate ? pagedesign::DateFormats() : pagedesign::PageNumberFormats();
    const int count = isDate ? int(patterns.size()) : 5; // the Bates keyword is not offered here
    // The pattern's index travels with the item, since that index is both the format number and
    // the argument of MakeToken.
    for (int i = 0; i < count; ++i)
        list.AddString(patterns[i])->m_nData = i;
    // The point is in the button's own coordinates, just above its lower edge, and is turned into
    // screen coordinates to place the list there.
    CPoint anchor(-1, button->height() - 2);
    button->ClientToScreen(&anchor);
    list.m_ptAnchor = anchor;
    if (list.DoModal() != IDOK || !list.GetSelectedItem())
        return;
    const int index = list.GetSelectedItem()->m_nData;
    (isDate ? m_nDateFormat : m_nPageNumberFormat) = index;
    // The format is set before the token goes in: the insertion changes the content box, and the
    // stamp that follows should already use the new format.
    if (isDate)
        m_pDesigner->SetDateFormat(index);
    else
        m_pDesigner->SetPageNumberFormat(m_nStartPage, index);
    QPlainTextEdit* edit = TextEditOf(GetDlgItem(IDC_HEADER_FOOTER_CONTENT));
    if (!edit)
        return;
    // textCursor() returns a copy, so it has to be set back after the insertion. A selection in
    // the box is replaced by the token. The new text reaches the designer through
    // OnContentChanged, not from here.
    QTextCursor cursor = edit->textCursor();
    cursor.insertText(pagedesign::MakeToken(index, isDate));
    edit->setTextCursor(cursor);
    edit->setFocus();
}

void CHeaderFooterDlg::OnFontChanged()
{
    ApplyFontToDesigner();
    Restamp(1);
}

void CHeaderFooterDlg::OnPageRange()
{
    // A new stamp is made only when EditPageRange reports a change; a dismissed range leaves the
    // preview alone.
    if (pagedesign::EditPageRange(this, GetDlgItem(IDC_HEADER_FOOTER_PAGE_RANGE), m_pDesigner, m_nKind, m_nCurrentPage))
        Restamp(1);
}

void CHeaderFooterDlg::SetBoxes(const float values[4], const char* format)
{
    // Holds OnMarginEdit off until all four boxes are written. Without it the first write would
    // push margins made of one new value and three old ones.
    m_writingBoxes = true;
    for (int m = 0; m < 4; ++m)
        SetDlgItemText(kMarginBoxes[m], QString::asprintf(format, double(values[m])));
    m_writingBoxes = false;
}

// Reads all four boxes, converts them from m_nUnit to points and hands them to the designer and
// the preview guides. The boxes and m_nUnit must therefore already agree when this is called. It
// does not restamp; the callers do that.
void CHeaderFooterDlg::PushMargins()
{
    float points[4]; // top, bottom, left, right
    for (int m = 0; m < 4; ++m)
        points[m] = MarginToPoints(ParseBoxValue(GetDlgItemText(kMarginBoxes[m])), m_nUnit);
    // Boxes of 0.50, 0.50, 1.00 and 1.00 inch give points {36, 36, 72, 72}, passed on as left 72,
    // right 72, top 36, bottom 36.
    m_pDesigner->SetMargins(m_nKind, points[2], points[3], points[0], points[1]);
    if (GetPreview()) {
        GetPreview()->SetHeaderMarginBox(points[2], points[3], points[0]);
        GetPreview()->SetFooterMarginBox(points[2], points[3], points[1]);
    }
}

void CHeaderFooterDlg::OnMarginEdit(int id)
{
    if (!m_bReady || m_writingBoxes)
        return;
    // A negative entry is replaced by 0 in the box itself, so the box and the pushed margin agree.
    if (ParseBoxValue(GetDlgItemText(id)) < 0) {
        m_writingBoxes = true;
        SetDlgItemText(id, QStringLiteral("0"));
        m_writingBoxes = false;
    }
    PushMargins();
    Restamp(1);
}

void CHeaderFooterDlg::OnMarginSpin(int id, int step)
{
    if (!m_bReady)
        return;
    // A step is one whole unit, whichever unit is chosen, and stops at zero: from 0.50 up gives
    // 1.50, down gives max(0, -0.50) = 0.00.
    const float value = std::max(0.0f, ParseBoxValue(GetDlgItemText(id)) + float(step));
    m_writingBoxes = true;
    SetDlgItemText(id, QString::asprintf("%.2f", double(value)));
    m_writingBoxes = false;
    PushMargins();
    Restamp(1);
}

// Shows the same margins in another unit. Picking the current unit again returns early, which
// spares the boxes a needless round of conversion and rounding.
void CHeaderFooterDlg::OnUnitChanged()
{
    const CBrxEdtComboItem* item = m_pUnitList->GetSelectedItem();
    const int unit = item ? m_pUnitList->GetItemData(item) : IDS_LENGTH_INCHES;
    if (unit == m_nUnit || !IsPageDesignUnit(unit))
        return;
    float values[4];
    // Converts from the old unit to the new one, so this has to run before m_nUnit is replaced.
    for (int m = 0; m < 4; ++m)
        values[m] = ConvertUnit(ParseBoxValue(GetDlgItemText(kMarginBoxes[m])), unit, m_nUnit);
    m_nUnit = unit;
    SetBoxes(values, "%.2f");
    // The lengths are pushed again because the boxes round to two decimals; this way the designer
    // holds exactly what they show.
    PushMargins();
    Restamp(1);
}

XmlRoot CHeaderFooterDlg::TemplateFromDialog() const { return pagedesign::HeaderFooterToXml(CurrentSettings()); }

void CHeaderFooterDlg::ApplyTemplateXml(const IPdfEngineXmlElement& root)
{
    ApplyTemplate(pagedesign::HeaderFooterFromXml(root));
}

// The margins come from the boxes, so they stay in the chosen unit that is stored beside them. The
// texts come from the designer, because the content box shows only one of the six.
HeaderFooterTemplate CHeaderFooterDlg::CurrentSettings() const
{
    HeaderFooterTemplate t;
    t.font = FontFace();
    t.fontSize = FontSize();
    t.color = int(m_crColor);
    t.top = ParseBoxValue(GetDlgItemText(IDC_HEADER_FOOTER_MARGIN_TOP));
    t.bottom = ParseBoxValue(GetDlgItemText(IDC_HEADER_FOOTER_MARGIN_BOTTOM));
    t.left = ParseBoxValue(GetDlgItemText(IDC_HEADER_FOOTER_MARGIN_LEFT));
    t.right = ParseBoxValue(GetDlgItemText(IDC_HEADER_FOOTER_MARGIN_RIGHT));
    t.unit = m_nUnit;
    t.texts = {m_pDesigner->GetHeaderLeft(m_nKind),   m_pDesigner->GetHeaderCenter(m_nKind),
               m_pDesigner->GetHeaderRight(m_nKind),  m_pDesigner->GetFooterLeft(m_nKind),
               m_pDesigner->GetFooterCenter(m_nKind), m_pDesigner->GetFooterRight(m_nKind)};
    t.dateFormat = m_nDateFormat;
    t.pageNumberFormat = m_nPageNumberFormat;
    t.startPage = m_nStartPage;
    m_pDesigner->GetPageRange(m_nKind, &t.start, &t.end, &t.odd, &t.even);
    return t;
}

// Puts a template into the controls and the designer as one step. m_bReady stays 0 throughout, so
// no handler acts on a half-applied state, and a single Restamp at the end draws the result.
void CHeaderFooterDlg::ApplyTemplate(const HeaderFooterTemplate& t)
{
    const int saved = m_bReady;
    m_bReady = 0;
    pagedesign::SelectFace(m_pFontList, t.font);
    pagedesign::SelectSize(m_pSizeList, t.fontSize);
    m_crColor = COLORREF(t.color) & 0xFFFFFF;
    if (auto* color = GetDlgItemAs<CBrxEdtFlatButton>(IDC_HEADER_FOOTER_COLOR_BUTTON))
        color->SetColor(m_crColor);
    m_pDesigner->SetColor(m_nKind, ToDesignerColor(m_crColor));
    // A unit the dialog does not know is taken as inches, with the numbers left as they are. It
    // must be settled before PushMargins, which converts with it.
    m_nUnit = IsPageDesignUnit(t.unit) ? t.unit : IDS_LENGTH_INCHES;
    for (int i = 0; i < m_pUnitList->GetCount(); ++i)
        if (m_pUnitList->GetItemData(m_pUnitList->GetItem(i)) == m_nUnit)
            m_pUnitList->SetCurSel(i);
    const float boxes[4] = {t.top, t.bottom, t.left, t.right};
    SetBoxes(boxes, "%.1f");
    PushMargins();
    m_pDesigner->SetHeaderTexts(m_nKind, t.texts[0], t.texts[1], t.texts[2]);
    m_pDesigner->SetFooterTexts(m_nKind, t.texts[3], t.texts[4], t.texts[5]);
    m_nDateFormat = t.dateFormat;
    m_nPageNumberFormat = t.pageNumberFormat;
    m_nStartPage = t.startPage;
    m_pDesigner->SetDateFormat(m_nDateFormat);
    m_pDesigner->SetPageNumberFormat(m_nStartPage, m_nPageNumberFormat);
    m_pDesigner->SetPageRange(m_nKind, t.start, t.end, t.odd, t.even);
    // The stamp uses the face and size the lists now show (a face not installed here stays the
    // list's choice).
    ApplyFontToDesigner();
    // Comes after the texts are set, since it reads the header's left text back from the designer
    // to show it.
    OnPositionButton(0);
    m_bReady = saved;
    Restamp(1);
}

void CHeaderFooterDlg::PaintBody(QPainter& painter)
{
    CPageDesignDialog::PaintBody(painter);
    CWnd* title = GetDlgItem(IDC_HEADER_FOOTER_SECTION_TITLE);
    painter.setPen(QColor(51, 71, 91));
    painter.setFont(m_labelFont);
    // The section title keeps the caption's '&' as it is.
    if (title)
        painter.drawText(title->geometry(), Qt::AlignLeft | Qt::AlignVCenter, GetCaption().toUpper());
}

// Returns what DoModal gave, or 0 without a designer or for a kind with no dialog. update is
// optional: null starts the dialog with 0. For kinds other than Bates it receives the dialog's
// choice however the dialog was closed; for Bates it is left as it was.
int RunPageDesignDialog(int kind, IPdfEnginePageDesigner* designer, int currentPage, int* update)
{
    if (!designer || !HasPageDesignDialog(kind))
        return 0;
    int result = 0;
    if (kind == kDesignBackground) {
        CBackgroundDlg dialog(designer, currentPage, update ? *update : 0);
        result = int(dialog.DoModal());
        if (update)
            *update = dialog.m_bUpdate;
    } else if (kind == kDesignBates) {
        // Bates numbers are always replaced: there is no update-or-add choice.
        CBatesDlg dialog(designer, currentPage);
        result = int(dialog.DoModal());
    } else if (kind == kDesignWatermark) {
        CwatermarksettinDlg dialog(designer, update ? *update : 0);
        result = int(dialog.DoModal());
        if (update)
            *update = dialog.m_bUpdate;
    } else {
        CHeaderFooterDlg dialog(designer, currentPage, update ? *update : 0);
        result = int(dialog.DoModal());
        if (update)
            *update = dialog.m_bUpdate;
    }
    return result;
}

// Kept in step with RunPageDesignDialog, whose last branch opens the header and footer dialog for
// any accepted kind not named before it.
int HasPageDesignDialog(int kind)
{
    return kind == kDesignHeaderFooter || kind == kDesignWatermark || kind == kDesignBackground || kind == kDesignBates
               ? 1
               : 0;
}

#include "moc_HeaderFooterDlg.cpp"
