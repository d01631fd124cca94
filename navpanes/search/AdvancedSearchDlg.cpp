#include "navpanes/search/AdvancedSearchDlg.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/interfaces/IDocServices.h"
#include "navpanes/search/AdvSearchResultPage.h"
#include "resources/ResourceIds.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SelectFolderDlg.h"
#include "ui/controls/SkinFonts.h"
#include "ui/controls/SkinIcons.h"

#include <QDir>
#include <QPainter>

namespace {

constexpr int kLocationTitle = 1651, kSearchTitle = 1652, kScopeCurrent = 1180, kScopeOpen = 1181, kScopeFolder = 1182,
              kFolderEdit = 1077, kBrowse = 1653, kSearchEdit = 1645, kMatchCase = 1647, kWholeWord = 1425,
              kComments = 1426, kBookmarks = 1427, kAttachments = 1428, kSeparator = 1489, kStart = 1668;
const QColor kBackground(245, 247, 250), kRule(213, 213, 213), kFrameHover(192, 143, 255), kFrame(204, 204, 204);
constexpr COLORREF kCheckBack = RGB(245, 247, 250), kCheckHover = RGB(225, 228, 231);

QRect Grown(const QRect& r, int dx, int dy) { return r.adjusted(-dx, -dy, dx, dy); }

} // namespace

CAdvancedSearchDlg::CAdvancedSearchDlg(CWnd* parent) : CDialogEx(IDD_ADVSEARCH, parent) {}

CAdvancedSearchDlg::~CAdvancedSearchDlg()
{
    // The worker ends before the pages go.
    if (m_result)
        m_result->StopSearch();
}

BOOL CAdvancedSearchDlg::OnInitDialog()
{
    m_criteria = new CAdvSearchCriteriaPage(this);
    if (m_criteria->Create(IDD_ADVSEARCH_CRITERIA, this))
        m_criteria->show();
    m_result = new CAdvSearchResultPage(this);
    if (m_result->Create(IDD_ADVSEARCH_RESULT, this))
        m_result->hide();
    OnSize(0, width(), height());
    return TRUE;
}

void CAdvancedSearchDlg::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    for (CDialog* page : {static_cast<CDialog*>(m_criteria), static_cast<CDialog*>(m_result)})
        if (page)
            page->setGeometry(0, 0, cx, cy);
}

void CAdvancedSearchDlg::OnCancel() { EndDialog(IDCANCEL); }

void CAdvancedSearchDlg::ShowCriteriaPage()
{
    if (m_result)
        m_result->hide();
    if (m_criteria)
        m_criteria->show();
}

void CAdvancedSearchDlg::StartSearch()
{
    if (!m_criteria || !m_result)
        return;
    m_criteria->hide();
    m_result->show();
    m_result->BeginSearch(m_criteria->m_nScope, m_criteria->m_strSearchText, m_criteria->GetLocationText(),
                          m_criteria->m_bMatchCase, m_criteria->m_bWholeWord, m_criteria->m_bIncludeComments, false,
                          false);
}

CAdvSearchCriteriaPage::CAdvSearchCriteriaPage(CAdvancedSearchDlg* owner)
    : CDialogEx(IDD_ADVSEARCH_CRITERIA, owner), m_owner(owner),
      m_boldFont(SkinFont(QStringLiteral("Segoe UI"), 22, 700)),
      m_normalFont(SkinFont(QStringLiteral("Segoe UI"), 26, 400))
{
    setMouseTracking(true);
}

BOOL CAdvSearchCriteriaPage::OnInitDialog()
{
    const int scopes[] = {kScopeCurrent, kScopeOpen, kScopeFolder};
    for (int id : scopes)
        if (auto* radio = GetDlgItemAs<CBrxEdtCheckBox>(id)) {
            radio->m_crBack = kCheckBack;
            for (int other : scopes)
                if (auto* o = GetDlgItemAs<CBrxEdtCheckBox>(other); o && other != id)
                    radio->AddToGroup(o);
            OnControlNotify(id, BN_CLICKED, [this, id] {
                if (IsChecked(id))
                    SetScope(id == kScopeCurrent ? 0 : id == kScopeOpen ? 1 : 2);
            });
        }
    if (auto* current = GetDlgItemAs<CBrxEdtCheckBox>(kScopeCurrent))
        current->SetCheck(1);
    m_nScope = 0;
    for (int id : {kFolderEdit, kBrowse})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    for (int id : {kFolderEdit, kSearchEdit})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_normalFont);
    for (int id : {kLocationTitle, kSearchTitle})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_boldFont);
    for (int id : {kMatchCase, kWholeWord, kComments, kBookmarks, kAttachments})
        if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id)) {
            box->m_crBack = kCheckBack;
            box->SetCheck(0);
        }
    // Bookmarks and attachments are not searched: their boxes show disabled.
    for (int id : {kBookmarks, kAttachments})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    OnControlNotify(kMatchCase, BN_CLICKED, [this] { m_bMatchCase = IsChecked(kMatchCase); });
    OnControlNotify(kWholeWord, BN_CLICKED, [this] { m_bWholeWord = IsChecked(kWholeWord); });
    OnControlNotify(kComments, BN_CLICKED, [this] { m_bIncludeComments = IsChecked(kComments); });
    OnControlNotify(kSearchEdit, EN_CHANGE, [this] { UpdateSearchButton(); });
    OnControlNotify(kBrowse, BN_CLICKED, [this] { OnBrowse(); });
    OnControlNotify(kStart, BN_CLICKED, [this] { OnStartSearch(); });
    for (int id : {kStart, IDCANCEL})
        if (auto* button = GetDlgItemAs<CBrxEdtHoverButton>(id)) {
            button->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
            button->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
            button->setFont(m_boldFont);
        }
    if (CWnd* start = GetDlgItem(kStart))
        start->EnableWindow(FALSE);
    SetDefID(kStart);
    if (auto* browse = GetDlgItemAs<CBrxEdtIconButton>(kBrowse)) {
        browse->LoadIcon(SkinPath(QStringLiteral("Navagation/browes.pdf")), 24, 24);
        browse->m_nIconWidth = browse->m_nIconHeight = 24;
    }
    if (CWnd* separator = GetDlgItem(kSeparator))
        separator->hide();
    return TRUE;
}

bool CAdvSearchCriteriaPage::IsChecked(int id) const
{
    auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id);
    return box && box->GetCheck() == 1;
}

void CAdvSearchCriteriaPage::SetScope(int scope)
{
    m_nScope = scope;
    // Choosing the folder enables its box; another choice leaves it as it is.
    if (scope == 2)
        for (int id : {kFolderEdit, kBrowse})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(TRUE);
    update();
}

void CAdvSearchCriteriaPage::UpdateSearchButton()
{
    if (CWnd* start = GetDlgItem(kStart))
        start->EnableWindow(!GetDlgItemText(kSearchEdit).isEmpty());
}

void CAdvSearchCriteriaPage::OnBrowse()
{
    QString folder;
    if (m_browser) {
        folder = m_browser();
    } else if (!BrowseForFolder(LoadLangString(AFX_IDS_APP_TITLE), &folder, this)) {
        folder.clear();
    }
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator())))
        folder.chop(1);
    m_strFolder = QDir::toNativeSeparators(folder);
    SetDlgItemText(kFolderEdit, m_strFolder);
}

QString CAdvSearchCriteriaPage::GetLocationText() const
{
    switch (m_nScope) {
    case 1:
        return GetDlgItemText(kScopeOpen);
    case 2:
        return m_strFolder;
    default: {
        IAppServices* app = GetAppServices();
        IDocServices* doc = app ? app->GetActiveDocument() : nullptr;
        return doc ? doc->GetPathName() : QString();
    }
    }
}

void CAdvSearchCriteriaPage::OnStartSearch()
{
    m_strSearchText = GetDlgItemText(kSearchEdit);
    m_strFolder = GetDlgItemText(kFolderEdit);
    m_bMatchCase = IsChecked(kMatchCase);
    m_bWholeWord = IsChecked(kWholeWord);
    m_bIncludeComments = IsChecked(kComments);
    if (m_strSearchText.isEmpty() || !m_owner)
        return;
    m_owner->StartSearch();
}

void CAdvSearchCriteriaPage::OnCancel()
{
    if (m_owner)
        m_owner->Close();
}

void CAdvSearchCriteriaPage::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), kBackground);
    auto frame = [&](int id, bool hover) {
        CWnd* w = GetDlgItem(id);
        if (!w || !w->isEnabled())
            return;
        g.setPen(hover ? kFrameHover : kFrame);
        g.setBrush(Qt::NoBrush);
        g.drawRect(Grown(w->geometry(), 4, 4).adjusted(0, 0, -1, -1));
    };
    frame(kSearchEdit, m_hoverSearch);
    frame(kFolderEdit, m_hoverFolder);
    if (CWnd* separator = GetDlgItem(kSeparator)) {
        const QRect r = separator->geometry();
        g.setPen(kRule);
        g.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
}

void CAdvSearchCriteriaPage::OnMouseMove(UINT, CPoint pt)
{
    auto zone = [this](int id, int dx, int dy) {
        CWnd* w = GetDlgItem(id);
        return w && w->isEnabled() ? Grown(w->geometry(), dx, dy) : QRect();
    };
    const bool search = zone(kSearchEdit, 8, 6).contains(pt.x, pt.y);
    const bool folder = zone(kFolderEdit, 8, 5).contains(pt.x, pt.y);
    if (search != m_hoverSearch || folder != m_hoverFolder) {
        m_hoverSearch = search;
        m_hoverFolder = folder;
        update();
    }
}

void CAdvSearchCriteriaPage::OnMouseLeave()
{
    if (m_hoverSearch || m_hoverFolder) {
        m_hoverSearch = m_hoverFolder = false;
        update();
    }
}
