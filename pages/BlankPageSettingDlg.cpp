/*
 * Asks for the settings of a new blank document and passes them to the application.
 * CreateBlankDocumentFromDialog runs the dialog and reads its public fields after IDOK.
 * OnInitDialog fills the lists from language texts, a listed size is stored as soon as it is
 * chosen, and a typed size is read in OnOK. OnOK checks the input first and writes the results
 * only when all of it is accepted.
 */
#include "pages/BlankPageSettingDlg.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "pages/PageDialogs.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"

#include "resources/ResourceIds.h"

namespace {

constexpr int kCustomControls[] = {IDC_BLANK_PAGE_SETTINGS_WIDTH_X_HEIGHT_LABEL, IDC_BLANK_PAGE_WIDTH,
                                   IDC_BLANK_PAGE_SETTINGS_X_LABEL, IDC_BLANK_PAGE_HEIGHT, IDC_BLANK_PAGE_HEIGHT_AREA};

// 612 points give "8.50".
QString Inches(double points) { return QString::number(points / 72.0, 'f', 2); }

} // namespace

std::vector<PageSizeEntry> ParsePageSizeTable(const QString& text)
{
    std::vector<PageSizeEntry> sizes;
    const QStringList pieces = text.split(QLatin1Char('\n'));
    // Takes three lines at a time and drops an incomplete last group: 7 lines give two entries. A
    // blank name ends the table, and a width or height that is not a number becomes 0.
    for (int i = 0; i + 2 < pieces.size(); i += 3) {
        if (pieces[i].trimmed().isEmpty())
            break;
        sizes.push_back(
            PageSizeEntry{pieces[i].trimmed(), pieces[i + 1].trimmed().toInt(), pieces[i + 2].trimmed().toInt()});
    }
    return sizes;
}

CBlankPageSettingDlg::CBlankPageSettingDlg(CWnd* parent) : CDialogEx(IDD_BLANK_PAGE_SETTINGS, parent) {}

// The spin has to be made as CSpinArrows here, because OnInitDialog looks it up by that type to
// attach the step handler.
CWnd* CBlankPageSettingDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDC_BLANK_PAGE_SETTINGS_PAGES_SPIN)
        return new CSpinArrows(this);
    return CDialogEx::CreateControl(item);
}

BOOL CBlankPageSettingDlg::OnInitDialog()
{
    m_sizes = ParsePageSizeTable(LoadLangString(IDS_BLANK_PAGE_SIZES));
    auto* sizes = GetDlgItemAs<CComboBox>(IDC_BLANK_PAGE_SIZE);
    if (sizes) {
        for (const PageSizeEntry& e : m_sizes)
            sizes->AddString(e.name);
        sizes->SetCurSel(m_sizes.size() > 1 ? 1 : 0);
        OnControlNotify(IDC_BLANK_PAGE_SIZE, CBN_SELCHANGE, [this] { OnSizeChosen(); });
    }
    ShowCustomSize(false);
    if (auto* orientations = GetDlgItemAs<CComboBox>(IDC_BLANK_PAGE_ORIENTATION)) {
        const QStringList names = LoadLangString(IDS_BLANK_ORIENTATIONS).split(QLatin1Char('\n'));
        // Takes two names at most, as m_nOrientation has only the values 0 and 1, which are the
        // list positions.
        for (int i = 0; i < std::min<qsizetype>(names.size(), 2); ++i)
            orientations->AddString(names[i].trimmed());
        orientations->SetCurSel(0);
        // With no selection the list gives -1, which is stored as 0, portrait.
        OnControlNotify(IDC_BLANK_PAGE_ORIENTATION, CBN_SELCHANGE,
                        [this, orientations] { m_nOrientation = std::max(orientations->GetCurSel(), 0); });
    }
    // The custom size is typed in inches, as the label says: Letter to start with.
    SetDlgItemText(IDC_BLANK_PAGE_WIDTH, Inches(612));
    SetDlgItemText(IDC_BLANK_PAGE_HEIGHT, Inches(792));
    SetDlgItemText(IDC_BLANK_PAGE_COUNT, QStringLiteral("1"));
    if (auto* spin = GetDlgItemAs<CSpinArrows>(IDC_BLANK_PAGE_SETTINGS_PAGES_SPIN))
        spin->SetStepHandler([this](int step) {
            // Steps from the text in the box, so a number typed just before counts. Unreadable
            // text counts as 0, so a step up from it gives 1; a step up from 1000 stays there.
            m_nPageCount = std::clamp(GetDlgItemText(IDC_BLANK_PAGE_COUNT).trimmed().toInt() + step, 1, kMaxPages);
            SetDlgItemText(IDC_BLANK_PAGE_COUNT, QString::number(m_nPageCount));
        });
    SetDlgItemText(IDC_BLANK_PAGE_TITLE, LoadLangString(IDS_UNTITLED) + QStringLiteral(".pdf"));
    return TRUE;
}

void CBlankPageSettingDlg::ShowCustomSize(bool show)
{
    for (int id : kCustomControls)
        if (CWnd* w = GetDlgItem(id))
            w->setVisible(show);
}

void CBlankPageSettingDlg::OnSizeChosen()
{
    auto* sizes = GetDlgItemAs<CComboBox>(IDC_BLANK_PAGE_SIZE);
    const int index = sizes ? sizes->GetCurSel() : -1;
    if (index < 0 || index >= int(m_sizes.size()))
        return;
    // Entry 0 is the custom size: it shows the inch boxes and leaves the stored size alone, since
    // OnOK reads the boxes itself.
    ShowCustomSize(index == 0);
    if (index > 0) {
        // The table holds hundredths of a point: 61200 becomes 612.
        m_fWidth = float(m_sizes[size_t(index)].width / 100.0);
        m_fHeight = float(m_sizes[size_t(index)].height / 100.0);
    }
}

void CBlankPageSettingDlg::OnOK()
{
    QString title = GetDlgItemText(IDC_BLANK_PAGE_TITLE).trimmed();
    // The length test keeps a title that is just ".pdf" from becoming empty. "Report.PDF" becomes
    // "Report".
    if (title.size() > 4 && title.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        title.chop(4);
    auto* sizes = GetDlgItemAs<CComboBox>(IDC_BLANK_PAGE_SIZE);
    // Works on copies, so a refused OK leaves the fields as they were and the landscape swap below
    // cannot be applied twice by a second try.
    float width = m_fWidth, height = m_fHeight;
    if (sizes && sizes->GetCurSel() == 0) {
        bool okW = false, okH = false;
        const double w = GetDlgItemText(IDC_BLANK_PAGE_WIDTH).trimmed().toDouble(&okW);
        const double h = GetDlgItemText(IDC_BLANK_PAGE_HEIGHT).trimmed().toDouble(&okH);
        // Both limits are allowed values. Returning without the base OnOK keeps the dialog open
        // for a correction.
        if (!okW || !okH || w < kMinInches || w > kMaxInches || h < kMinInches || h > kMaxInches) {
            MessageBox(this, LoadLangString(IDS_BLANK_SIZE_RANGE), QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        // 8.5 inches become 612 points.
        width = float(w * 72.0);
        height = float(h * 72.0);
    }
    bool ok = false;
    const int pages = GetDlgItemText(IDC_BLANK_PAGE_COUNT).trimmed().toInt(&ok);
    if (!ok || pages < 1 || pages > kMaxPages) {
        MessageBox(this, LoadLangString(IDS_BLANK_PAGES_RANGE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Listed and custom sizes are both swapped here, as the last step: 612 x 792 becomes 792 x
    // 612. The range check above thus applies to the sides as typed.
    if (m_nOrientation == 1)
        std::swap(width, height);
    m_strTitle = title;
    m_fWidth = width;
    m_fHeight = height;
    m_nPageCount = pages;
    CDialogEx::OnOK();
}

void CreateBlankDocumentFromDialog(CWnd* owner)
{
    IAppServices* app = GetAppServices();
    if (!app)
        return;
    CBlankPageSettingDlg dlg(owner);
    if (dlg.DoModal() != IDOK)
        return;
    app->CreateBlankDocument(dlg.m_fWidth, dlg.m_fHeight, dlg.m_nPageCount, dlg.m_strTitle);
}

#include "moc_BlankPageSettingDlg.cpp"
