#include "pagedesign/PageDesignPrompts.h"

#include "app/Language.h"
#include "pagedesign/TemplateStore.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace {

constexpr int kAllPages = 1401, kRangePages = 1402, kFrom = 1403, kTo = 1405, kCountText = 1406, kSubset = 1408;
constexpr int kNameEdit = 1411;
constexpr int kPromptText = 1420, kNoteText = 1421;

} // namespace

PageRangeFields FieldsFromRange(const DesignPageRange& r, int pageCount)
{
    PageRangeFields f;
    const int count = std::max(1, pageCount);
    int start = r.start >= count ? 0 : r.start;
    int end = r.end >= count ? count - 1 : r.end;
    f.subset = (r.odd && r.even) || (!r.odd && !r.even) ? 0 : r.even ? 1 : 2;
    f.allPages = (start < 0 && end < 0) || (start <= 0 && (end < 0 || end == count - 1));
    f.from = start < 0 ? 1 : start + 1;
    f.to = end < 0 ? count : end + 1;
    return f;
}

bool RangeFromFields(const PageRangeFields& f, int pageCount, DesignPageRange* range)
{
    DesignPageRange r;
    r.odd = f.subset != 1;
    r.even = f.subset != 2;
    if (!f.allPages) {
        const int count = std::max(1, pageCount);
        const int to = std::min(f.to, count);
        if (f.from < 1 || f.from > count || to < f.from)
            return false;
        r.start = f.from - 1;
        r.end = to - 1;
    }
    *range = r;
    return true;
}

CPagerangeDlg::CPagerangeDlg(CWnd* parent) : CDialogEx(395, parent) {}

BOOL CPagerangeDlg::OnInitDialog()
{
    CheckDlgButton(kAllPages, m_fields.allPages ? 1 : 0);
    CheckDlgButton(kRangePages, m_fields.allPages ? 0 : 1);
    SetDlgItemText(kFrom, QString::number(m_fields.from));
    SetDlgItemText(kTo, QString::number(m_fields.to));
    SetDlgItemText(kCountText, QStringLiteral("/ %1").arg(m_nCount));
    if (auto* subset = GetDlgItemAs<CComboBox>(kSubset)) {
        subset->AddString(QStringLiteral("All pages in range"));
        subset->AddString(QStringLiteral("Even pages only"));
        subset->AddString(QStringLiteral("Odd pages only"));
        subset->SetCurSel(std::clamp(m_fields.subset, 0, 2));
    }
    OnControlNotify(kAllPages, BN_CLICKED, [this] { EnableRangeBoxes(); });
    OnControlNotify(kRangePages, BN_CLICKED, [this] { EnableRangeBoxes(); });
    EnableRangeBoxes();
    if (!m_rcAnchor.IsRectEmpty())
        move(m_rcAnchor.left, m_rcAnchor.bottom);
    return TRUE;
}

void CPagerangeDlg::EnableRangeBoxes()
{
    const bool range = IsDlgButtonChecked(kRangePages) != 0;
    for (int id : {kFrom, kTo})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(range);
}

void CPagerangeDlg::OnOK()
{
    PageRangeFields f;
    f.allPages = IsDlgButtonChecked(kRangePages) == 0;
    f.from = GetDlgItemText(kFrom).trimmed().toInt();
    f.to = GetDlgItemText(kTo).trimmed().toInt();
    auto* subset = GetDlgItemAs<CComboBox>(kSubset);
    f.subset = subset ? std::max(0, subset->GetCurSel()) : 0;
    DesignPageRange r;
    if (!RangeFromFields(f, m_nCount, &r)) {
        MessageBox(this,
                   QStringLiteral("Please enter a page range from 1 to %1 whose last page is not before its first.")
                       .arg(m_nCount),
                   QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_range = r;
    m_fields = f;
    EndDialog(IDOK);
}

CSaveArtSettingDlg::CSaveArtSettingDlg(CWnd* parent) : CDialogEx(399, parent) {}

BOOL CSaveArtSettingDlg::OnInitDialog()
{
    SetDlgItemText(kNameEdit, m_strName);
    return TRUE;
}

void CSaveArtSettingDlg::OnOK()
{
    QString cleaned;
    if (const int problem = pagedesign::CheckTemplateName(GetDlgItemText(kNameEdit), &cleaned)) {
        MessageBox(this, LoadLangString("VorelPDF", problem), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_strName = cleaned;
    EndDialog(IDOK);
}

CWatermarkExistDlg::CWatermarkExistDlg(CWnd* parent) : CDialogEx(401, parent) {}

BOOL CWatermarkExistDlg::OnInitDialog()
{
    const QString kind = LoadLangString("VorelPDF", m_nKindText);
    setWindowTitle(QString(kind).remove('&'));
    const UINT prompt = m_nKindText == 34078 ? 34083 : m_nKindText == 34077 ? 34082 : 34081;
    SetDlgItemText(kPromptText, LoadLangString("VorelPDF", prompt));
    QString note = LoadLangString("VorelPDF", 34080);
    note.replace(QStringLiteral("%s"), QString(kind).remove('&'));
    SetDlgItemText(kNoteText, note);
    return TRUE;
}
