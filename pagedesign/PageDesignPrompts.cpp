#include "pagedesign/PageDesignPrompts.h"

#include "app/Language.h"
#include "engine/PageDesignTokens.h"
#include "pagedesign/TemplateStore.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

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

bool RangeHasPages(const DesignPageRange& r, int pageCount)
{
    return !pagedesign::PagesOfRange(std::max(1, pageCount), r.start, r.end, r.odd, r.even).empty();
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
    Place();
    // Clicks anywhere reach the popup first while it is up.
    qApp->installEventFilter(this);
    return TRUE;
}

void CPagerangeDlg::Place()
{
    if (m_rcAnchor.IsRectEmpty())
        return;
    QPoint at(m_rcAnchor.left, m_rcAnchor.bottom);
    const QScreen* screen = QGuiApplication::screenAt(QPoint(m_rcAnchor.left, m_rcAnchor.top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // No room below the button: the popup opens above it, 2 pixels clear of its top.
    if (screen && at.y() + frameGeometry().height() > screen->availableGeometry().bottom() + 1)
        at.setY(m_rcAnchor.top - 2 - frameGeometry().height());
    move(at);
}

bool CPagerangeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !isVisible() || QApplication::activeModalWidget() != this)
        return CDialogEx::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == this || isAncestorOf(widget))
        return CDialogEx::eventFilter(watched, event);
    // A press outside: the left button confirms, the right one closes with the choice as it stands.
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::LeftButton)
        OnOK();
    else if (button == Qt::RightButton)
        EndDialog(IDCANCEL);
    return true;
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
    if (!RangeHasPages(r, m_nCount)) {
        // The subset goes back to every page of the range, and the popup stays for another choice.
        MessageBox(this, LoadLangString("VorelPDF", 34432), QString(), MB_OK | MB_ICONWARNING);
        if (subset)
            subset->SetCurSel(0);
        return;
    }
    qApp->removeEventFilter(this);
    m_range = r;
    m_fields = f;
    EndDialog(IDOK);
}

CSaveArtSettingDlg::CSaveArtSettingDlg(CWnd* parent) : CDialogEx(399, parent) {}

QString CleanTemplateName(const QString& typed, const QString& previous, UINT* problem)
{
    *problem = 0;
    if (typed.size() > pagedesign::kMaxTemplateName) {
        *problem = 34060;
        return previous;
    }
    QString name;
    for (QChar c : typed) {
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            *problem = 34059;
        else
            name += c;
    }
    return name;
}

BOOL CSaveArtSettingDlg::OnInitDialog()
{
    SetDlgItemText(kNameEdit, m_strName);
    OnControlNotify(kNameEdit, EN_CHANGE, [this] { OnNameChanged(); });
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->setEnabled(!m_strName.isEmpty());
    return TRUE;
}

void CSaveArtSettingDlg::OnNameChanged()
{
    if (m_rewriting)
        return;
    UINT problem = 0;
    const QString typed = GetDlgItemText(kNameEdit);
    const QString kept = CleanTemplateName(typed, m_strName, &problem);
    m_strName = kept;
    if (kept != typed) {
        m_rewriting = true;
        SetDlgItemText(kNameEdit, kept);
        if (auto* edit = GetDlgItemAs<CEdit>(kNameEdit))
            edit->SetSel(int(kept.size()), int(kept.size()));
        m_rewriting = false;
    }
    if (problem)
        ShowTip(problem);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->setEnabled(!kept.isEmpty());
}

void CSaveArtSettingDlg::ShowTip(UINT text)
{
    CWnd* box = GetDlgItem(kNameEdit);
    if (!box)
        return;
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), LoadLangString("VorelPDF", text), box, QRect(),
                       2000);
}

void CSaveArtSettingDlg::OnOK()
{
    QString cleaned;
    const QString typed = GetDlgItemText(kNameEdit);
    // An empty name has its own word; OK is disabled then, but Enter still reaches here.
    const int problem = typed.trimmed().isEmpty() ? 34431 : pagedesign::CheckTemplateName(typed, &cleaned);
    if (problem) {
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
    // The kind's '&' is the word ("Header&Footer"), not a mnemonic.
    setWindowTitle(kind);
    const UINT prompt = m_nKindText == 34078 ? 34083 : m_nKindText == 34077 ? 34082 : 34081;
    SetDlgItemText(kPromptText, LoadLangString("VorelPDF", prompt));
    QString note = LoadLangString("VorelPDF", 34080);
    note.replace(QStringLiteral("%s"), kind);
    SetDlgItemText(kNoteText, note);
    return TRUE;
}
