/*
 * Runs a floating pane that translates the text selected in a PDF view, along with the command
 * that switches translate mode and the tip shown before it. New source lines start a short timer;
 * when it fires, a worker thread translates the joined text and posts the answer back to the
 * window thread. A generation number drops answers that a newer selection has overtaken. Cancelled
 * workers are joined once they have finished, or at the latest in the destructor. The pane's
 * position is kept as a point on the page, from which it can be placed again.
 */
#include "online/TranslatePane.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "app/RegProfile.h"
#include "app/VorelPDFApp.h"
#include "app/interfaces/BrxEdtPage.h"
#include "docview/Clipboard.h"
#include "docview/PdfView.h"
#include "docview/VorelPDFView.h"
#include "engine/EngineCallbacks.h"
#include "online/HttpTransport.h"
#include "online/Translation.h"
#include "online/TranslationTables.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/DrawButton.h"
#include "ui/PdfIcon.h"
#include "ui/controls/MyComboBox.h"
#include "ui/controls/SkinControl.h"
#include "ui/controls/SkinIcons.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

constexpr UINT_PTR kTranslateTimer = 1;
constexpr COLORREF kLineColour = RGB(182, 182, 182);
const char* const kPromptSection = "Common\\TransMode";

struct PaneButtonRow {
    int command;
    UINT tooltipId;
    const char* icon;
};
// The order is the display order: Create puts the first two rows in the left group and the last
// two in the right one.
const PaneButtonRow TranslatePaneButtonTable[4] = {
    {ID_TRANSLATE_INSERT, IDS_TRANS_INSERT, "Translate/Trans_insert.pdf"},
    {ID_TRANSLATE_COPY, IDS_TRANS_COPY, "Translate/Trans_copy.pdf"},
    {ID_TRANSLATE_NAIL, IDS_TRANS_NAIL, "Translate/Trans_nail.pdf"},
    {ID_TRANSLATE_CLOSE, IDS_TRANS_CLOSE, "Translate/Trans_close.pdf"},
};

// The item data carries the service type, so a row's position in the combo need not equal its
// type.
void FillTranslationServiceCombo(CMyComboBox* combo)
{
    for (const TranslationServiceRow& row : TranslationServiceTable)
        combo->SetItemData(combo->AddString(GetTranslationServiceName(row.type)), row.type);
}

int FillTranslationLanguageCombo(CMyComboBox* combo)
{
    int added = 0;
    for (const TranslationLanguageRow& row : TranslationLanguageTable) {
        combo->SetItemData(combo->AddString(GetTranslationLanguageName(row.key)), row.key);
        ++added;
    }
    return added;
}

// Built from origin and size, because QRect::right() is one less than left plus width: a CRect
// from 10 to 20 becomes x 10 and width 10, with right() at 19.
QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

} // namespace

// Shared by the window thread and one worker: the window thread sets cancelled, and the worker
// sets done as its last step. TranslateText receives it as its cancel callback; progress reports
// are ignored.
struct CTranslatePane::Job : CTransferCallback {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    int IsCancelled() override { return cancelled.load() ? 1 : 0; }
    void SetRange(float, float) override {}
    void SetPos(float) override {}
};

CTranslatePane::CTranslatePane(CWnd* parent) : CWnd(parent), m_view(dynamic_cast<CBrxEdt_PDFView*>(parent))
{
    m_font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    m_font.setWeight(QFont::Normal);
    setFont(m_font);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

// The workers capture this, so each is cancelled and joined before the members go. The destructor
// can therefore wait for a request that is slow to notice the cancel. An answer already queued is
// dropped by Qt together with its receiver.
CTranslatePane::~CTranslatePane() { ReapJobs(true); }

BOOL CTranslatePane::Create()
{
    m_arrow = RenderPdfIconToBitmap(SkinPath(QStringLiteral("Translate/Trans_arrow.pdf")), 48, 8);
    CMyComboBox** combos[] = {&m_cboService, &m_cboSource, &m_cboTarget};
    const int ids[] = {IDC_TRANS_PROMPT_SERVICE_COMBO, IDC_TRANS_PROMPT_SOURCE_COMBO, IDC_TRANS_PROMPT_TARGET_COMBO};
    for (int i = 0; i < 3; ++i) {
        auto* combo = new CMyComboBox(this);
        combo->SetDlgCtrlID(ids[i]);
        combo->SubclassParts();
        combo->setFont(m_font);
        combo->show();
        *combos[i] = combo;
    }
    FillTranslationServiceCombo(m_cboService);
    m_cboService->SetCurSelRedraw(0);
    m_nService = m_cboService->GetItemData(0);
    FillTranslationLanguageCombo(m_cboSource);
    m_cboSource->SetCurSelRedraw(0);
    m_nSourceKey = 0;
    FillTranslationLanguageCombo(m_cboTarget);
    const int uiLanguage = GetCurrentLanguageId();
    // A UI language of 0 looks for key 10 instead, since the loop does not accept key 0 as a
    // target. Without a match nothing is selected here and m_nTargetKey keeps its earlier value.
    const int wanted = uiLanguage == 0 ? 10 : uiLanguage;
    for (int i = 0; i < m_cboTarget->GetCount(); ++i) {
        const int key = m_cboTarget->GetItemData(i);
        if (key > 0 && key == wanted) {
            m_cboTarget->SetCurSelRedraw(i);
            m_nTargetKey = key;
            break;
        }
    }
    CEdit::Options options;
    options.multiline = true;
    options.readOnly = true;
    m_editResult = new CEdit(this, options);
    m_editResult->setFont(m_font);
    m_editResult->show();
    if (QPlainTextEdit* text = m_editResult->GetTextEdit())
        text->setFrameShape(QFrame::NoFrame);

    m_left = std::make_unique<CDrawButtonGroup>(this, FALSE);
    m_right = std::make_unique<CDrawButtonGroup>(this, FALSE);
    for (int i = 0; i < 4; ++i) {
        const PaneButtonRow& row = TranslatePaneButtonTable[i];
        auto* b = new CDrawButton();
        b->SetIconSize(16, 16);
        b->SetShowText(FALSE);
        b->SetFont(m_font);
        b->SetPaddingX(2);
        b->SetBkColor(RGB(255, 255, 255));
        const QString tip = LoadLangString("VorelPDF", row.tooltipId);
        const QString text;
        b->Create(&text, &tip, CRect(), this, this, SkinPath(QString::fromLatin1(row.icon)), row.command);
        // Insert has nowhere to put a translation: it shows disabled rather than doing nothing.
        if (row.command == ID_TRANSLATE_INSERT)
            b->Enable(FALSE);
        (i < 2 ? m_left : m_right)->Add(b);
    }
    m_left->SetSpacing(4);
    m_right->SetSpacing(4);
    m_left->SetShowText(FALSE, TRUE);
    m_right->SetShowText(FALSE, TRUE);

    // The title row's width: the combos with their gaps, then both button groups.
    const QFontMetrics fm(m_font);
    // The same rule as in Layout: text width plus 32 pixels, so a name 60 pixels wide takes 92.
    // Both places, and the gaps of 24 and 48 below, must change together, or the starting width no
    // longer fits the title row.
    auto comboWidth = [&](CMyComboBox* c) {
        return fm.horizontalAdvance(c->GetLBText(std::max(0, c->GetCurSel()))) + 32;
    };
    const int width = comboWidth(m_cboService) + 24 + comboWidth(m_cboSource) + 48 + comboWidth(m_cboTarget) + 48 +
                      m_left->GetRect().Width() + 24 + m_right->GetRect().Width();
    OnMessage(WM_COMBO_SELCHANGED, [this](WPARAM id, LPARAM) -> LRESULT {
        OnComboChanged(int(id));
        return 0;
    });
    resize(width + 32, 400);
    // Set only now, because Layout and OnComboChanged return at once while it is unset; a size or
    // combo event during the set-up thus does not reach parts that are not there yet.
    m_bCreated = 1;
    Layout();
    return TRUE;
}

CMyComboBox* CTranslatePane::GetCombo(int id) const
{
    return id == IDC_TRANS_PROMPT_SERVICE_COMBO  ? m_cboService
           : id == IDC_TRANS_PROMPT_SOURCE_COMBO ? m_cboSource
           : id == IDC_TRANS_PROMPT_TARGET_COMBO ? m_cboTarget
                                                 : nullptr;
}

CDrawButton* CTranslatePane::FindButton(int command) const
{
    // The left group is asked first and the right one only when that finds nothing. Both groups
    // are null before Create, which gives a null result.
    CDrawButton* b = m_left ? m_left->FindById(command) : nullptr;
    return b ? b : (m_right ? m_right->FindById(command) : nullptr);
}

void CTranslatePane::ClickButton(int command)
{
    if (CDrawButton* b = FindButton(command)) {
        // Pressing and releasing at the centre takes the button's own mouse handlers, as a click
        // by the user does.
        const CPoint c = b->GetRect().CenterPoint();
        b->OnLButtonDown(c);
        b->OnLButtonUp(c);
    }
}

QString CTranslatePane::GetResultText() const { return m_editResult ? m_editResult->GetWindowText() : QString(); }

void CTranslatePane::OnSize(UINT, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        Layout();
}

// Places the title row, the result box and the arrow. The width of a combo follows its selected
// text, so this must run again after each change of selection, not only after a change of size.
void CTranslatePane::Layout()
{
    if (!m_bCreated)
        return;
    CRect client;
    GetClientRect(&client);
    CRect content = client;
    content.DeflateRect(12, 8, 12, 8);
    const QFontMetrics fm(m_font);
    int x = content.left;
    int bottom = content.top;
    CRect comboRects[3];
    CMyComboBox* combos[] = {m_cboService, m_cboSource, m_cboTarget};
    // The gap after each box. The 48 pixels between source and target equal the arrow's width, so
    // the arrow fits between them.
    const int gaps[] = {24, 48, 0};
    for (int i = 0; i < 3; ++i) {
        const QString text = combos[i]->GetLBText(std::max(0, combos[i]->GetCurSel()));
        const int w = fm.horizontalAdvance(text) + 32, h = fm.height() + 8;
        comboRects[i] = CRect(x, content.top, x + w, content.top + h);
        combos[i]->MoveWindow(comboRects[i]);
        x = comboRects[i].right + gaps[i];
        bottom = std::max(bottom, comboRects[i].bottom);
    }
    m_titleRect = CRect(content.left, content.top, content.right, bottom + 16);
    // Right group 8 pixels inside the right edge; the left one 24 pixels before it.
    m_right->SetOrigin(CPoint(0, content.top), TRUE);
    // The group was first placed at x 0 so that its size can be read; only with that size can its
    // right edge be set. With client.right at 600 and a group 44 wide, it starts at 548 and ends
    // at 592.
    const int rw = m_right->GetRect().Width(), rh = m_right->GetRect().Height();
    const int by = content.top + std::max(0, (bottom - content.top - rh) / 2);
    m_right->SetOrigin(CPoint(client.right - 8 - rw, by), TRUE);
    // The same two steps for the left group: with the right one starting at 548 and a width of 44,
    // it starts at 548 - 24 - 44 = 480.
    m_left->SetOrigin(CPoint(0, by), TRUE);
    m_left->SetOrigin(CPoint(m_right->GetRect().left - 24 - m_left->GetRect().Width(), by), TRUE);
    m_editResult->MoveWindow(CRect(content.left, m_titleRect.bottom + 24, content.right, content.bottom - 24));
    // The arrow sits centred between the two language boxes.
    const int gapLeft = comboRects[1].right, gapRight = comboRects[2].left;
    const int aw = m_arrow.isNull() ? 0 : 48, ah = m_arrow.isNull() ? 0 : 8;
    // With a gap of 48 and an arrow of 48 the remainder is 0, so the arrow starts right at the
    // source box's edge. Without an image its size is 0 and the rectangle is empty.
    const int ax = gapLeft + (gapRight - gapLeft - aw) / 2;
    const int ay = m_titleRect.top + (bottom - m_titleRect.top - ah) / 2;
    m_arrowRect = CRect(ax, ay, ax + aw, ay + ah);
    update();
}

void CTranslatePane::OnPaint()
{
    QPainter g(this);
    const QRect all = rect();
    // The constructor sets WA_OpaquePaintEvent, so Qt does not clear the background; without this
    // fill, old pixels would stay visible.
    g.fillRect(all, Qt::white);
    g.setPen(QColor(GetRValue(kLineColour), GetGValue(kLineColour), GetBValue(kLineColour)));
    // With a one pixel pen, drawRect puts the right and bottom lines one pixel past the given
    // size, so the rectangle is made smaller to keep them inside the pane.
    g.drawRect(all.adjusted(0, 0, -1, -1));
    g.drawLine(m_titleRect.left, m_titleRect.bottom, m_titleRect.right, m_titleRect.bottom);
    if (m_editResult) {
        const QRect box = m_editResult->geometry().adjusted(-2, -2, 2, 2);
        g.drawRect(box.adjusted(0, 0, -1, -1));
    }
    CDC dc(&g);
    if (m_left)
        m_left->Draw(&dc);
    if (m_right)
        m_right->Draw(&dc);
    if (!m_arrow.isNull())
        g.drawImage(ToQ(m_arrowRect), m_arrow);
}

void CTranslatePane::OnComboChanged(int id)
{
    if (!m_bCreated)
        return;
    CMyComboBox* combo = GetCombo(id);
    const int sel = combo ? combo->GetCurSel() : -1;
    if (sel < 0)
        return;
    // A change applies to the next selection; the shown text is not translated again.
    if (id == IDC_TRANS_PROMPT_SERVICE_COMBO)
        m_nService = combo->GetItemData(sel);
    else if (id == IDC_TRANS_PROMPT_SOURCE_COMBO)
        m_nSourceKey = combo->GetItemData(sel);
    else if (sel != 0)
        m_nTargetKey = combo->GetItemData(sel);
    else // "Auto detect" is no target: the combo shows again the language translated into
        for (int i = 1; i < combo->GetCount(); ++i)
            if (combo->GetItemData(i) == m_nTargetKey)
                combo->SetCurSelRedraw(i);
    Layout();
}

CBrxEdtPage* CTranslatePane::Page() const
{
    return m_view && m_pageIndex >= 0 ? m_view->GetPage(m_pageIndex) : nullptr;
}

void CTranslatePane::SetHostPage(CBrxEdtPage* page, IPDFTool* tool)
{
    // By index: the view rebuilds its page objects when pages change.
    m_pageIndex = page && m_view ? m_view->IndexOfPage(page) : -1;
    m_tool = tool;
}

void CTranslatePane::SaveAnchor()
{
    CBrxEdtPage* page = Page();
    if (!page)
        return;
    // The top left corner is kept in page coordinates, from which FollowAnchor computes the pane's
    // position again.
    m_ptAnchor = page->DeviceToPage(CPoint(x(), y()));
}

// Moves the pane to its anchor and then fits it into v, the visible part of the page: first the
// size is cut down to v, then the pane is shifted inside. During a drag the pane is left alone,
// because OnMouseMove sets its position.
void CTranslatePane::FollowAnchor()
{
    CBrxEdtPage* page = Page();
    if (m_dragging || !page || !m_view)
        return;
    const CPoint at = page->PageToDevice(m_ptAnchor);
    CRect rc(at.x, at.y, at.x + width(), at.y + height());
    CRect p;
    page->GetDeviceRect(&p);
    p.NormalizeRect();
    const CRect c = m_view->ViewClientRect();
    CRect v;
    // With no part of the page visible there is nothing to fit into, so the pane goes to its
    // anchor as it is, which may lie outside the view.
    if (!v.IntersectRect(p, c)) {
        MoveWindow(rc, FALSE);
        return;
    }
    // The full height, noted before the cut so that the last step can restore it.
    const int h = rc.Height();
    if (v.Width() < rc.Width()) {
        rc.left = v.left;
        rc.right = v.right;
    }
    if (v.Height() < rc.Height()) {
        rc.top = v.top;
        rc.bottom = v.bottom;
    }
    // After the cuts the pane is no larger than v, so moving it in from one edge cannot push it
    // over the opposite one. With v.right at 800 and rc.right at 850, it moves 50 pixels left.
    if (rc.left < v.left)
        rc.OffsetRect(v.left - rc.left, 0);
    if (rc.right > v.right)
        rc.OffsetRect(v.right - rc.right, 0);
    if (rc.top < v.top)
        rc.OffsetRect(0, v.top - rc.top);
    if (rc.bottom > v.bottom)
        rc.OffsetRect(0, v.bottom - rc.bottom);
    // Squeezed to the visible height: take back the full height where the page allows.
    if (rc.Height() == v.Height() && rc.Height() < h) {
        // Growing upward is tried first, then downward. With the page from -200 to 300, v from 0
        // to 300 and h 400, the pane was cut to 0 to 300; 300 - 400 = -100 is still on the page,
        // so the top moves to -100. When neither direction has room, the pane stays cut.
        if (rc.bottom - h >= p.top)
            rc.top = rc.bottom - h;
        else if (p.bottom >= rc.top + h)
            rc.bottom = rc.top + h;
    }
    MoveWindow(rc, FALSE);
}

void CTranslatePane::SetSourceLines(CBrxEdtPage*, const QStringList& lines)
{
    // A request still out answers an older selection: its answer must not show under this one,
    // also when this one is empty and starts no request of its own.
    ++m_generation;
    for (auto& job : m_jobs)
        job.second->cancelled = true;
    m_busy = false;
    m_editResult->SetWindowText(QString());
    m_translation.clear();
    m_arrSourceLines = lines;
    SetTimer(kTranslateTimer, 100);
}

void CTranslatePane::OnTimer(UINT_PTR id)
{
    if (id != kTranslateTimer)
        return;
    // Killed at its first tick, so one call of SetSourceLines leads to at most one request.
    KillTimer(kTranslateTimer);
    if (m_arrSourceLines.isEmpty())
        return;
    StartTranslation();
}

// With all false, only workers that have set done are joined, so the window thread hardly waits.
// With all true, the rest are cancelled too and the call lasts until each has ended.
void CTranslatePane::ReapJobs(bool all)
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (all)
            it->second->cancelled = true;
        if (all || it->second->done) {
            // The join must come before the erase: destroying a std::thread that is still joinable
            // terminates the program.
            if (it->first.joinable())
                it->first.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void CTranslatePane::StartTranslation()
{
    QString text;
    // Empty lines are dropped and each other line ends in a line break, so "a", "" and "b" become
    // "a\nb\n".
    for (const QString& line : m_arrSourceLines)
        if (!line.isEmpty())
            text += line + QLatin1Char('\n');
    // The older request's answer is of no use any more.
    for (auto& job : m_jobs)
        job.second->cancelled = true;
    // A cancelled worker that is still running stays in m_jobs and is joined by a later call, so a
    // new request does not wait for an old one.
    ReapJobs(false);
    auto job = std::make_shared<Job>();
    // The worker carries this number along, and its answer counts only while m_generation still
    // equals it. The service and languages are copied for the same reason as the settings: the
    // window thread may change the members while the worker runs.
    const int generation = ++m_generation;
    const int service = m_nService, source = m_nSourceKey, target = m_nTargetKey;
    // Settings are read here, not on the worker.
    const TranslationConfig config = m_config ? *m_config : LoadTranslationConfig();
    m_busy = true;
    m_editResult->SetWindowText(LoadLangString("VorelPDF", IDS_TRANSLATING));
    m_jobs.emplace_back(
        std::thread([this, job, generation, service, source, target, text, config] {
            QString result, error;
            TranslationContext ctx;
            // The context only points at config, job and error. All three outlive the call: the
            // thread's function holds its own config and a share of the job, and error is a local
            // beside ctx.
            ctx.config = &config;
            ctx.cancel = job.get();
            ctx.error = &error;
            const int ok = TranslateText(service, source, target, text, result, &ctx);
            // The test spares a needless post. A cancel that comes just after it is caught by the
            // generation check in OnTranslated, since a new selection raises the number too.
            if (!job->cancelled)
                QMetaObject::invokeMethod(
                    this, [this, generation, ok, result, error] { OnTranslated(generation, ok, ok ? result : error); },
                    Qt::QueuedConnection);
            // Set after the last use of this, so a join that follows returns almost at once.
            job->done = true;
        }),
        job);
}

void CTranslatePane::OnTranslated(int generation, bool ok, const QString& text)
{
    if (generation != m_generation)
        return; // a newer selection took over
    m_busy = false;
    // On failure text is the error message: it is shown, but m_translation stays empty, so the
    // copy command puts no error on the clipboard.
    m_translation = ok ? text : QString();
    m_editResult->SetWindowText(text);
    // The worker behind this answer may not have set done yet; a later call then collects it.
    ReapJobs(false);
}

CDrawButton* CTranslatePane::HitButton(CPoint pt) const
{
    CDrawButton* b = m_left ? m_left->HitTest(pt) : nullptr;
    return b ? b : (m_right ? m_right->HitTest(pt) : nullptr);
}

void CTranslatePane::OnMouseMove(UINT, CPoint pt)
{
    setCursor(Qt::ArrowCursor);
    // The pane follows a drag while the pointer stays over the same button (or none).
    if (!m_tracker.OnMouseMove(pt) && m_dragging && !m_dragStartRect.IsRectEmpty()) {
        // The offset is measured in screen coordinates, because client coordinates shift along
        // with the pane. A drag begun at x 100 that is now at 130 puts the pane 30 pixels right of
        // its starting rectangle, however many moves came between.
        CPoint screen = pt;
        ClientToScreen(&screen);
        CRect rc = m_dragStartRect;
        rc.OffsetRect(screen.x - m_dragStartScreen.x, screen.y - m_dragStartScreen.y);
        MoveWindow(rc, FALSE);
        // The anchor is renewed with each move, so that FollowAnchor keeps the pane at the new
        // place once the drag is over.
        SaveAnchor();
    }
}

void CTranslatePane::OnLButtonDown(UINT, CPoint pt)
{
    m_dragStartScreen = pt;
    ClientToScreen(&m_dragStartScreen);
    if (CDrawButton* b = HitButton(pt)) {
        b->OnLButtonDown(pt);
        return;
    }
    m_dragging = true;
    // The capture lets moves and the release reach the pane when the pointer has left it;
    // otherwise the drag could go on without a button held.
    SetCapture();
    m_dragStartRect = CRect(x(), y(), x() + width(), y() + height());
}

void CTranslatePane::OnLButtonUp(UINT, CPoint pt)
{
    m_dragging = false;
    ReleaseCapture();
    m_dragStartRect.SetRectEmpty();
    if (CDrawButton* b = HitButton(pt))
        b->OnLButtonUp(pt);
}

void CTranslatePane::OnMouseLeave() { m_tracker.OnMouseLeave(); }

BOOL CTranslatePane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_TRANSLATE_INSERT:
        return TRUE; // disabled: see Create
    case ID_TRANSLATE_COPY:
        if (!m_translation.isEmpty())
            CopyTextToClipboard(m_translation);
        return TRUE;
    case ID_TRANSLATE_NAIL:
        m_bPinned = !m_bPinned;
        if (CDrawButton* b = FindButton(ID_TRANSLATE_NAIL))
            b->SetCheck(m_bPinned);
        update();
        return TRUE;
    case ID_TRANSLATE_CLOSE:
        // The pane is only hidden, not destroyed, so its text and choices remain.
        hide();
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

CTransPromptDlg::CTransPromptDlg(CWnd* parent) : CDialogEx(IDD_TRANS_PROMPT, parent) {}

BOOL CTransPromptDlg::OnInitDialog()
{
    if (auto* app = GetVorelApp())
        app->ApplyUiFont(this);
    CRegProfile profile;
    // The box shows the reverse of the setting: bShowPrompt 0 checks it, while 1 or a missing
    // value leaves it unchecked.
    CheckDlgButton(IDC_TRANS_PROMPT_DONT_SHOW,
                   profile.GetInt(kPromptSection, "bShowPrompt", 1) == 0 ? BST_CHECKED : BST_UNCHECKED);
    // The choice is stored at once, also when the tip is then closed with its close box.
    OnControlNotify(IDC_TRANS_PROMPT_DONT_SHOW, BN_CLICKED, [this] {
        CRegProfile p;
        p.SetInt(kPromptSection, "bShowPrompt", IsDlgButtonChecked(IDC_TRANS_PROMPT_DONT_SHOW) == BST_CHECKED ? 0 : 1);
    });
    return TRUE;
}

// Gives the view a way to make the pane and registers the translate mode command. The factory
// returns null when Create fails, so a half-built pane is not handed out.
void InstallTranslateCommands(CVorelPDFView& view)
{
    view.SetTranslatePaneFactory([](CBrxEdt_PDFView* pageView) -> ITranslatePane* {
        auto* pane = new CTranslatePane(pageView);
        if (!pane->Create()) {
            delete pane;
            return nullptr;
        }
        return pane;
    });
    auto run = [] {
        IAppServices* host = GetAppServices();
        if (!host)
            return;
        // The lowest bit of the flags is translate mode, and the other bits are kept: 5 becomes 4
        // on leaving, and 4 becomes 5 on entering.
        if (host->GetModeFlags() & 1) {
            host->SetModeFlags(host->GetModeFlags() & ~1);
            host->SetCurrentTool("Hand", 1);
            return;
        }
        CRegProfile profile;
        if (profile.GetInt(kPromptSection, "bShowPrompt", 1) != 0) {
            // The tip is modal and its result is not used, so translate mode starts however the
            // tip is closed.
            CTransPromptDlg tip;
            tip.DoModal();
        }
        host->SetModeFlags(host->GetModeFlags() | 1);
        host->SetCurrentTool("SelectText", 1);
    };
    auto update = [](CCmdUI* ui) {
        IAppServices* host = GetAppServices();
        // Without the selection tool no text could be chosen, and without the HTTP transport none
        // could be sent, so the command is then disabled.
        ui->Enable(host && host->FindToolByName("SelectText") && online::HttpTransportPresent());
        ui->SetCheck(host && (host->GetModeFlags() & 1) ? 1 : 0);
    };
    view.AddCommand(ID_TRANSLATE_MODE, run, update);
}

#include "moc_TranslatePane.cpp"
