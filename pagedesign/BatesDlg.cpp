/*
 * Edits the designer's Bates settings live: a change to the number, the positions or the opacity
 * goes straight into the designer and is followed by a restamp of the preview. DoModal first finds
 * out whether the document already carries numbers, and InitDesignControls then either shows those
 * or sets up a fresh number. The position texts are tokens built from the three edits, so they are
 * rewritten whenever an edit or a position changes. m_bReady mutes the edit handler while code
 * fills the controls. OnOK hands over to the base dialog only when a position is on and the page
 * numbers fit.
 */
#include "pagedesign/BatesDlg.h"

#include "app/Language.h"
#include "engine/PageDesignTokens.h"
#include "engine/PdfDocument.h"
#include "engine/PdfPageDesigner.h"
#include "pagedesign/BatesPreviewWnd.h"
#include "pagedesign/BatesTemplate.h"
#include "pagedesign/BatesToken.h"
#include "pagedesign/DynamicPreviewWnd.h"
#include "pagedesign/PageDesignControls.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/Rounding.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/FlatButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/Slider.h"

#include <limits>

namespace {

constexpr int kKind = kDesignBates;
constexpr int kOpacities[] = {0, 10, 25, 50, 75, 100};

} // namespace

CBatesDlg::CBatesDlg(IPdfEnginePageDesigner* designer, int currentPage, CWnd* parent)
    : CHeaderFooterDlg(IDD_BATES, kKind, {IDS_BATES_NUMBERING, IDS_ADDING_BATES_NUMBERING, IDS_BATES_NUMBERING},
                       designer, currentPage, 0, parent)
{
}

CBatesDlg::~CBatesDlg() = default;

CDynamicPreviewWnd* CBatesDlg::MakePreview() { return new CBatesPreviewWnd(m_pDesigner, m_nKind, this); }

INT_PTR CBatesDlg::DoModal()
{
    if (!m_pDesigner)
        return 0;
    {
        // Opened by the user's command: the scan reads every page with the recordings called off.
        const RecordingsCalledOff calledOff(m_pDesigner->GetDocument());
        // Must be known before the dialog runs, because InitDesignControls chooses by it between
        // restoring and starting afresh.
        m_hasStamps = m_pDesigner->FindMarkedPage(kKind, 1) >= 0;
    }
    // The guard's scope has ended, so it covers the scan alone and not the time the dialog is
    // open. The frame's DoModal is called directly, past the one of CHeaderFooterDlg.
    return CSkinnedDialogFrame::DoModal();
}

void CBatesDlg::InitDesignControls()
{
    // A new set of numbers starts at the page edges; found numbers keep their own margins.
    if (!m_hasStamps)
        m_pDesigner->SetMargins(kKind, 0, 0, 0, 0);
    // Runs after the margins are reset, so the base class finds the zeros already in the designer
    // when it sets up its controls.
    CHeaderFooterDlg::InitDesignControls();
    SetPaintedAreas(
        {IDC_BATES_PREVIEW_FRAME, IDC_BATES_LAYOUT_AREA, IDC_BATES_BATES_SETTING_AREA},
        {IDC_BATES_OPACITYCOMBO_RULE, IDC_BATES_UNITCOMBO_RULE, IDC_BATES_PAGERANGE_RULE, IDC_BATES_TOOLBAR_RULE});
    for (int id :
         {IDC_BATES_LAYOUT_LABEL, IDC_BATES_BATES_SETTING_LABEL, IDC_BATES_OPACITY_LABEL, IDC_BATES_MARGIN_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_labelFont);

    // The list and the slider must be in place before the first PercentControls below, which is
    // given both pointers.
    m_pOpacityList = new CBrxEdtComboBox(this);
    PlaceOverPlaceholder(m_pOpacityList, IDC_BATES_OPACITY_LIST, IDC_BATES_OPACITYCOMBO);
    pagedesign::FillPercentList(m_pOpacityList, kOpacities, int(std::size(kOpacities)));
    m_pOpacitySlider = GetDlgItemAs<CBrxEdt_Slider>(IDC_BATES_OPACITY_SLIDER);
    if (m_pOpacitySlider)
        m_pOpacitySlider->SetRange(0, 100);
    for (const auto& [id, icon] :
         {std::pair{int(IDC_BATES_OPACITY_MINUS), "deflate.pdf"}, {int(IDC_BATES_OPACITY_PLUS), "inflate.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            b->LoadIcon(SkinPath(QStringLiteral("PageDesigner/") + icon), b->width() - 2, b->height() - 2);
        }
    // A step may ask for -1 or 101. SetOpacity stores what Show returns, not the value asked for.
    OnControlNotify(IDC_BATES_OPACITY_MINUS, BN_CLICKED, [this] { SetOpacity(m_opacity - 1); });
    OnControlNotify(IDC_BATES_OPACITY_PLUS, BN_CLICKED, [this] { SetOpacity(m_opacity + 1); });
    OnMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (reinterpret_cast<CWnd*>(lParam) != m_pOpacitySlider)
            return 0;
        // While the thumb is dragged only the list's text follows, for example "40%". The designer
        // and the preview change with the other scroll codes, which spares a restamp for every
        // pixel of the drag.
        if (LOWORD(wParam) == TB_THUMBTRACK)
            m_pOpacityList->SetText(QString::number(int(HIWORD(wParam))) + "%");
        else
            SetOpacity(int(HIWORD(wParam)));
        return 0;
    });
    for (int id : {IDC_BATES_PREFIX, IDC_BATES_START, IDC_BATES_SUFFIX})
        OnControlNotify(id, EN_CHANGE, [this] { OnNumberEdit(); });

    // The designer keeps opacity as a fraction and the dialog as a percentage, so 0.25 is shown as
    // 25.
    float scale = 1, rotation = 0, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &rotation, &opacity);
    m_opacity = pagedesign::PercentControls{m_pOpacityList, m_pOpacitySlider, GetDlgItem(IDC_BATES_OPACITY_MINUS),
                                            GetDlgItem(IDC_BATES_OPACITY_PLUS)}
                    .Show(RoundToInt(opacity * 100));
    if (m_hasStamps) {
        RestoreFromStamps();
    } else {
        // The start edit shows as many digits as the designer stamps.
        const int digits = m_pDesigner->GetBatesDigits() > 0 ? m_pDesigner->GetBatesDigits() : 4;
        // Fills the edits first, because ApplyNumberToPositions reads the number back from them.
        ShowNumber(m_pDesigner->GetBatesPrefix(), pagedesign::BatesStartText(m_pDesigner->GetBatesStart(), digits),
                   m_pDesigner->GetBatesSuffix());
        // ShowNumber mutes OnNumberEdit, so the number has to be handed over here. This also gives
        // the designer the fallback of 4 digits when it had no digit count.
        m_pDesigner->SetBatesNumber(digits, m_pDesigner->GetBatesStart(), m_pDesigner->GetBatesPrefix(),
                                    m_pDesigner->GetBatesSuffix());
        ApplyNumberToPositions();
    }
    ShowPositions();
}

void CBatesDlg::RestoreFromStamps()
{
    // The stamp keeps the four Bates values themselves; the position texts only say where.
    const QString texts[6] = {m_pDesigner->GetHeaderLeft(kKind),   m_pDesigner->GetHeaderCenter(kKind),
                              m_pDesigner->GetHeaderRight(kKind),  m_pDesigner->GetFooterLeft(kKind),
                              m_pDesigner->GetFooterCenter(kKind), m_pDesigner->GetFooterRight(kKind)};
    // Any text at a position counts as on; what it says is not parsed.
    for (int i = 0; i < 6; ++i)
        m_positions[size_t(i)] = texts[i].isEmpty() ? 0 : 1;
    // A digit count below 1 is raised to 1, which adds no zeros. With 6 digits a start of 12 is
    // shown as "000012", so parsing the edit later gives the same 6 and 12.
    const int digits = std::max(1, m_pDesigner->GetBatesDigits());
    ShowNumber(m_pDesigner->GetBatesPrefix(), pagedesign::BatesStartText(m_pDesigner->GetBatesStart(), digits),
               m_pDesigner->GetBatesSuffix());
}

void CBatesDlg::ShowNumber(const QString& prefix, const QString& startText, const QString& suffix)
{
    // With the flag down, filling one edit cannot run OnNumberEdit while the others still hold old
    // text. The former value is put back rather than 1, so a call made before the dialog is ready
    // leaves it not ready.
    const int saved = m_bReady;
    m_bReady = 0;
    SetDlgItemText(IDC_BATES_PREFIX, prefix);
    SetDlgItemText(IDC_BATES_START, startText);
    SetDlgItemText(IDC_BATES_SUFFIX, suffix);
    SetDlgItemText(IDC_BATES_NUMBER_PREVIEW, prefix + startText + suffix);
    m_bReady = saved;
}

void CBatesDlg::OnNumberEdit()
{
    if (!m_bReady)
        return;
    const QString prefix = GetDlgItemText(IDC_BATES_PREFIX), startText = GetDlgItemText(IDC_BATES_START),
                  suffix = GetDlgItemText(IDC_BATES_SUFFIX);
    SetDlgItemText(IDC_BATES_NUMBER_PREVIEW, prefix + startText + suffix);
    // The digit count comes from the length of the text, so typing "000012" sets 6 digits and the
    // value 12.
    const pagedesign::BatesStart start = pagedesign::ParseBatesStart(startText);
    m_pDesigner->SetBatesNumber(start.digits, start.value, prefix, suffix);
    // The tokens carry the number's parts too, so they are rewritten before the restamp; otherwise
    // the positions would keep the old start, prefix and suffix.
    ApplyNumberToPositions();
    Restamp(1);
}

void CBatesDlg::ApplyNumberToPositions()
{
    const QString token = pagedesign::MakeBatesToken(GetDlgItemText(IDC_BATES_PREFIX), GetDlgItemText(IDC_BATES_START),
                                                     GetDlgItemText(IDC_BATES_SUFFIX));
    // A position that is off gets an empty text, which also clears a token left from before. Slots
    // 0 to 2 are the header from left to right, 3 to 5 the footer.
    auto at = [&](int i) { return m_positions[size_t(i)] ? token : QString(); };
    m_pDesigner->SetHeaderTexts(kKind, at(0), at(1), at(2));
    m_pDesigner->SetFooterTexts(kKind, at(3), at(4), at(5));
}

void CBatesDlg::ShowPositions()
{
    for (int i = 0; i < 6; ++i)
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(kPositions[size_t(i)]))
            b->SetCheck(m_positions[size_t(i)]);
}

void CBatesDlg::OnPositionButton(int slot)
{
    if (slot < 0 || slot >= 6)
        return;
    // Each position toggles on its own, so several can be on together. All of them can also be
    // off; OnOK refuses that state.
    m_positions[size_t(slot)] = 1 - m_positions[size_t(slot)];
    ShowPositions();
    ApplyNumberToPositions();
    Restamp(1);
}

void CBatesDlg::OnOtherList(int id)
{
    if (id == IDC_BATES_OPACITY_LIST)
        SetOpacity(m_pOpacityList->GetItemData(m_pOpacityList->GetSelectedItem()));
}

void CBatesDlg::SetOpacity(int percent)
{
    m_opacity = pagedesign::PercentControls{m_pOpacityList, m_pOpacitySlider, GetDlgItem(IDC_BATES_OPACITY_MINUS),
                                            GetDlgItem(IDC_BATES_OPACITY_PLUS)}
                    .Show(percent);
    // SetAppearance takes all three values, so scale and rotation are read first and passed back
    // unchanged.
    float scale = 1, rotation = 0, opacity = 1;
    m_pDesigner->GetAppearance(kKind, &scale, &rotation, &opacity);
    // The float divisor matters: 50 / 100 in integers would give 0 instead of 0.5.
    m_pDesigner->SetAppearance(kKind, scale, rotation, m_opacity / 100.0f);
    Restamp(1);
}

XmlRoot CBatesDlg::TemplateFromDialog() const
{
    // The base class supplies font, size, colour, margins, unit and page range; the rest comes
    // from this dialog's own controls and fields.
    const HeaderFooterTemplate common = CurrentSettings();
    BatesTemplate t;
    t.font = common.font;
    t.fontSize = common.fontSize;
    t.color = common.color;
    t.opacity = m_opacity;
    t.prefix = GetDlgItemText(IDC_BATES_PREFIX);
    t.suffix = GetDlgItemText(IDC_BATES_SUFFIX);
    // Stored as typed, not as the parsed value, because the leading zeros carry the digit count.
    t.startAt = GetDlgItemText(IDC_BATES_START);
    t.top = common.top;
    t.bottom = common.bottom;
    t.left = common.left;
    t.right = common.right;
    t.unit = common.unit;
    t.positions = m_positions;
    t.even = common.even;
    t.odd = common.odd;
    t.start = common.start;
    t.end = common.end;
    return pagedesign::BatesToXml(t);
}

void CBatesDlg::ShowTemplate(const BatesTemplate& t)
{
    HeaderFooterTemplate common;
    common.font = t.font;
    common.fontSize = t.fontSize;
    common.color = t.color;
    common.top = t.top;
    common.bottom = t.bottom;
    common.left = t.left;
    common.right = t.right;
    common.unit = t.unit;
    common.even = t.even;
    common.odd = t.odd;
    common.start = t.start;
    common.end = t.end;
    // Font, colour, margins and range through the shared layout; then the number and positions.
    ApplyTemplate(common);
    // Set before OnNumberEdit runs, since that writes the tokens according to m_positions.
    m_positions = t.positions;
    const int saved = m_bReady;
    ShowNumber(t.prefix, t.startAt, t.suffix);
    // OnNumberEdit returns at once when the flag is 0. It is raised here so that the template's
    // number reaches the designer even if the dialog was not ready yet, and put back afterwards.
    m_bReady = 1;
    OnNumberEdit();
    SetOpacity(t.opacity);
    m_bReady = saved;
    ShowPositions();
}

void CBatesDlg::ApplyTemplateXml(const IPdfEngineXmlElement& root) { ShowTemplate(pagedesign::BatesFromXml(root)); }

void CBatesDlg::OnOK()
{
    // Nothing is stamped that the preview cannot show: no position, or numbers outside 0..2^63-1.
    if (std::none_of(m_positions.begin(), m_positions.end(), [](int on) { return on != 0; })) {
        MessageBox(this, LoadLangString("VorelPDF", IDS_DESIGN_BATES_NO_POSITION), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    IPdfEngineDocument* doc = m_pDesigner->GetDocument();
    int start = -1, end = -1, odd = 1, even = 1;
    m_pDesigner->GetPageRange(kKind, &start, &end, &odd, &even);
    // Counts only the pages that the range and the odd or even choice let through; without a
    // document the page count passed is 0.
    const qint64 pages = qint64(pagedesign::PagesOfRange(doc ? doc->GetPageCount() : 0, start, end, odd, even).size());
    const qint64 first = m_pDesigner->GetBatesStart();
    if (first < 0) {
        MessageBox(this, LoadLangString("VorelPDF", IDS_DESIGN_BATES_NEGATIVE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The last number is first + pages - 1. Comparing with the maximum minus that distance avoids
    // an overflow in the sum: with 10 pages, a start of max - 9 passes and max - 8 is refused.
    // With no pages the distance is held at 0.
    if (first > std::numeric_limits<qint64>::max() - std::max<qint64>(0, pages - 1)) {
        MessageBox(this, LoadLangString("VorelPDF", IDS_DESIGN_BATES_OUT_OF_RANGE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    CHeaderFooterDlg::OnOK();
}

#include "moc_BatesDlg.cpp"
