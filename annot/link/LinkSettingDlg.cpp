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

constexpr int kBorderCombo = 1163, kThicknessCombo = 1164, kHighlightCombo = 1165, kColorButton = 1304,
              kVisibleCheck = 1424, kPageViewRadio = 1438, kWebRadio = 1439, kFileRadio = 1443, kWebEdit = 1012,
              kFileEdit = 1013, kBrowseButton = 1027;

int SelectedData(CDialog* dlg, int id, int fallback)
{
    auto* combo = dlg->GetDlgItemAs<CComboBox>(id);
    const int sel = combo ? combo->GetCurSel() : -1;
    return sel >= 0 ? int(combo->GetItemData(sel)) : fallback;
}

} // namespace

CBrxEdt_LinkSettingDlg::CBrxEdt_LinkSettingDlg(CWnd* parent) : CDialogEx(IDD_LINK_SETTINGS, parent) {}

void CBrxEdt_LinkSettingDlg::FillCombo(int id, const std::initializer_list<std::pair<UINT, int>>& items, int current)
{
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (!combo)
        return;
    int select = 0;
    for (const auto& [text, value] : items) {
        const int index = combo->AddString(text ? LoadLangString(text) : QString::number(value));
        combo->SetItemData(index, quintptr(value));
        if (value == current)
            select = index;
    }
    combo->SetCurSel(select);
}

BOOL CBrxEdt_LinkSettingDlg::OnInitDialog()
{
    m_okCaption = GetDlgItemText(IDOK);
    m_initial = m_settings;
    const LinkSettings& s = m_settings;
    FillCombo(kBorderCombo,
              {{IDS_LINK_BORDER_SOLID, kPdfBorderSolid},
               {IDS_LINK_BORDER_DASHED, kPdfBorderDashed},
               {IDS_LINK_BORDER_UNDERLINE, kPdfBorderUnderline}},
              s.borderStyle);
    FillCombo(kThicknessCombo, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}},
              s.thickness);
    FillCombo(kHighlightCombo,
              {{IDS_LINK_HIGHLIGHT_NONE, kPdfHighlightNone},
               {IDS_LINK_HIGHLIGHT_INVERT, kPdfHighlightInvert},
               {IDS_LINK_HIGHLIGHT_OUTLINE, kPdfHighlightOutline},
               {IDS_LINK_HIGHLIGHT_PUSH, kPdfHighlightPush}},
              s.highlight);
    if (auto* colour = GetDlgItemAs<CBrxEdtFlatButton>(kColorButton))
        colour->SetColor(s.colour);
    CheckDlgButton(kVisibleCheck, s.visible ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kWebEdit, QString::fromUtf8(s.webAddress));
    SetDlgItemText(kFileEdit, s.filePath);

    OnControlNotify(kPageViewRadio, BN_CLICKED, [this] { ChooseAction(LinkAction::PageView); });
    OnControlNotify(kWebRadio, BN_CLICKED, [this] { ChooseAction(LinkAction::WebPage); });
    OnControlNotify(kFileRadio, BN_CLICKED, [this] { ChooseAction(LinkAction::File); });
    OnControlNotify(kVisibleCheck, BN_CLICKED, [this] { OnVisibleRect(); });
    OnControlNotify(kColorButton, BN_CLICKED, [this] { OnColor(); });
    OnControlNotify(kBrowseButton, BN_CLICKED, [this] { OnBrowse(); });
    ChooseAction(s.action);
    OnVisibleRect();
    return TRUE;
}

void CBrxEdt_LinkSettingDlg::ChooseAction(LinkAction action)
{
    m_settings.action = action;
    CheckDlgButton(kPageViewRadio, action == LinkAction::PageView ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kWebRadio, action == LinkAction::WebPage ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFileRadio, action == LinkAction::File ? BST_CHECKED : BST_UNCHECKED);
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    enable(kWebEdit, action == LinkAction::WebPage);
    enable(kFileEdit, action == LinkAction::File);
    enable(kBrowseButton, action == LinkAction::File);
    // A page-view link is finished in the destination prompt that follows.
    SetDlgItemText(IDOK, action == LinkAction::PageView ? LoadLangString(IDS_LINK_NEXT) : m_okCaption);
}

void CBrxEdt_LinkSettingDlg::OnVisibleRect()
{
    const bool visible = IsDlgButtonChecked(kVisibleCheck) == BST_CHECKED;
    for (int id : {kBorderCombo, kThicknessCombo})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(visible);
}

void CBrxEdt_LinkSettingDlg::OnColor()
{
    auto* button = GetDlgItemAs<CBrxEdtFlatButton>(kColorButton);
    if (!button)
        return;
    CRect anchor(0, 0, button->width(), button->height());
    button->ClientToScreen(&anchor);
    CColorPickerPopup popup(this, anchor, 0);
    popup.m_crColor = button->GetColor();
    popup.m_pNotifyWnd = this;
    if (popup.DoModal() == IDOK)
        button->SetColor(popup.m_crColor);
}

void CBrxEdt_LinkSettingDlg::OnBrowse()
{
    const QString path = AskOpenFileName(this, QString(), QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
    if (!path.isEmpty())
        SetDlgItemText(kFileEdit, path);
}

void CBrxEdt_LinkSettingDlg::OnOK()
{
    LinkSettings s = m_settings;
    s.borderStyle = SelectedData(this, kBorderCombo, s.borderStyle);
    s.thickness = SelectedData(this, kThicknessCombo, s.thickness);
    s.highlight = SelectedData(this, kHighlightCombo, s.highlight);
    s.visible = IsDlgButtonChecked(kVisibleCheck) == BST_CHECKED;
    if (auto* colour = GetDlgItemAs<CBrxEdtFlatButton>(kColorButton))
        s.colour = colour->GetColor();
    s.webAddress = GetDlgItemText(kWebEdit).trimmed().toUtf8();
    s.filePath = GetDlgItemText(kFileEdit).trimmed();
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
