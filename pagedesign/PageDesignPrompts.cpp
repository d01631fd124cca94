/*
 * Converts between the designer's 0-based page ranges and 1-based dialog fields, and runs the
 * prompts for a page range, a template name and the update-or-add choice. The free range functions
 * hold the rules, and the popup checks its choices through them. SetRange fills the popup's public
 * fields and the copy Esc restores, the control handlers then change the fields, and OnOK reads
 * mode and boxes once more before closing. The page count has to be set before SetRange, which
 * normalises against it. Both text-editing dialogs use a rewriting flag to ignore the change
 * notices their own corrections cause.
 */
#include "pagedesign/PageDesignPrompts.h"

#include "app/Language.h"
#include "engine/PageDesignTokens.h"
#include "pagedesign/TemplateStore.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/BrxEdtEdit.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ComboItem.h"
#include "ui/controls/DropList.h"
#include "ui/controls/GroupFrames.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/SkinIcons.h"
#include "ui/controls/SkinPaint.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace {

} // namespace

// Out-of-range input is normalised, not refused. With 10 pages, start 2 and end 14 become from 3
// to 10, and start -1 with end 4 becomes from 1 to 5. A page count below 1 counts as 1.
PageRangeFields FieldsFromRange(const DesignPageRange& r, int pageCount)
{
    PageRangeFields f;
    const int count = std::max(1, pageCount);
    // A start past the last page falls back to the first page, while an end past it is held to the
    // last.
    int start = r.start >= count ? 0 : r.start;
    int end = r.end >= count ? count - 1 : r.end;
    // Both flags set and neither set mean the same here: every page of the range.
    f.subset = (r.odd && r.even) || (!r.odd && !r.even) ? 0 : r.even ? 1 : 2;
    // A range that spells out the whole document also counts as all pages: with 10 pages, start 0
    // and end 9 give the same result as -1 and -1.
    f.allPages = (start < 0 && end < 0) || (start <= 0 && (end < 0 || end == count - 1));
    f.from = start < 0 ? 1 : start + 1;
    f.to = end < 0 ? count : end + 1;
    return f;
}

// The last page is clamped but the first is not: with 10 pages, 3 to 14 gives start 2 and end 9,
// while 12 to 14 fails. On failure *range is left untouched. With all pages chosen, from and to
// are not looked at and the range stays open at both ends.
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

RangeCheck CheckRangeFields(const PageRangeFields& fields, int pageCount)
{
    DesignPageRange range;
    if (!RangeFromFields(fields, pageCount, &range))
        return RangeCheck::kNoRange;
    return RangeHasPages(range, pageCount) ? RangeCheck::kOk : RangeCheck::kNoPages;
}

CPagerangeDlg::CPagerangeDlg(CWnd* parent)
    : CDialogEx(IDD_PAGE_RANGE_POPUP, parent), m_groupFrames(new CGroupFrames(this))
{
    setWindowFlag(Qt::FramelessWindowHint);
    CBrxEdtDropList::CaptureScreenBehind(this);
}

// The filter is installed only in OnInitDialog; Qt ignores the removal when the popup was never
// opened.
CPagerangeDlg::~CPagerangeDlg() { qApp->removeEventFilter(this); }

void CPagerangeDlg::SetPageCount(int count)
{
    const bool changed = count != m_nPageCount;
    m_nPageCount = count;
    // m_pRangeMode is set once the controls exist, so it serves as the test for a built window.
    // Only the boxes change here; the from and to fields keep their values.
    if (changed && m_pRangeMode) {
        SetBox(IDC_PAGE_RANGE_FIRST, 1);
        SetBox(IDC_PAGE_RANGE_LAST, count);
    }
}

void CPagerangeDlg::SetRange(int start, int end, int odd, int even)
{
    PageRangeFields f = FieldsFromRange({start, end, odd, even}, m_nPageCount);
    if (!odd && !even)
        f.subset = m_nSubset; // no subset named: it stays
    m_bAllPages = f.allPages ? 1 : 0;
    // With all pages chosen the fields still get a full range, 1 to the count, so the boxes have
    // valid numbers when the user switches to the customised mode.
    m_nFromPage = f.allPages ? 1 : f.from;
    m_nToPage = f.allPages ? std::max(1, m_nPageCount) : f.to;
    m_nSubset = f.subset;
    // Copied after normalising, so Esc gives back the clamped values rather than the raw
    // arguments.
    m_saved = Fields();
    if (m_pRangeMode)
        UpdateControls();
}

PageRangeFields CPagerangeDlg::Fields() const
{
    PageRangeFields f;
    f.allPages = m_bAllPages != 0;
    f.from = m_nFromPage;
    f.to = m_nToPage;
    f.subset = m_nSubset;
    return f;
}

// Lets a choice be tested before it is kept: mode and pages come from the controls, but the subset
// comes from m_nSubset, so that field must be set before calling this.
PageRangeFields CPagerangeDlg::ShownFields() const
{
    PageRangeFields f = Fields();
    f.allPages = !m_pRangeMode || m_pRangeMode->GetCurSel() == 0;
    f.from = BoxValue(IDC_PAGE_RANGE_FIRST);
    f.to = BoxValue(IDC_PAGE_RANGE_LAST);
    return f;
}

bool CPagerangeDlg::GetRange(DesignPageRange* range) const
{
    const PageRangeFields f = Fields();
    // The first check also refuses a subset without pages, and because it runs first *range is
    // written only for a usable choice.
    return CheckRangeFields(f, m_nPageCount) == RangeCheck::kOk && RangeFromFields(f, m_nPageCount, range);
}

// Text that is empty or no number gives 0, which is below the first page, so the range checks
// report it as no range.
int CPagerangeDlg::BoxValue(int id) const { return GetDlgItemText(id).trimmed().toInt(); }

void CPagerangeDlg::SetBox(int id, int value)
{
    // Setting the text raises EN_CHANGE; the flag keeps OnFirstPageChanged from treating it as
    // typing. The caret then goes behind the last digit.
    m_rewriting = true;
    SetDlgItemText(id, QString::number(value));
    if (auto* box = GetDlgItemAs<CBrxEdtEdit>(id))
        box->SetSel(int(box->GetWindowText().size()), int(box->GetWindowText().size()));
    m_rewriting = false;
}

BOOL CPagerangeDlg::OnInitDialog()
{
    // Each entry carries its text id as item data, which OnRangeModeChanged reads. The order of
    // the texts matters too: position 0 of the mode list is tested as all pages, and the position
    // in the subset list is stored directly as m_nSubset.
    auto combo = [this](int id, int placeholder, std::initializer_list<UINT> texts) {
        auto* list = new CBrxEdtComboBox(this);
        PlaceOverPlaceholder(this, list, id, placeholder);
        for (UINT text : texts)
            list->SetItemData(list->AddString(LoadLangString(text)), int(text));
        return list;
    };
    m_pRangeMode = combo(IDC_DESIGN_PROMPT_RANGE_MODE_COMBO, IDC_PAGE_RANGE_MODE_PLACE,
                         {IDS_RANGE_MODE_ALL, IDS_RANGE_MODE_CUSTOMIZE});
    m_pSubset = combo(IDC_DESIGN_PROMPT_SUBSET_COMBO, IDC_PAGE_RANGE_SUBSET_PLACE,
                      {IDS_SUBSET_ALL, IDS_SUBSET_EVEN, IDS_SUBSET_ODD});
    for (int id : {IDC_PAGE_RANGE_FIRST, IDC_PAGE_RANGE_LAST})
        if (auto* box = GetDlgItemAs<CBrxEdtEdit>(id))
            box->m_crFrame = RGB(240, 240, 240);
    for (const auto& [id, icon] : {std::pair{IDC_PAGE_RANGE_FIRST_UP, "up_trangle.pdf"},
                                   {IDC_PAGE_RANGE_FIRST_DOWN, "down_trangle.pdf"},
                                   {IDC_PAGE_RANGE_LAST_UP, "up_trangle.pdf"},
                                   {IDC_PAGE_RANGE_LAST_DOWN, "down_trangle.pdf"}})
        if (auto* b = GetDlgItemAs<CBrxEdtIconButton>(id)) {
            b->SetColors(0xFFFFFF, 0xD8D8D8, 0xC0C0C0);
            // The icon is at most 12 pixels and leaves a pixel free on each side of a smaller
            // button: one 10 wide gets an icon of 8.
            b->LoadIcon(SkinPath(QString::fromLatin1(icon)), std::min(12, b->width() - 2),
                        std::min(12, b->height() - 2));
        }
    if (auto* first = GetDlgItemAs<CBrxEdtEdit>(IDC_PAGE_RANGE_FIRST))
        m_groupFrames->Add(first, GetDlgItem(IDC_PAGE_RANGE_FIRST_UP), first->GetLineEdit());
    if (auto* last = GetDlgItemAs<CBrxEdtEdit>(IDC_PAGE_RANGE_LAST))
        m_groupFrames->Add(last, GetDlgItem(IDC_PAGE_RANGE_LAST_UP), last->GetLineEdit());

    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        if (int(id) == IDC_DESIGN_PROMPT_SUBSET_COMBO)
            OnSubsetChanged();
        else if (int(id) == IDC_DESIGN_PROMPT_RANGE_MODE_COMBO)
            OnRangeModeChanged();
        return 0;
    });
    OnControlNotify(IDC_PAGE_RANGE_FIRST, EN_CHANGE, [this] { OnFirstPageChanged(); });
    OnControlNotify(IDC_PAGE_RANGE_FIRST_UP, BN_CLICKED, [this] { StepFirstPage(1); });
    OnControlNotify(IDC_PAGE_RANGE_FIRST_DOWN, BN_CLICKED, [this] { StepFirstPage(-1); });
    OnControlNotify(IDC_PAGE_RANGE_LAST_UP, BN_CLICKED, [this] { StepLastPage(1); });
    OnControlNotify(IDC_PAGE_RANGE_LAST_DOWN, BN_CLICKED, [this] { StepLastPage(-1); });

    // UpdateControls writes the boxes only when the fields form a range. m_nToPage starts at -1,
    // so without a SetRange call these values are the ones shown.
    SetBox(IDC_PAGE_RANGE_FIRST, 1);
    SetBox(IDC_PAGE_RANGE_LAST, std::max(1, m_nPageCount));
    UpdateControls();
    Place();
    // Clicks anywhere reach the popup first while it is up.
    qApp->installEventFilter(this);
    return TRUE;
}

void CPagerangeDlg::UpdateControls()
{
    if (m_nFromPage >= 1 && m_nToPage >= m_nFromPage) {
        SetBox(IDC_PAGE_RANGE_FIRST, m_nFromPage);
        SetBox(IDC_PAGE_RANGE_LAST, m_nToPage);
    }
    const UINT subsets[] = {IDS_SUBSET_ALL, IDS_SUBSET_EVEN, IDS_SUBSET_ODD};
    // m_nSubset is public, so it is clamped before it indexes the table.
    m_pSubset->SetCurSel(m_pSubset->FindString(LoadLangString(subsets[std::clamp(m_nSubset, 0, 2)])));
    // A subset the range cannot give falls back to every page of it; nobody asked for it here.
    if (CheckRangeFields(Fields(), m_nPageCount) == RangeCheck::kNoPages) {
        m_pSubset->SetCurSel(0);
        m_nSubset = 0;
    }
    SetAllPagesMode(m_bAllPages != 0);
}

// Only the page boxes and their arrows are switched off; they keep their numbers, and the subset
// list stays usable because it applies to all pages as well.
void CPagerangeDlg::SetAllPagesMode(bool all)
{
    m_pRangeMode->SetCurSel(all ? 0 : 1);
    for (int id : {IDC_PAGE_RANGE_FIRST, IDC_PAGE_RANGE_LAST, IDC_PAGE_RANGE_FIRST_UP, IDC_PAGE_RANGE_FIRST_DOWN,
                   IDC_PAGE_RANGE_LAST_UP, IDC_PAGE_RANGE_LAST_DOWN})
        if (CWnd* w = GetDlgItem(id))
            w->setEnabled(!all);
}

void CPagerangeDlg::OnSubsetChanged()
{
    const int index = m_pSubset->GetCurSel();
    if (index < 0)
        return;
    // Stored before the check because ShownFields takes the subset from this field. Only an empty
    // subset is answered here, such as even pages of 3 to 3; a missing range is left to OnOK.
    m_nSubset = index;
    if (CheckRangeFields(ShownFields(), m_nPageCount) == RangeCheck::kNoPages) {
        // Said in words rather than undone silently, so the choice does not seem ignored.
        MessageBox(this, LoadLangString(IDS_RANGE_SUBSET_EMPTY), QString(), MB_OK | MB_ICONWARNING);
        m_pSubset->SetCurSel(0);
        m_nSubset = 0;
    }
}

void CPagerangeDlg::OnRangeModeChanged()
{
    const CBrxEdtComboItem* item = m_pRangeMode->GetSelectedItem();
    // Without a selected item the mode is 0, which matches neither id, so the choice stays as it
    // was.
    const int mode = item ? m_pRangeMode->GetItemData(item) : 0;
    if (mode == int(IDS_RANGE_MODE_ALL))
        m_bAllPages = 1;
    else if (mode == int(IDS_RANGE_MODE_CUSTOMIZE))
        m_bAllPages = 0;
    else
        return;
    SetAllPagesMode(m_bAllPages != 0);
}

// Corrects the first page while it is typed: with 5 as the last page, 8 becomes 5, and an emptied
// box becomes 1. The last box has no such handler; its text is read again in OnOK.
void CPagerangeDlg::OnFirstPageChanged()
{
    if (m_rewriting || m_pRangeMode->GetCurSel() != 1)
        return;
    const int typed = BoxValue(IDC_PAGE_RANGE_FIRST);
    const int last = BoxValue(IDC_PAGE_RANGE_LAST);
    int first = std::max(typed, 1);
    // Without a last page of at least 1 there is no upper bound to keep to.
    if (last >= 1)
        first = std::min(first, last);
    // The box is rewritten only when its text differs, so the caret stays put during valid typing.
    // A text such as "03" differs from "3" and is replaced.
    if (GetDlgItemText(IDC_PAGE_RANGE_FIRST).trimmed() != QString::number(first))
        SetBox(IDC_PAGE_RANGE_FIRST, first);
    m_nFromPage = first;
}

// The lower bound is applied last, so the result is at least 1 even when the last box is empty and
// reads as 0.
void CPagerangeDlg::StepFirstPage(int delta)
{
    const int previous = BoxValue(IDC_PAGE_RANGE_FIRST);
    ShowStep(IDC_PAGE_RANGE_FIRST, &m_nFromPage, previous,
             std::max(1, std::min(previous + delta, BoxValue(IDC_PAGE_RANGE_LAST))));
}

// Held between the first page and the page count, with the count applied last: from 3 to 3, a step
// down stays at 3.
void CPagerangeDlg::StepLastPage(int delta)
{
    const int previous = BoxValue(IDC_PAGE_RANGE_LAST);
    ShowStep(IDC_PAGE_RANGE_LAST, &m_nToPage, previous,
             std::min(std::max(previous + delta, BoxValue(IDC_PAGE_RANGE_FIRST)), m_nPageCount));
}

// The box is written before the check because ShownFields reads the boxes. With even pages of 4 to
// 5, stepping the first page to 5 leaves no even page, so the box returns to 4 and *field is not
// changed.
void CPagerangeDlg::ShowStep(int boxId, int* field, int previous, int value)
{
    if (value == *field)
        return;
    SetBox(boxId, value);
    // A step that leaves no page to stamp is undone.
    if (CheckRangeFields(ShownFields(), m_nPageCount) == RangeCheck::kOk)
        *field = value;
    else
        SetBox(boxId, previous);
}

void CPagerangeDlg::Place()
{
    // Without an anchor the popup stays where it is.
    if (m_rcAnchor.IsRectEmpty())
        return;
    // The anchor is in screen coordinates, as move() expects for a top-level window. On a screen
    // whose available area ends at 1080, a popup 200 high under an anchor bottom of 900 would
    // reach 1100, so it goes above the anchor.
    QPoint at(m_rcAnchor.left, m_rcAnchor.bottom);
    const QScreen* screen = QGuiApplication::screenAt(QPoint(m_rcAnchor.left, m_rcAnchor.top));
    // An anchor corner outside every screen gives no screen; the primary one is measured instead.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // No room below the button: the popup opens above it, 2 pixels clear of its top.
    if (screen && at.y() + frameGeometry().height() > screen->availableGeometry().bottom() + 1)
        at.setY(m_rcAnchor.top - 2 - frameGeometry().height());
    move(at);
}

void CPagerangeDlg::OnPaint()
{
    QPainter g(this);
    const QColor back(240, 240, 240);
    PaintPopupFace(g, rect(), RGB(240, 240, 240));
    m_groupFrames->Paint(g, back);
    CRect inner(rect());
    inner.DeflateRect(6, 6);
    DrawPopupShadow(g, CRect(rect()), inner);
}

bool CPagerangeDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A list open from one of the popup's combos takes its own clicks.
    if (event->type() != QEvent::MouseButtonPress || !isVisible() || QApplication::activeModalWidget() != this ||
        QApplication::activePopupWidget())
        return CDialogEx::eventFilter(watched, event);
    // The filter sees the events of the whole application. Presses sent to objects that are not
    // widgets, or to the popup and its children, go on as usual.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == this || isAncestorOf(widget))
        return CDialogEx::eventFilter(watched, event);
    // A press outside: the left button confirms, the right one ends the popup with the choice as
    // it stands (not given back as Esc does).
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::LeftButton)
        OnOK();
    else if (button == Qt::RightButton)
        EndDialog(IDCANCEL);
    // The press is swallowed, so the widget under it does not react; this holds for the other
    // mouse buttons too, which leave the popup open.
    return true;
}

void CPagerangeDlg::OnOK()
{
    // Everything but the subset is read again from the controls, since a last page typed by hand
    // reaches m_nToPage only here.
    m_bAllPages = m_pRangeMode && m_pRangeMode->GetCurSel() == 0 ? 1 : 0;
    m_nFromPage = BoxValue(IDC_PAGE_RANGE_FIRST);
    m_nToPage = BoxValue(IDC_PAGE_RANGE_LAST);
    // A last page past the document passes and stays in m_nToPage as typed: with 10 pages, 3 to 14
    // closes with 14 in the field, and GetRange clamps it. Callers should take the range from
    // there.
    switch (CheckRangeFields(Fields(), m_nPageCount)) {
    case RangeCheck::kOk:
        EndDialog(IDOK);
        return;
    case RangeCheck::kNoPages:
        // The subset goes back to every page of the range, and the popup stays for another choice.
        MessageBox(this, LoadLangString(IDS_RANGE_SUBSET_EMPTY), QString(), MB_OK | MB_ICONWARNING);
        if (m_pSubset)
            m_pSubset->SetCurSel(0);
        m_nSubset = 0;
        return;
    case RangeCheck::kNoRange:
        MessageBox(this, LoadLangString(IDS_RANGE_MISSING), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
}

// Undoes every change the handlers made, including fields a refused OnOK had already stored. If
// SetRange was never called, m_saved holds its defaults: all pages, 1 to 1.
void CPagerangeDlg::OnCancel()
{
    m_bAllPages = m_saved.allPages ? 1 : 0;
    m_nFromPage = m_saved.from;
    m_nToPage = m_saved.to;
    m_nSubset = m_saved.subset;
    EndDialog(IDCANCEL);
}

CSaveArtSettingDlg::CSaveArtSettingDlg(CWnd* parent) : CDialogEx(IDD_SAVE_TEMPLATE, parent) {}

QString CleanTemplateName(const QString& typed, const QString& previous, UINT* problem)
{
    *problem = 0;
    // Length is tested on the raw text, before any character is dropped, and a text that is too
    // long is refused whole in favour of the previous one.
    if (typed.size() > pagedesign::kMaxTemplateName) {
        *problem = IDS_TOO_LONG_NAME;
        return previous;
    }
    QString name;
    for (QChar c : typed) {
        // Control characters are dropped along with the listed ones: "a:b" becomes "ab" and sets
        // the problem id.
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            *problem = IDS_NAME_CANT_CONTAIN_ANY_FOLLOWING;
        else
            name += c;
    }
    return name;
}

BOOL CSaveArtSettingDlg::OnInitDialog()
{
    SetDlgItemText(IDC_SAVE_TEMPLATE_NAME, m_strName);
    OnControlNotify(IDC_SAVE_TEMPLATE_NAME, EN_CHANGE, [this] { OnNameChanged(); });
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->setEnabled(!m_strName.isEmpty());
    return TRUE;
}

void CSaveArtSettingDlg::OnNameChanged()
{
    // Putting the corrected text back raises EN_CHANGE again while this handler is still running;
    // that nested call must do nothing.
    if (m_rewriting)
        return;
    UINT problem = 0;
    const QString typed = GetDlgItemText(IDC_SAVE_TEMPLATE_NAME);
    const QString kept = CleanTemplateName(typed, m_strName, &problem);
    // m_strName is always the last accepted text, and so the fallback for the next change that is
    // too long.
    m_strName = kept;
    if (kept != typed) {
        m_rewriting = true;
        SetDlgItemText(IDC_SAVE_TEMPLATE_NAME, kept);
        if (auto* edit = GetDlgItemAs<CEdit>(IDC_SAVE_TEMPLATE_NAME))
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
    CWnd* box = GetDlgItem(IDC_SAVE_TEMPLATE_NAME);
    if (!box)
        return;
    // The tip hangs from the lower left corner of the box and goes after two seconds.
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), LoadLangString("VorelPDF", text), box, QRect(),
                       2000);
}

void CSaveArtSettingDlg::OnOK()
{
    QString cleaned;
    const QString typed = GetDlgItemText(IDC_SAVE_TEMPLATE_NAME);
    // An empty name has its own word; OK is disabled then, but Enter still reaches here.
    const int problem =
        typed.trimmed().isEmpty() ? IDS_PLEASE_ENTER_NAME_TEMPLATE : pagedesign::CheckTemplateName(typed, &cleaned);
    // Any message id keeps the prompt open; the cleaned name is taken over only when the check
    // returns 0.
    if (problem) {
        MessageBox(this, LoadLangString("VorelPDF", problem), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    m_strName = cleaned;
    EndDialog(IDOK);
}

CWatermarkExistDlg::CWatermarkExistDlg(CWnd* parent) : CDialogEx(IDD_DESIGN_EXISTS, parent) {}

BOOL CWatermarkExistDlg::OnInitDialog()
{
    const QString kind = LoadLangString("VorelPDF", m_nKindText);
    // The kind's '&' is the word ("Header&Footer"), not a mnemonic.
    setWindowTitle(kind);
    // Any kind other than header and footer or background gets the watermark text.
    const UINT prompt = m_nKindText == IDS_DESIGN_NAME_HEADER_FOOTER ? IDS_FILE_ALREADY_CONTAINS_HEADER_FOOTER
                        : m_nKindText == IDS_DESIGN_NAME_BACKGROUND  ? IDS_FILE_ALREADY_CONTAINS_BACKGROUND_WOULD
                                                                     : IDS_FILE_ALREADY_CONTAINS_WATERMARK_WOULD;
    SetDlgItemText(IDC_DESIGN_PROMPT_TEXT, LoadLangString("VorelPDF", prompt));
    QString note = LoadLangString("VorelPDF", IDS_DESIGN_OVERLAP_NOTE);
    // The kind's name is put in by plain text replacement, so every "%s" in the note receives it
    // and no other format mark is interpreted.
    note.replace(QStringLiteral("%s"), kind);
    SetDlgItemText(IDC_DESIGN_PROMPT_NOTE_TEXT, note);
    return TRUE;
}

#include "moc_PageDesignPrompts.cpp"
