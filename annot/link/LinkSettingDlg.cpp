/*
 * Runs the link dialog on a working copy of the settings. Opening it fills the controls from
 * m_settings and keeps a second copy, m_initial, as the baseline for deciding whether the target
 * changed. While it is open, the action choice goes straight into m_settings, but the other values
 * live in their controls until OK. OK gathers them into a local copy, has a new web or file target
 * judged by the link policy, and only then stores the result and closes. A caller should therefore
 * read m_settings only after IDOK.
 */
#include "annot/link/LinkSettingDlg.h"

#include "annot/link/LinkPolicy.h"
#include "app/Language.h"
#include "engine/PdfAnnot.h"
#include "platform/Controls.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ColorPickerPopup.h"
#include "ui/controls/FlatButton.h"

namespace {

// Returns the value attached to the selected row, not the row number. A missing combo box or an
// empty selection gives the fallback, so the setting keeps its former value.
int SelectedData(CDialog* dlg, int id, int fallback)
{
    auto* combo = dlg->GetDlgItemAs<CComboBox>(id);
    const int sel = combo ? combo->GetCurSel() : -1;
    return sel >= 0 ? int(combo->GetItemData(sel)) : fallback;
}

} // namespace

CBrxEdt_LinkSettingDlg::CBrxEdt_LinkSettingDlg(CWnd* parent) : CDialogEx(IDD_LINK_SETTINGS, parent) {}

// Fills a combo box with pairs of text id and value; an id of 0 shows the number itself, so {0, 3}
// reads "3". If no value equals `current`, the first row is selected, and OK will then hand back
// that row's value.
void CBrxEdt_LinkSettingDlg::FillCombo(int id, const std::initializer_list<std::pair<UINT, int>>& items, int current)
{
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (!combo)
        return;
    int select = 0;
    for (const auto& [text, value] : items) {
        // The value is attached at the index AddString reports, so the two stay together even if
        // the box does not append at the end.
        const int index = combo->AddString(text ? LoadLangString(text) : QString::number(value));
        combo->SetItemData(index, quintptr(value));
        if (value == current)
            select = index;
    }
    combo->SetCurSel(select);
}

BOOL CBrxEdt_LinkSettingDlg::OnInitDialog()
{
    // Has to be read before ChooseAction runs, which may replace the caption with the one for the
    // next step.
    m_okCaption = GetDlgItemText(IDOK);
    // Taken before any handler can alter m_settings, because ChooseAction writes the action into
    // it directly.
    m_initial = m_settings;
    const LinkSettings& s = m_settings;
    FillCombo(IDC_LINK_BORDER_STYLE,
              {{IDS_LINK_BORDER_SOLID, kPdfBorderSolid},
               {IDS_LINK_BORDER_DASHED, kPdfBorderDashed},
               {IDS_LINK_BORDER_UNDERLINE, kPdfBorderUnderline}},
              s.borderStyle);
    FillCombo(IDC_LINK_SETTINGS_THICKNESS_COMBO,
              {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}}, s.thickness);
    FillCombo(IDC_LINK_SETTINGS_HIGHLIGHT_COMBO,
              {{IDS_LINK_HIGHLIGHT_NONE, kPdfHighlightNone},
               {IDS_LINK_HIGHLIGHT_INVERT, kPdfHighlightInvert},
               {IDS_LINK_HIGHLIGHT_OUTLINE, kPdfHighlightOutline},
               {IDS_LINK_HIGHLIGHT_PUSH, kPdfHighlightPush}},
              s.highlight);
    if (auto* colour = GetDlgItemAs<CBrxEdtFlatButton>(IDC_LINK_SETTINGS_COLOR_BUTTON))
        colour->SetColor(s.colour);
    CheckDlgButton(IDC_LINK_SETTINGS_VISIBLE_CHECK, s.visible ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_LINK_WEB_ADDRESS, QString::fromUtf8(s.webAddress));
    SetDlgItemText(IDC_LINK_SETTINGS_FILE_EDIT, s.filePath);

    OnControlNotify(IDC_LINK_SETTINGS_PAGE_VIEW_RADIO, BN_CLICKED, [this] { ChooseAction(LinkAction::PageView); });
    OnControlNotify(IDC_LINK_SETTINGS_WEB_RADIO, BN_CLICKED, [this] { ChooseAction(LinkAction::WebPage); });
    OnControlNotify(IDC_LINK_SETTINGS_FILE_RADIO, BN_CLICKED, [this] { ChooseAction(LinkAction::File); });
    OnControlNotify(IDC_LINK_SETTINGS_VISIBLE_CHECK, BN_CLICKED, [this] { OnVisibleRect(); });
    OnControlNotify(IDC_LINK_SETTINGS_COLOR_BUTTON, BN_CLICKED, [this] { OnColor(); });
    OnControlNotify(IDC_LINK_SETTINGS_BROWSE_BUTTON, BN_CLICKED, [this] { OnBrowse(); });
    // Brings the radio buttons, the enabled fields and the OK caption into line with the starting
    // action; the visible rectangle's controls follow in the next call.
    ChooseAction(s.action);
    OnVisibleRect();
    return TRUE;
}

// Serves both the first display and later clicks. It sets the three radio buttons itself, so
// exactly one is checked whichever way it was called. Text in a disabled field is kept, and
// switching back brings it into use again.
void CBrxEdt_LinkSettingDlg::ChooseAction(LinkAction action)
{
    m_settings.action = action;
    CheckDlgButton(IDC_LINK_SETTINGS_PAGE_VIEW_RADIO, action == LinkAction::PageView ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LINK_SETTINGS_WEB_RADIO, action == LinkAction::WebPage ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LINK_SETTINGS_FILE_RADIO, action == LinkAction::File ? BST_CHECKED : BST_UNCHECKED);
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    enable(IDC_LINK_WEB_ADDRESS, action == LinkAction::WebPage);
    enable(IDC_LINK_SETTINGS_FILE_EDIT, action == LinkAction::File);
    enable(IDC_LINK_SETTINGS_BROWSE_BUTTON, action == LinkAction::File);
    // A page-view link is finished in the destination prompt that follows.
    SetDlgItemText(IDOK, action == LinkAction::PageView ? LoadLangString(IDS_LINK_NEXT) : m_okCaption);
}

// Disabling the style and thickness boxes does not clear them: OK still reads their selections, so
// the choices survive while the rectangle is hidden.
void CBrxEdt_LinkSettingDlg::OnVisibleRect()
{
    const bool visible = IsDlgButtonChecked(IDC_LINK_SETTINGS_VISIBLE_CHECK) == BST_CHECKED;
    for (int id : {IDC_LINK_BORDER_STYLE, IDC_LINK_SETTINGS_THICKNESS_COMBO})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(visible);
}

void CBrxEdt_LinkSettingDlg::OnColor()
{
    auto* button = GetDlgItemAs<CBrxEdtFlatButton>(IDC_LINK_SETTINGS_COLOR_BUTTON);
    if (!button)
        return;
    // The popup is placed by screen coordinates, so the button's own rectangle, which starts at
    // 0,0, is converted first.
    CRect anchor(0, 0, button->width(), button->height());
    button->ClientToScreen(&anchor);
    CColorPickerPopup popup(this, anchor, 0);
    // The button holds the chosen colour until OK reads it back; a cancelled popup leaves it
    // alone.
    popup.m_crColor = button->GetColor();
    popup.m_pNotifyWnd = this;
    if (popup.DoModal() == IDOK)
        button->SetColor(popup.m_crColor);
}

void CBrxEdt_LinkSettingDlg::OnBrowse()
{
    const QString path = AskOpenFileName(this, QString(), QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
    if (!path.isEmpty())
        SetDlgItemText(IDC_LINK_SETTINGS_FILE_EDIT, path);
}

void CBrxEdt_LinkSettingDlg::OnOK()
{
    // Changes are collected in a copy, so a refused target can return to the open dialog without
    // half of the choices already stored.
    LinkSettings s = m_settings;
    s.borderStyle = SelectedData(this, IDC_LINK_BORDER_STYLE, s.borderStyle);
    s.thickness = SelectedData(this, IDC_LINK_SETTINGS_THICKNESS_COMBO, s.thickness);
    s.highlight = SelectedData(this, IDC_LINK_SETTINGS_HIGHLIGHT_COMBO, s.highlight);
    s.visible = IsDlgButtonChecked(IDC_LINK_SETTINGS_VISIBLE_CHECK) == BST_CHECKED;
    if (auto* colour = GetDlgItemAs<CBrxEdtFlatButton>(IDC_LINK_SETTINGS_COLOR_BUTTON))
        s.colour = colour->GetColor();
    s.webAddress = GetDlgItemText(IDC_LINK_WEB_ADDRESS).trimmed().toUtf8();
    s.filePath = GetDlgItemText(IDC_LINK_SETTINGS_FILE_EDIT).trimmed();
    // A link gets only a target that activating it would follow; the dialog stays open otherwise.
    // A target the link already had is left as it is.
    if (s.SameAction(m_initial)) {
    } else if (s.action == LinkAction::WebPage) {
        const WebAddressVerdict v = JudgeWebAddress(s.webAddress);
        if (v.kind == WebAddressVerdict::Empty || v.kind == WebAddressVerdict::Refused) {
            MessageBox(this, v.kind == WebAddressVerdict::Empty ? LoadLangString(IDS_LINK_NEEDS_ADDRESS) : v.reason,
                       QString(), MB_OK | MB_ICONWARNING);
            return;
        }
    } else if (s.action == LinkAction::File) {
        const LaunchVerdict v = JudgeLaunchFile(s.filePath);
        if (v.kind == LaunchVerdict::Empty || v.kind == LaunchVerdict::Refused) {
            MessageBox(this, v.kind == LaunchVerdict::Empty ? LoadLangString(IDS_LINK_NEEDS_FILE) : v.reason, QString(),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        // An ordinary file that is not a PDF is accepted after a question; any answer but Yes goes
        // back to the dialog with the entries intact.
        if (v.kind == LaunchVerdict::ShowFolder) {
            QString text = LoadLangString(IDS_LINK_NOT_PDF_WARNING);
            if (MessageBox(this, text.replace(QLatin1String("%s"), s.filePath), QString(), MB_YESNO | MB_ICONWARNING) !=
                IDYES)
                return;
        }
    }
    m_settings = s;
    EndDialog(IDOK);
}

#include "moc_LinkSettingDlg.cpp"
