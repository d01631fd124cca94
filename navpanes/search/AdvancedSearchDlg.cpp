/*
 * Runs a search form as two child pages that fill the same dialog area, one shown at a time. When
 * a search is started, the criteria page copies its controls into its public fields and calls its
 * owner, which swaps the pages and hands those fields to the result page. The fields must
 * therefore be filled before the owner's StartSearch runs. The criteria page also paints the
 * frames of its text boxes and the separator line itself, using hover flags kept up to date by
 * mouse moves.
 */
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

const QColor kBackground(245, 247, 250), kRule(213, 213, 213), kFrameHover(192, 143, 255), kFrame(204, 204, 204);
// kCheckBack is kBackground again as a COLORREF, so that the check boxes blend into the painted
// page; change both together.
constexpr COLORREF kCheckBack = RGB(245, 247, 250), kCheckHover = RGB(225, 228, 231);

// Grows r on all four sides: a 100 by 20 box grown by 4, 4 becomes 108 by 28 around the same
// centre.
QRect Grown(const QRect& r, int dx, int dy) { return r.adjusted(-dx, -dy, dx, dy); }

} // namespace

CAdvancedSearchDlg::CAdvancedSearchDlg(CWnd* parent) : CDialogEx(IDD_ADVSEARCH, parent) {}

// The base class destroys the child pages after this body has run, so m_result can still be called
// here. It is null if OnInitDialog never ran.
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
    // A size message that came before the pages existed had nothing to lay out, so the present
    // size is applied by hand.
    OnSize(0, width(), height());
    return TRUE;
}

void CAdvancedSearchDlg::OnSize(UINT, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // The hidden page is resized too, so that switching pages needs no layout. Both pointers are
    // null until OnInitDialog has set them.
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
    // The criteria come from the fields as OnStartSearch last stored them, not from the controls;
    // only the caption for the open documents is read from its control, by GetLocationText.
    m_result->BeginSearch(m_criteria->m_nScope, m_criteria->m_strSearchText, m_criteria->GetLocationText(),
                          m_criteria->m_bMatchCase, m_criteria->m_bWholeWord, m_criteria->m_bIncludeComments, false,
                          false);
}

CAdvSearchCriteriaPage::CAdvSearchCriteriaPage(CAdvancedSearchDlg* owner)
    : CDialogEx(IDD_ADVSEARCH_CRITERIA, owner), m_owner(owner),
      m_boldFont(SkinFont(QStringLiteral("Segoe UI"), 22, 700)),
      m_normalFont(SkinFont(QStringLiteral("Segoe UI"), 26, 400))
{
    // Without tracking, Qt reports moves only while a button is held, and the hover frames would
    // not follow the pointer.
    setMouseTracking(true);
}

BOOL CAdvSearchCriteriaPage::OnInitDialog()
{
    const int scopes[] = {IDC_ADVSEARCH_SCOPE_CURRENT, IDC_ADVSEARCH_OPEN_DOCUMENTS, IDC_ADVSEARCH_IN_FOLDER};
    for (int id : scopes)
        if (auto* radio = GetDlgItemAs<CBrxEdtCheckBox>(id)) {
            radio->m_crBack = kCheckBack;
            for (int other : scopes)
                if (auto* o = GetDlgItemAs<CBrxEdtCheckBox>(other); o && other != id)
                    radio->AddToGroup(o);
            // Only a click that leaves the button checked changes the scope. The values 0, 1 and 2
            // are the ones GetLocationText switches on and StartSearch passes on.
            OnControlNotify(id, BN_CLICKED, [this, id] {
                if (IsChecked(id))
                    SetScope(id == IDC_ADVSEARCH_SCOPE_CURRENT ? 0 : id == IDC_ADVSEARCH_OPEN_DOCUMENTS ? 1 : 2);
            });
        }
    if (auto* current = GetDlgItemAs<CBrxEdtCheckBox>(IDC_ADVSEARCH_SCOPE_CURRENT))
        current->SetCheck(1);
    // Matches the button checked above; the folder box and its browse button start disabled
    // because this scope has no use for them.
    m_nScope = 0;
    for (int id : {IDC_ADVSEARCH_FOLDER, IDC_ADVSEARCH_BROWSE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    for (int id : {IDC_ADVSEARCH_FOLDER, IDC_ADVSEARCH_TEXT})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_normalFont);
    for (int id : {IDC_ADVSEARCH_LOCATION_TITLE, IDC_ADVSEARCH_SEARCH_TITLE})
        if (CWnd* w = GetDlgItem(id))
            w->setFont(m_boldFont);
    for (int id : {IDC_ADVSEARCH_MATCH_CASE, IDC_ADVSEARCH_WHOLE_WORD, IDC_ADVSEARCH_COMMENTS, IDC_ADVSEARCH_BOOKMARKS,
                   IDC_ADVSEARCH_ATTACHMENTS})
        if (auto* box = GetDlgItemAs<CBrxEdtCheckBox>(id)) {
            box->m_crBack = kCheckBack;
            box->SetCheck(0);
        }
    // Bookmarks and attachments are not searched: their boxes show disabled.
    for (int id : {IDC_ADVSEARCH_BOOKMARKS, IDC_ADVSEARCH_ATTACHMENTS})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(FALSE);
    OnControlNotify(IDC_ADVSEARCH_MATCH_CASE, BN_CLICKED,
                    [this] { m_bMatchCase = IsChecked(IDC_ADVSEARCH_MATCH_CASE); });
    OnControlNotify(IDC_ADVSEARCH_WHOLE_WORD, BN_CLICKED,
                    [this] { m_bWholeWord = IsChecked(IDC_ADVSEARCH_WHOLE_WORD); });
    OnControlNotify(IDC_ADVSEARCH_COMMENTS, BN_CLICKED,
                    [this] { m_bIncludeComments = IsChecked(IDC_ADVSEARCH_COMMENTS); });
    OnControlNotify(IDC_ADVSEARCH_TEXT, EN_CHANGE, [this] { UpdateSearchButton(); });
    OnControlNotify(IDC_ADVSEARCH_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
    OnControlNotify(IDC_ADVSEARCH_START, BN_CLICKED, [this] { OnStartSearch(); });
    for (int id : {IDC_ADVSEARCH_START, IDCANCEL})
        if (auto* button = GetDlgItemAs<CBrxEdtHoverButton>(id)) {
            button->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
            button->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
            button->setFont(m_boldFont);
        }
    // The text box starts without a text, so the button stays off until EN_CHANGE brings
    // UpdateSearchButton one that is not empty.
    if (CWnd* start = GetDlgItem(IDC_ADVSEARCH_START))
        start->EnableWindow(FALSE);
    SetDefID(IDC_ADVSEARCH_START);
    if (auto* browse = GetDlgItemAs<CBrxEdtIconButton>(IDC_ADVSEARCH_BROWSE)) {
        browse->LoadIcon(SkinPath(QStringLiteral("Navagation/browes.pdf")), 24, 24);
        browse->m_nIconWidth = browse->m_nIconHeight = 24;
    }
    // The control only marks a place: it is hidden, and OnPaint draws the rule at its geometry.
    if (CWnd* separator = GetDlgItem(IDC_ADVSEARCH_SEPARATOR))
        separator->hide();
    return TRUE;
}

// A missing control counts as not checked, as does any check state other than 1.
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
        for (int id : {IDC_ADVSEARCH_FOLDER, IDC_ADVSEARCH_BROWSE})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(TRUE);
    update();
}

// The text is not trimmed here, so a single blank is enough to enable the button.
void CAdvSearchCriteriaPage::UpdateSearchButton()
{
    if (CWnd* start = GetDlgItem(IDC_ADVSEARCH_START))
        start->EnableWindow(!GetDlgItemText(IDC_ADVSEARCH_TEXT).isEmpty());
}

void CAdvSearchCriteriaPage::OnBrowse()
{
    QString folder;
    if (m_browser) {
        folder = m_browser();
    } else if (!BrowseForFolder(LoadLangString(AFX_IDS_APP_TITLE), &folder, this)) {
        folder.clear();
    }
    // Drops one closing separator, so "/docs/" becomes "/docs". The size test keeps a lone "/",
    // which would otherwise become empty.
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator())))
        folder.chop(1);
    m_strFolder = QDir::toNativeSeparators(folder);
    SetDlgItemText(IDC_ADVSEARCH_FOLDER, m_strFolder);
}

// Depends on m_nScope and, for a folder, on m_strFolder, so OnStartSearch must have stored the
// box's text first. For the current document it is empty when no document is active.
QString CAdvSearchCriteriaPage::GetLocationText() const
{
    switch (m_nScope) {
    case 1:
        return GetDlgItemText(IDC_ADVSEARCH_OPEN_DOCUMENTS);
    case 2:
        return m_strFolder;
    default: {
        IAppServices* app = GetAppServices();
        IDocServices* doc = app ? app->GetActiveDocument() : nullptr;
        return doc ? doc->GetPathName() : QString();
    }
    }
}

// Reads every control again, so the search uses what the page shows now whichever way it was
// started. A folder typed into the box replaces the one OnBrowse stored.
void CAdvSearchCriteriaPage::OnStartSearch()
{
    m_strSearchText = GetDlgItemText(IDC_ADVSEARCH_TEXT);
    m_strFolder = GetDlgItemText(IDC_ADVSEARCH_FOLDER);
    m_bMatchCase = IsChecked(IDC_ADVSEARCH_MATCH_CASE);
    m_bWholeWord = IsChecked(IDC_ADVSEARCH_WHOLE_WORD);
    m_bIncludeComments = IsChecked(IDC_ADVSEARCH_COMMENTS);
    // OnOK comes here as well, without passing through the start button, so its disabled state
    // alone does not keep an empty text out.
    if (m_strSearchText.isEmpty() || !m_owner)
        return;
    m_owner->StartSearch();
}

void CAdvSearchCriteriaPage::OnPaint()
{
    QPainter g(this);
    g.fillRect(rect(), kBackground);
    // A disabled box gets no frame, so the folder box has none until its scope is first chosen.
    auto frame = [&](int id, bool hover) {
        CWnd* w = GetDlgItem(id);
        if (!w || !w->isEnabled())
            return;
        g.setPen(hover ? kFrameHover : kFrame);
        g.setBrush(Qt::NoBrush);
        // The frame lies 4 pixels outside the control. drawRect with a one-pixel pen covers one
        // pixel more than the rectangle's width and height, hence the -1: a box 100 wide grows to
        // 108, is passed as 107 and paints 108.
        g.drawRect(Grown(w->geometry(), 4, 4).adjusted(0, 0, -1, -1));
    };
    frame(IDC_ADVSEARCH_TEXT, m_hoverSearch);
    frame(IDC_ADVSEARCH_FOLDER, m_hoverFolder);
    if (CWnd* separator = GetDlgItem(IDC_ADVSEARCH_SEPARATOR)) {
        const QRect r = separator->geometry();
        g.setPen(kRule);
        g.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
}

void CAdvSearchCriteriaPage::OnMouseMove(UINT, CPoint pt)
{
    // The zone reaches a little beyond the painted frame. A missing or disabled control gives an
    // empty rectangle, which contains no point, so it can't be hovered.
    auto zone = [this](int id, int dx, int dy) {
        CWnd* w = GetDlgItem(id);
        return w && w->isEnabled() ? Grown(w->geometry(), dx, dy) : QRect();
    };
    const bool search = zone(IDC_ADVSEARCH_TEXT, 8, 6).contains(pt.x, pt.y);
    const bool folder = zone(IDC_ADVSEARCH_FOLDER, 8, 5).contains(pt.x, pt.y);
    // Moves arrive in quick succession; repainting only when a flag changes avoids redrawing the
    // page for each of them.
    if (search != m_hoverSearch || folder != m_hoverFolder) {
        m_hoverSearch = search;
        m_hoverFolder = folder;
        update();
    }
}

// No further move comes once the pointer has left, so a lit frame would stay lit without this.
void CAdvSearchCriteriaPage::OnMouseLeave()
{
    if (m_hoverSearch || m_hoverFolder) {
        m_hoverSearch = m_hoverFolder = false;
        update();
    }
}

#include "moc_AdvancedSearchDlg.cpp"
