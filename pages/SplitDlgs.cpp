/*
 * Asks the user how to split a document and where and under what names to write the parts, and
 * keeps the answers in public members that SplitDocumentAs reads afterwards. CSplitPDFDlg holds
 * the output dialog as a member and opens it from its own button, handing over the split mode
 * first. Both dialogs fill their controls in OnInitDialog, let click handlers enable or disable
 * controls, and collect the final values in OnOK. The mode numbers 0 (pages), 1 (megabytes) and 2
 * (bookmarks) must match the switch in SplitDocumentAs.
 */
#include "pages/SplitDlgs.h"

#include "app/Language.h"
#include "pages/PageDialogs.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/NumberEdit.h"
#include "ui/controls/NumberText.h"
#include "ui/controls/SelectFolderDlg.h"

#include <algorithm>
#include <cmath>

// ---- CSplitOutputDlg

CSplitOutputDlg::CSplitOutputDlg(CWnd* parent) : CDialogEx(IDD_SPLIT_OUTPUT, parent) {}

// The field and its Browse button go together, so a folder cannot be picked while the document's
// own folder is chosen.
void CSplitOutputDlg::EnableFolder(bool on)
{
    for (int id : {int(IDC_SPLIT_OUTPUT_FOLDER), int(IDC_SPLIT_OUTPUT_BROWSE)})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
}

BOOL CSplitOutputDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Every opening starts from the same settings; the members keep the last OK's choices.
    const bool same = m_bSameFolderAvailable != 0;
    CheckDlgButton(IDC_SPLIT_OUTPUT_SAME_FOLDER, same ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SPLIT_OUTPUT_OTHER_FOLDER, same ? BST_UNCHECKED : BST_CHECKED);
    if (CWnd* w = GetDlgItem(IDC_SPLIT_OUTPUT_SAME_FOLDER))
        w->EnableWindow(same);
    // With the same folder preselected the field starts empty; otherwise it shows the last
    // accepted target, so an untitled document does not lose it on reopening.
    SetDlgItemText(IDC_SPLIT_OUTPUT_FOLDER, same ? QString() : m_strTargetFolder);
    EnableFolder(!same);
    // The label restarts from the language's default text, not from m_strLabel, while the
    // separator comes back as last accepted.
    SetDlgItemText(IDC_SPLIT_OUTPUT_LABEL, LoadLangString(IDS_SPLIT_DEFAULT_LABEL));
    SetDlgItemText(IDC_SPLIT_OUTPUT_SEPARATOR, m_strSeparator);
    for (int id :
         {int(IDC_SPLIT_OUTPUT_USE_LABEL), int(IDC_SPLIT_OUTPUT_USE_SEPARATOR), int(IDC_SPLIT_OUTPUT_KEEP_FILES)})
        CheckDlgButton(id, BST_CHECKED);
    // Mode 2 names parts after bookmark titles, and SplitByTopBookmarks drops label and separator,
    // so neither label position is checked then.
    const bool bookmarks = m_nSplitMode == 2;
    if (CWnd* w = GetDlgItem(IDC_SPLIT_OUTPUT_BOOKMARK_NAMES))
        w->EnableWindow(bookmarks);
    CheckDlgButton(IDC_SPLIT_OUTPUT_BOOKMARK_NAMES, bookmarks ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SPLIT_OUTPUT_LABEL_BEFORE, !bookmarks && m_nLabelMode == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SPLIT_OUTPUT_LABEL_AFTER, !bookmarks && m_nLabelMode == 2 ? BST_CHECKED : BST_UNCHECKED);

    // The controls follow the choices at once; the members change only on OK, so Cancel leaves
    // the earlier choices in force.
    OnControlNotify(IDC_SPLIT_OUTPUT_SAME_FOLDER, BN_CLICKED, [this] { EnableFolder(false); });
    OnControlNotify(IDC_SPLIT_OUTPUT_OTHER_FOLDER, BN_CLICKED, [this] { EnableFolder(true); });
    OnControlNotify(IDC_SPLIT_OUTPUT_USE_LABEL, BN_CLICKED, [this] {
        if (CWnd* w = GetDlgItem(IDC_SPLIT_OUTPUT_LABEL))
            w->EnableWindow(IsDlgButtonChecked(IDC_SPLIT_OUTPUT_USE_LABEL) == BST_CHECKED);
    });
    OnControlNotify(IDC_SPLIT_OUTPUT_USE_SEPARATOR, BN_CLICKED, [this] {
        if (CWnd* w = GetDlgItem(IDC_SPLIT_OUTPUT_SEPARATOR))
            w->EnableWindow(IsDlgButtonChecked(IDC_SPLIT_OUTPUT_USE_SEPARATOR) == BST_CHECKED);
    });
    // The text already in the field is passed in, and it is replaced only when the chooser returns
    // true.
    OnControlNotify(IDC_SPLIT_OUTPUT_BROWSE, BN_CLICKED, [this] {
        QString folder = GetDlgItemText(IDC_SPLIT_OUTPUT_FOLDER);
        if (ChooseFolder(&folder))
            SetDlgItemText(IDC_SPLIT_OUTPUT_FOLDER, folder);
    });
    return TRUE;
}

bool CSplitOutputDlg::ChooseFolder(QString* folder)
{
    return BrowseForFolder(LoadLangString(IDS_SPLIT_BROWSE_TITLE), folder, this);
}

// The folder is checked before the first member is written: returning early leaves the dialog open
// and the earlier choices whole. The field is trimmed, so blanks alone count as no folder.
void CSplitOutputDlg::OnOK()
{
    const int same = IsDlgButtonChecked(IDC_SPLIT_OUTPUT_SAME_FOLDER) == BST_CHECKED ? 1 : 0;
    const QString folder = GetDlgItemText(IDC_SPLIT_OUTPUT_FOLDER).trimmed();
    if (!same && folder.isEmpty()) {
        MessageBox(this, LoadLangString(IDS_SELECT_TARGET_FOLDER), QString(), MB_OK);
        return;
    }
    m_bSameFolder = same;
    m_strTargetFolder = same ? QString() : folder;
    // For part 3 of "report" with label "Part" and separator "-", mode 1 gives "Part 3-report.pdf"
    // and mode 2 "report-Part 3.pdf". If no button is checked, the earlier mode stays.
    if (IsDlgButtonChecked(IDC_SPLIT_OUTPUT_BOOKMARK_NAMES) == BST_CHECKED)
        m_nLabelMode = 0;
    else if (IsDlgButtonChecked(IDC_SPLIT_OUTPUT_LABEL_BEFORE) == BST_CHECKED)
        m_nLabelMode = 1;
    else if (IsDlgButtonChecked(IDC_SPLIT_OUTPUT_LABEL_AFTER) == BST_CHECKED)
        m_nLabelMode = 2;
    m_bUseLabel = IsDlgButtonChecked(IDC_SPLIT_OUTPUT_USE_LABEL) == BST_CHECKED;
    // A text whose box is unchecked keeps its earlier value; users of the members must test the
    // flag first.
    if (m_bUseLabel)
        m_strLabel = GetDlgItemText(IDC_SPLIT_OUTPUT_LABEL);
    m_bUseSeparator = IsDlgButtonChecked(IDC_SPLIT_OUTPUT_USE_SEPARATOR) == BST_CHECKED;
    if (m_bUseSeparator)
        m_strSeparator = GetDlgItemText(IDC_SPLIT_OUTPUT_SEPARATOR);
    // The box asks the opposite of the member: checked means existing files stay and
    // BuildSplitPartName looks for a free name.
    m_bOverwrite = IsDlgButtonChecked(IDC_SPLIT_OUTPUT_KEEP_FILES) == BST_CHECKED ? 0 : 1;
    EndDialog(IDOK);
}

// ---- CSplitPDFDlg

CSplitPDFDlg::CSplitPDFDlg(CWnd* parent) : CDialogEx(IDD_SPLIT_PDF, parent), m_dlgOutput(this) {}

// OnInitDialog looks these four controls up by the classes created here; a new number field or
// spin needs its id added.
CWnd* CSplitPDFDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDC_SPLIT_PDF_PAGES || item.id == IDC_SPLIT_PDF_MEGABYTES)
        return new CBrxEdtNumberEdit(this);
    if (item.id == IDC_SPLIT_PDF_PAGES_SPIN || item.id == IDC_SPLIT_PDF_MEGABYTES_SPIN)
        return new CSpinArrows(this);
    return CDialogEx::CreateControl(item);
}

// Bookmark mode needs no number, so mode 2 disables all four controls.
void CSplitPDFDlg::SetMode(int mode)
{
    m_nSplitMode = mode;
    for (auto [id, on] : {std::pair{int(IDC_SPLIT_PDF_PAGES), mode == 0},
                          {int(IDC_SPLIT_PDF_PAGES_SPIN), mode == 0},
                          {int(IDC_SPLIT_PDF_MEGABYTES), mode == 1},
                          {int(IDC_SPLIT_PDF_MEGABYTES_SPIN), mode == 1}})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
}

BOOL CSplitPDFDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CheckDlgButton(IDC_SPLIT_PDF_BY_PAGES, BST_CHECKED);
    if (CWnd* w = GetDlgItem(IDC_SPLIT_PDF_APPLY_MULTIPLE); w && !m_bShowApplyToMultiple)
        w->ShowWindow(SW_HIDE);
    auto* pages = GetDlgItemAs<CBrxEdtNumberEdit>(IDC_SPLIT_PDF_PAGES);
    auto* megabytes = GetDlgItemAs<CBrxEdtNumberEdit>(IDC_SPLIT_PDF_MEGABYTES);
    if (pages) {
        pages->SetMode(NumberText::kInteger);
        pages->SetIntRange(1, 1000);
        pages->SetIntValue(1);
    }
    if (megabytes) {
        megabytes->SetMode(NumberText::kDecimal);
        megabytes->SetDecimals(2);
        megabytes->SetRange(1.0, 1000.0);
        megabytes->SetValue(1.0);
    }
    // The handler holds the edit's pointer, hence it is set only when that edit was found.
    if (auto* spin = GetDlgItemAs<CSpinArrows>(IDC_SPLIT_PDF_PAGES_SPIN); spin && pages)
        spin->SetStepHandler([pages](int step) {
            // Typed text is committed first so the step starts from what the user sees; the clamp
            // keeps 1000 plus 1 at 1000.
            pages->CommitText();
            pages->SetIntValue(std::clamp(pages->GetIntValue() + step, 1, 1000));
        });
    if (auto* spin = GetDlgItemAs<CSpinArrows>(IDC_SPLIT_PDF_MEGABYTES_SPIN); spin && megabytes)
        spin->SetStepHandler([megabytes](int step) {
            megabytes->CommitText();
            // Fractions survive a step, 2.5 becoming 3.5, while 1.5 less 1 stops at 1.0.
            megabytes->SetValue(std::clamp(double(megabytes->GetValue()) + step, 1.0, 1000.0));
        });
    SetMode(0);
    OnControlNotify(IDC_SPLIT_PDF_BY_PAGES, BN_CLICKED, [this] { SetMode(0); });
    OnControlNotify(IDC_SPLIT_PDF_BY_SIZE, BN_CLICKED, [this] { SetMode(1); });
    OnControlNotify(IDC_SPLIT_PDF_BY_BOOKMARKS, BN_CLICKED, [this] { SetMode(2); });
    OnControlNotify(IDC_SPLIT_PDF_OUTPUT, BN_CLICKED, [this] {
        // The output dialog reads the mode in its OnInitDialog, so it must be set before DoModal.
        // The result can be ignored because its members change only on OK.
        m_dlgOutput.m_nSplitMode = m_nSplitMode;
        m_dlgOutput.DoModal();
    });
    return TRUE;
}

void CSplitPDFDlg::OnOK()
{
    if (auto* pages = GetDlgItemAs<CBrxEdtNumberEdit>(IDC_SPLIT_PDF_PAGES)) {
        pages->CommitText();
        m_nMaxPages = std::clamp(pages->GetIntValue(), 1, 1000);
    }
    if (auto* megabytes = GetDlgItemAs<CBrxEdtNumberEdit>(IDC_SPLIT_PDF_MEGABYTES)) {
        megabytes->CommitText();
        // The limit is kept in whole megabytes, rounded down: 2.75 becomes 2.
        m_nMaxMB = std::clamp(int(std::floor(megabytes->GetValue())), 1, 1000);
    }
    EndDialog(IDOK);
}

#include "moc_SplitDlgs.cpp"
