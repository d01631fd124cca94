/*
 * Runs the dialogs that collect page choices for inserting blank pages, extracting, inserting from
 * another PDF and replacing. OnInitDialog fills the controls, largely from members the caller has
 * set, and OnOK reads them back into members before calling the base OnOK. Where input is refused,
 * OnOK returns ahead of that call, so the dialog stays open. The boxes show 1-based page numbers
 * while the page members are 0-based. CreateControl supplies CSpinArrows for the spin items, and
 * their steps come back through handlers set in OnInitDialog.
 */
#include "pages/PageDialogs.h"

#include "app/Language.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"
#include "pages/SourcePdf.h"
#include "platform/Controls.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <utility>

#include <QFileInfo>
#include <QToolButton>

namespace {

// QString::arg fills only markers of the %1 kind, so the %d in the resource text is replaced
// directly.
QString OfCount(int count) { return LoadLangString(IDS_PAGES_OF).replace(QLatin1String("%d"), QString::number(count)); }

void FillSubsets(CComboBox* combo)
{
    if (!combo)
        return;
    // Index = subset code: all, odd, even.
    combo->AddString(LoadLangString(IDS_SUBSET_ALL));
    combo->AddString(LoadLangString(IDS_SUBSET_ODD));
    combo->AddString(LoadLangString(IDS_SUBSET_EVEN));
    combo->SetCurSel(0);
}

} // namespace

CSpinArrows::CSpinArrows(CWnd* parent) : CWnd(parent)
{
    auto make = [this](Qt::ArrowType arrow, int step) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        // The handler is looked up at click time, so SetStepHandler may be called after
        // construction; clicks before that do nothing.
        QObject::connect(b, &QToolButton::clicked, this, [this, step] {
            if (m_step)
                m_step(step);
        });
        return b;
    };
    m_up = make(Qt::UpArrow, 1);
    m_down = make(Qt::DownArrow, -1);
}

void CSpinArrows::OnSize(UINT, int cx, int cy)
{
    m_up->setGeometry(0, 0, cx, cy / 2);
    // The lower arrow takes the odd pixel: a height of 21 gives 10 above and 11 below.
    m_down->setGeometry(0, cy / 2, cx, cy - cy / 2);
}

// Pages are 0-based, so an even index is an odd page number: from {0, 1, 2, 5} subset 1 keeps 0
// and 2, which are pages 1 and 3, and subset 2 keeps 1 and 5. Order and duplicates are preserved,
// and a code outside 0..2 keeps nothing.
std::vector<int> SubsetPages(const std::vector<int>& pages, int subset)
{
    std::vector<int> kept;
    for (int p : pages)
        if (subset == 0 || (subset == 1 && p % 2 == 0) || (subset == 2 && p % 2 == 1))
            kept.push_back(p);
    return kept;
}

// ---- Insert Blank ----

CInsertBlankPagesDlg::CInsertBlankPagesDlg(CWnd* parent) : CDialogEx(IDD_INSERT_BLANK, parent) {}

CWnd* CInsertBlankPagesDlg::CreateControl(const DialogControlTemplate& item)
{
    // The item is created as a CSpinArrows so that OnInitDialog can find it by that type and
    // attach the step handler.
    if (item.id == IDC_INSERT_BLANK_COUNT_SPIN)
        return new CSpinArrows(this);
    return CDialogEx::CreateControl(item);
}

BOOL CInsertBlankPagesDlg::OnInitDialog()
{
    SetDlgItemText(IDC_INSERT_BLANK_COUNT, QStringLiteral("1"));
    if (auto* spin = GetDlgItemAs<CSpinArrows>(IDC_INSERT_BLANK_COUNT_SPIN))
        spin->SetStepHandler([this](int step) {
            // toInt gives 0 for text that is no number, so an up step from an empty box yields 1;
            // a down step from 1 is held at 1.
            const int value =
                std::clamp(GetDlgItemText(IDC_INSERT_BLANK_COUNT).trimmed().toInt() + step, 1, kMaxBlankPages);
            SetDlgItemText(IDC_INSERT_BLANK_COUNT, QString::number(value));
            m_nBlankCount = value;
        });
    return TRUE;
}

void CInsertBlankPagesDlg::OnOK()
{
    // Typed text bypasses the spin handler's clamp, so the box is parsed again; ok is false for
    // text that is no whole number.
    bool ok = false;
    const int value = GetDlgItemText(IDC_INSERT_BLANK_COUNT).trimmed().toInt(&ok);
    // A count outside 1..1000 is refused here: the pages are made in memory at once.
    if (!ok || value < 1 || value > kMaxBlankPages) {
        MessageBox(this, LoadLangString(IDS_BLANK_COUNT_RANGE), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_nBlankCount = value;
    CDialogEx::OnOK();
}

// ---- Extract Pages ----

CExtractPageRangeDlg::CExtractPageRangeDlg(CWnd* parent) : CDialogEx(IDD_EXTRACT_PAGES, parent) {}

BOOL CExtractPageRangeDlg::OnInitDialog()
{
    // The preset ends with a comma because the range reader counts only items closed by one: page
    // index 4 gives "5,".
    SetDlgItemText(IDC_EXTRACT_RANGE,
                   m_strInitRange.isEmpty() ? QString::number(m_nCurPage + 1) + QLatin1Char(',') : m_strInitRange);
    FillSubsets(GetDlgItemAs<CComboBox>(IDC_EXTRACT_SUBSET));
    SetDlgItemText(IDC_EXTRACT_PAGES_OF_TEXT, OfCount(m_nPageCount));
    return TRUE;
}

void CExtractPageRangeDlg::OnOK()
{
    m_strRange = GetDlgItemText(IDC_EXTRACT_RANGE);
    if (m_strRange.trimmed().isEmpty()) {
        MessageBox(this, LoadLangString(IDS_RANGE_MISSING), QString(), MB_OKCANCEL);
        return;
    }
    auto* combo = GetDlgItemAs<CComboBox>(IDC_EXTRACT_SUBSET);
    // GetCurSel is negative when nothing is selected; that counts as all pages.
    m_nSubset = combo ? std::max(combo->GetCurSel(), 0) : 0;
    CDialogEx::OnOK();
}

// ---- Insert Pages ----

namespace {
}

CInsertFilesDlg::CInsertFilesDlg(CWnd* parent) : CDialogEx(IDD_INSERT_PAGES, parent) {}

// Keeps m_nPlaceAt, the three choice buttons and the page box in step, both at start-up and from
// the buttons' click handlers. The page box is enabled only for choice 2.
void CInsertFilesDlg::SetPlaceAt(int place)
{
    m_nPlaceAt = place;
    CheckDlgButton(IDC_INSERT_PAGES_FIRST, place == 0);
    CheckDlgButton(IDC_INSERT_PAGES_LAST, place == 1);
    CheckDlgButton(IDC_INSERT_PAGES_PAGE, place == 2);
    if (CWnd* box = GetDlgItem(IDC_INSERT_PAGES_PAGE_BOX))
        box->setEnabled(place == 2);
}

// Clears m_strRange for either choice; OnOK fills it again only when the range choice is on, so it
// stays empty with all pages.
void CInsertFilesDlg::SetAllPages(bool all)
{
    m_bAllPages = all ? 1 : 0;
    m_strRange.clear();
    CheckDlgButton(IDC_INSERT_PAGES_ALL, all);
    CheckDlgButton(IDC_INSERT_PAGES_RANGE_CHOICE, !all);
    if (CWnd* box = GetDlgItem(IDC_INSERT_PAGES_RANGE))
        box->setEnabled(!all);
}

BOOL CInsertFilesDlg::OnInitDialog()
{
    SetDlgItemText(IDC_INSERT_PAGES_PAGE_BOX, QStringLiteral("1"));
    SetDlgItemText(IDC_INSERT_PAGES_PAGE_OF, QStringLiteral("/ %1").arg(m_nTargetPageCount));
    // A negative m_nInsertAt means no page was preselected and starts on the first-page choice;
    // index 4 starts on the page choice and shows 5.
    if (m_nInsertAt < 0) {
        SetPlaceAt(0);
    } else {
        SetPlaceAt(2);
        SetDlgItemText(IDC_INSERT_PAGES_PAGE_BOX, QString::number(m_nInsertAt + 1));
    }
    if (auto* where = GetDlgItemAs<CComboBox>(IDC_INSERT_PAGES_LOCATION)) {
        where->AddString(LoadLangString(IDS_PLACE_BEFORE));
        where->AddString(LoadLangString(IDS_PLACE_AFTER));
        where->SetCurSel(0);
    }
    const QString name = QFileInfo(m_strSourcePath).fileName();
    if (!name.isEmpty())
        SetDlgItemText(IDC_INSERT_PAGES_FILE_NAME, name);
    FillSubsets(GetDlgItemAs<CComboBox>(IDC_INSERT_PAGES_SUBSET));
    SetDlgItemText(IDC_INSERT_PAGES_RANGE, QStringLiteral("1"));
    SetAllPages(true);
    SetDlgItemText(IDC_INSERT_PAGES_OF, OfCount(m_nSourcePageCount));
    OnControlNotify(IDC_INSERT_PAGES_FIRST, BN_CLICKED, [this] { SetPlaceAt(0); });
    OnControlNotify(IDC_INSERT_PAGES_LAST, BN_CLICKED, [this] { SetPlaceAt(1); });
    OnControlNotify(IDC_INSERT_PAGES_PAGE, BN_CLICKED, [this] { SetPlaceAt(2); });
    OnControlNotify(IDC_INSERT_PAGES_ALL, BN_CLICKED, [this] { SetAllPages(true); });
    OnControlNotify(IDC_INSERT_PAGES_RANGE_CHOICE, BN_CLICKED, [this] { SetAllPages(false); });
    return TRUE;
}

void CInsertFilesDlg::OnOK()
{
    // For the page choice in a target of 10 pages, page 4 gives index 3 with before and 4 with
    // after. Text that is no number reads as 0 and gives -1, which the clamp raises to 0; a typed
    // 50 is brought down to 10, the end of the document.
    int at = 0;
    if (m_nPlaceAt == 1)
        at = m_nTargetPageCount;
    else if (m_nPlaceAt == 2)
        at = GetDlgItemText(IDC_INSERT_PAGES_PAGE_BOX).trimmed().toInt() - 1;
    auto* where = GetDlgItemAs<CComboBox>(IDC_INSERT_PAGES_LOCATION);
    if (where && where->GetCurSel() == 1)
        ++at;
    m_nInsertAt = std::clamp(at, 0, m_nTargetPageCount);
    if (!m_bAllPages)
        m_strRange = GetDlgItemText(IDC_INSERT_PAGES_RANGE);
    auto* subset = GetDlgItemAs<CComboBox>(IDC_INSERT_PAGES_SUBSET);
    m_nSubset = subset ? std::max(subset->GetCurSel(), 0) : 0;
    CDialogEx::OnOK();
}

// ---- Replace Pages ----

namespace {
// The spin arrows beside the four page boxes, in the boxes' order.
constexpr int kRepSpins[4] = {IDC_REPLACE_PAGES_FROM_CONTROL, IDC_REPLACE_PAGES_TO_CONTROL,
                              IDC_REPLACE_PAGES_SOURCE_TO_CONTROL, IDC_REPLACE_PAGES_SOURCE_TO_CONTROL_SECOND};
} // namespace

CReplacePagesDlg::CReplacePagesDlg(IDocPrompts* prompts, const QString& ownPath, CWnd* parent)
    : CDialogEx(IDD_REPLACE_PAGES, parent), m_prompts(prompts), m_ownPath(ownPath)
{
}

CReplacePagesDlg::~CReplacePagesDlg() = default;

EngineDocumentRef CReplacePagesDlg::TakeSource() { return std::move(m_source); }

CWnd* CReplacePagesDlg::CreateControl(const DialogControlTemplate& item)
{
    for (int id : kRepSpins)
        if (item.id == id)
            return new CSpinArrows(this);
    return CDialogEx::CreateControl(item);
}

BOOL CReplacePagesDlg::OnInitDialog()
{
    SetDlgItemText(IDC_REPLACE_PAGES_FROM, QString::number(m_nFromPage + 1));
    SetDlgItemText(IDC_REPLACE_PAGES_TO, QString::number(m_nToPage + 1));
    SetDlgItemText(IDC_REPLACE_PAGES_SOURCE_FROM, QString::number(m_nSourceFromPage + 1));
    SetDlgItemText(IDC_REPLACE_PAGES_SOURCE_TO, QString::number(m_nSourceToPage + 1));
    SetDlgItemText(IDC_REPLACE_PAGES_COUNT, QString::number(m_nTargetPageCount));
    SetDlgItemText(IDC_REPLACE_PAGES_NAME, m_strTargetName);
    // The source boxes stay disabled until OnBrowse has opened a file, since there is no page
    // count to bound them before that.
    for (int id : {IDC_REPLACE_PAGES_SOURCE_FROM, IDC_REPLACE_PAGES_SOURCE_TO})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(false);
    const int boxes[4] = {IDC_REPLACE_PAGES_FROM, IDC_REPLACE_PAGES_TO, IDC_REPLACE_PAGES_SOURCE_FROM,
                          IDC_REPLACE_PAGES_SOURCE_TO};
    for (int i = 0; i < 4; ++i)
        if (auto* spin = GetDlgItemAs<CSpinArrows>(kRepSpins[i])) {
            // i ^ 1 flips the lowest bit and so finds the partner box: 0 and 1 are the target
            // pair, 2 and 3 the source pair. The handler reads the page count at each step,
            // because OnBrowse changes m_nSourcePageCount later.
            const int box = boxes[i], other = boxes[i ^ 1];
            const bool first = (i % 2) == 0, target = i < 2;
            spin->SetStepHandler([this, box, other, first, target](int step) {
                Step(box, other, first, target ? m_nTargetPageCount : m_nSourcePageCount, step);
            });
        }
    OnControlNotify(IDC_REPLACE_PAGES_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
    return TRUE;
}

void CReplacePagesDlg::Step(int box, int other, bool first, int count, int step)
{
    // m_nSourcePageCount starts at 0, so the source arrows do nothing until a file is opened.
    // std::clamp also needs an upper bound that is not below 1.
    if (count < 1)
        return;
    const int value = std::clamp(GetDlgItemText(box).trimmed().toInt() + step, 1, count);
    SetDlgItemText(box, QString::number(value));
    // The partner moves only when the pair would cross: stepping the first box from 3 to 4 with a
    // last of 3 sets the last to 4, and stepping the last from 5 to 4 with a first of 5 pulls the
    // first down to 4.
    const int paired = GetDlgItemText(other).trimmed().toInt();
    if (first ? paired < value : paired > value)
        SetDlgItemText(other, QString::number(value));
}

void CReplacePagesDlg::OnBrowse()
{
    const QString path = AskOpenFileName(this, QString(), LoadLangString(IDS_PDF_FILE_FILTER));
    if (path.isEmpty())
        return;
    m_strSourcePath = path;
    EngineDocumentRef source = OpenSourcePdf(this, m_prompts, path, m_ownPath);
    if (!source) {
        SetDlgItemText(IDC_REPLACE_PAGES_SRC_NAME, QString());
        return;
    }
    // Read before the move below, after which source must not be used.
    m_nSourcePageCount = source->GetPageCount();
    m_source = std::move(source);
    SetDlgItemText(IDC_REPLACE_PAGES_SRC_NAME, QFileInfo(path).fileName());
    SetDlgItemText(IDC_REPLACE_PAGES_SOURCE_COUNT, QString::number(m_nSourcePageCount));
    for (int id : {IDC_REPLACE_PAGES_SOURCE_FROM, IDC_REPLACE_PAGES_SOURCE_TO})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(true);
}

void CReplacePagesDlg::OnOK()
{
    if (!m_source) {
        MessageBox(this, LoadLangString(IDS_REPLACE_NO_SOURCE), QString(), MB_OK);
        return;
    }
    // Typed pages are checked here: 1 <= from <= to <= count for both pairs, else the dialog stays.
    auto read = [this](int id) { return GetDlgItemText(id).trimmed().toInt(); };
    const int from = read(IDC_REPLACE_PAGES_FROM), to = read(IDC_REPLACE_PAGES_TO),
              srcFrom = read(IDC_REPLACE_PAGES_SOURCE_FROM), srcTo = read(IDC_REPLACE_PAGES_SOURCE_TO);
    // Text that is no number reads as 0 and is refused here: as a first page it is below 1, as a
    // last page it is below the first.
    auto bad = [](int a, int b, int count) { return a < 1 || b < a || b > count; };
    if (bad(from, to, m_nTargetPageCount) || bad(srcFrom, srcTo, m_nSourcePageCount)) {
        // The message names the page count of the pair that failed, the target's when both did.
        const int count = bad(from, to, m_nTargetPageCount) ? m_nTargetPageCount : m_nSourcePageCount;
        MessageBox(this, LoadLangString(IDS_REPLACE_BAD_PAGES).arg(count), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_nFromPage = from - 1;
    m_nToPage = to - 1;
    m_nSourceFromPage = srcFrom - 1;
    m_nSourceToPage = srcTo - 1;
    CDialogEx::OnOK();
}

#include "moc_PageDialogs.cpp"
