/*
 * Runs the sign-in conversation: the account text is checked on a worker, and the answer decides
 * whether the password page or the code page covers the page area. Workers return a plain result;
 * controls and pages are touched only in the callback that follows. The pages call back into the
 * dialog to swap, close or finish, and a successful login ends in EndDialog(IDOK). m_mode says
 * whether the QR code or the account box is the first page, and closing a page returns to it.
 */
#include "online/LoginDlg.h"

#include "app/AccountService.h"
#include "app/Language.h"
#include "online/AccountRules.h"
#include "online/LoginPages.h"
#include "online/QrCodeWnd.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/BorderEdit.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/SkinIcons.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int kFirstPageControls[] = {IDC_LOGIN_ACCOUNT, IDC_LOGIN_CONTINUE, IDC_LOGIN_HINT, IDC_LOGIN_TERMS_LINE,
                                      IDC_LOGIN_TERMS_LINK};

// Reaches the QLabel inside the control wrapper. A null pointer or a control that wraps no label
// is passed over, so callers hand in GetDlgItem's result unchecked.
void ColourStatic(CWnd* wnd, COLORREF colour)
{
    if (auto* label = dynamic_cast<CQtControl*>(wnd)
                          ? qobject_cast<QLabel*>(static_cast<CQtControl*>(wnd)->GetQtWidget())
                          : nullptr) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, ToQColor(colour));
        label->setPalette(p);
        label->setWordWrap(true);
    }
}

} // namespace

// The timer runs on the button itself under id 1 and must be stopped under the same id. Switching
// off enables the button whatever its box holds by then, so click handlers check for empty input
// themselves.
void SetButtonLoading(CBrxEdtHoverButton* button, bool on)
{
    if (!button)
        return;
    button->m_strIconPath = SkinPath(QStringLiteral("Loading_Mini.pdf"));
    button->ShowIcon(on ? 1 : 0);
    if (on)
        button->SetTimer(1, 300);
    else
        button->KillTimer(1);
    button->EnableWindow(!on);
}

// Tries three texts in turn: the one LoginErrorTextId knows for the code, the unreachable message
// for 65535, and last a general line with the number put in, so an unknown code still says
// something.
QString LoginErrorMessage(int errorCode)
{
    if (const unsigned id = online::LoginErrorTextId(errorCode))
        return LoadLangString(id);
    // No answer at all leaves the code at its "none yet" value.
    if (errorCode == 65535)
        return LoadLangString(IDS_SERVICE_UNREACHABLE);
    return LoadLangString(IDS_LOGIN_FAILED_CODE).arg(errorCode);
}

CWXLoginDlg::CWXLoginDlg(IAccountService* account, CWnd* parent) : CDialogEx(IDD_LOGIN, parent), m_account(account)
{
    setObjectName(QStringLiteral("LoginDialog"));
}

CWXLoginDlg::~CWXLoginDlg()
{
    // The pages' workers and this dialog's end before the windows go.
    m_request.Stop();
    m_resend.Stop();
    m_passwordPage.reset();
    m_codePage.reset();
}

CWnd* CWXLoginDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDC_LOGIN_ACCOUNT)
        return new CEnterEdit(this);
    return CDialogEx::CreateControl(item);
}

BOOL CWXLoginDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_accountBox = GetDlgItemAs<CBrxEdtBorderEdit>(IDC_LOGIN_ACCOUNT);
    m_continue = GetDlgItemAs<CBrxEdtHoverButton>(IDC_LOGIN_CONTINUE);
    if (m_continue) {
        m_continue->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        m_continue->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
        m_continue->EnableWindow(FALSE);
    }
    if (auto* terms = GetDlgItemAs<CLinkLabel>(IDC_LOGIN_TERMS_LINK)) {
        terms->SetBkColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255));
        terms->SetTextColors(RGB(164, 164, 164), RGB(54, 168, 232), RGB(164, 164, 164));
        terms->SetSplitWord(LoadLangString(IDS_LINK_AND));
        terms->SetAlignment(CLinkLabel::kCenter | CLinkLabel::kVCenter);
        m_termsFont = font();
        terms->SetLinkFont(&m_termsFont);
        // Shrinks the link until it fits, eight steps at most. A font set in points reports a
        // pixel size of -1, so it goes down by half points instead: 9 points can end at 5, 12
        // pixels at 4.
        for (int step = 0; step < 8 && !terms->TextFits(); ++step) {
            if (m_termsFont.pixelSize() > 0)
                m_termsFont.setPixelSize(m_termsFont.pixelSize() - 1);
            else
                m_termsFont.setPointSizeF(m_termsFont.pointSizeF() - 0.5);
        }
    }
    ColourStatic(GetDlgItem(IDC_LOGIN_ACCOUNT_INVALID), RGB(255, 0, 0));
    ColourStatic(GetDlgItem(IDC_LOGIN_HINT), RGB(184, 184, 184));
    ColourStatic(GetDlgItem(IDC_LOGIN_TERMS_LINE), RGB(164, 164, 164));
    // Of these only the invalid-account line is shown again. The others stay hidden and lend their
    // rectangles to the QR code, the pages and the tabs, while OnPaint draws the title and tab
    // texts.
    for (int id : {IDC_LOGIN_ACCOUNT_INVALID, IDC_LOGIN_QR_AREA, IDC_LOGIN_TITLE, IDC_LOGIN_PAGE_AREA, IDC_LOGIN_QR_TAB,
                   IDC_LOGIN_ACCOUNT_TAB})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    if (m_emailPhoneOnly) {
        m_mode = 2;
    } else if (CWnd* area = GetDlgItem(IDC_LOGIN_QR_AREA)) {
        m_qr = new CQrCodeWnd(m_account, this);
        m_qr->m_pollIntervalMs = m_qrPollIntervalMs;
        m_qr->setGeometry(area->geometry());
        m_qr->m_onLoggedIn = [this] {
            // A QR login counts as a code login for CodeLoginEnded(), unless the caller has set
            // m_afterLogin to 0. The flag is set before EndDialog so that it holds when the caller
            // gets control back.
            m_codeLoginEnded = m_afterLogin != 0;
            EndDialog(IDOK);
        };
        m_qr->ShowWindow(SW_SHOW);
        m_qr->Refresh();
        // Without tracking, Qt reports mouse moves only while a button is down, and OnMouseMove
        // could not show the hand over the tabs.
        setMouseTracking(true);
    }
    ShowLoginMode(m_mode);
    m_logo = RenderSkinIcon(SkinPath(QStringLiteral("Account/LoginLogo.pdf")), 0, 96, 96);
    OnControlNotify(IDC_LOGIN_ACCOUNT, EN_CHANGE, [this] { OnAccountChanged(); });
    OnControlNotify(IDC_LOGIN_CONTINUE, BN_CLICKED, [this] { OnContinue(); });
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    if (m_accountBox)
        m_accountBox->SetFocus();
    return FALSE;
}

QString CWXLoginDlg::AccountText() const { return m_accountBox ? m_accountBox->GetWindowText().trimmed() : QString(); }

void CWXLoginDlg::OnAccountChanged()
{
    // During a request the button belongs to SetButtonLoading; typing meanwhile must not enable it
    // under the spinner.
    if (m_continue && !Busy())
        m_continue->EnableWindow(m_accountBox && !m_accountBox->ShowsCue());
}

// Goes back to the first page in the given mode: open pages are hidden, not destroyed, then the QR
// code (1) or the account controls (2) appear. Other values are ignored. The repaint is needed
// because OnPaint marks the current tab.
void CWXLoginDlg::ShowLoginMode(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    m_mode = mode;
    for (CDialog* page : {static_cast<CDialog*>(m_passwordPage.get()), static_cast<CDialog*>(m_codePage.get())})
        if (page)
            page->ShowWindow(SW_HIDE);
    if (m_qr)
        m_qr->ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
    ShowFirstPage(mode == 2);
    update();
}

void CWXLoginDlg::OnMouseMove(UINT, CPoint pt)
{
    // The tabs are hidden controls and get no mouse events of their own, so the dialog compares
    // the position with their rectangles.
    const bool overTab =
        !m_emailPhoneOnly &&
        ((GetDlgItem(IDC_LOGIN_QR_TAB) && GetDlgItem(IDC_LOGIN_QR_TAB)->geometry().contains(pt.x, pt.y)) ||
         (GetDlgItem(IDC_LOGIN_ACCOUNT_TAB) && GetDlgItem(IDC_LOGIN_ACCOUNT_TAB)->geometry().contains(pt.x, pt.y)));
    setCursor(overTab ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CWXLoginDlg::OnLButtonUp(UINT, CPoint pt)
{
    if (m_emailPhoneOnly)
        return;
    for (auto [id, mode] : {std::pair{int(IDC_LOGIN_QR_TAB), 1}, std::pair{int(IDC_LOGIN_ACCOUNT_TAB), 2}})
        if (CWnd* tab = GetDlgItem(id); tab && tab->geometry().contains(pt.x, pt.y) && mode != m_mode)
            ShowLoginMode(mode);
}

void CWXLoginDlg::ShowFirstPage(bool show)
{
    for (int id : kFirstPageControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (CWnd* error = GetDlgItem(IDC_LOGIN_ACCOUNT_INVALID); error && show)
        error->ShowWindow(SW_HIDE);
}

void CWXLoginDlg::OnContinue()
{
    // Enter arrives here through OnOK without a click, so the button's disabled state has to be
    // tested.
    const QString account = AccountText();
    if (Busy() || !m_continue || !m_continue->IsWindowEnabled() || account.isEmpty())
        return;
    if (!online::IsValidAccountText(account)) {
        if (CWnd* error = GetDlgItem(IDC_LOGIN_ACCOUNT_INVALID))
            error->ShowWindow(SW_SHOW);
        return;
    }
    SetButtonLoading(m_continue, true);
    // The first function runs on the worker and touches no control; the second takes its result
    // back to the dialog. The account is captured by value, so both speak of the same text even if
    // the box changes meanwhile.
    m_request.Run<Next>(
        [account](CTransferCallback* cancel) {
            bool registered = false, hasPassword = false;
            const online::ServiceAnswer check = online::CheckAccount(account, registered, hasPassword, cancel);
            if (check == online::ServiceAnswer::Unreachable)
                return Next::Unreachable;
            if (check != online::ServiceAnswer::Done)
                return Next::Nothing;
            // Both flags are needed for the password page. An unknown account and a registered one
            // without a password both get a code, sent before the page opens.
            if (registered && hasPassword)
                return Next::PasswordPage;
            // The check may have taken a while: a request cancelled in between must not cause a
            // code to be sent.
            if (cancel->IsCancelled())
                return Next::Nothing;
            switch (online::SendVerificationCode(account)) {
            case online::ServiceAnswer::Done:
                return Next::CodePage;
            case online::ServiceAnswer::Unreachable:
                return Next::Unreachable;
            default:
                return Next::Nothing;
            }
        },
        [this, account](Next next) {
            SetButtonLoading(m_continue, false);
            if (next == Next::Unreachable) {
                AfxMessageBox(LoadLangString(IDS_SERVICE_UNREACHABLE), MB_OK | MB_ICONWARNING);
                return;
            }
            if (next == Next::Nothing)
                return; // the service said no: Continue is back, nothing else changes
            ShowFirstPage(false);
            if (m_qr)
                m_qr->ShowWindow(SW_HIDE);
            if (next == Next::PasswordPage) {
                m_passwordPage = std::make_unique<CAccountPwdDlg>(this, m_account, account);
                PlacePage(*m_passwordPage);
            } else {
                m_codePage = std::make_unique<CVeriyCodeDlg>(this, m_account, account);
                PlacePage(*m_codePage);
            }
        });
}

// The page area control is hidden and lends only its rectangle; raise() puts the page above the
// dialog's other children in that space.
template <class Page> void CWXLoginDlg::PlacePage(Page& page)
{
    page.Create(0, this);
    if (CWnd* area = GetDlgItem(IDC_LOGIN_PAGE_AREA))
        page.setGeometry(area->geometry());
    page.ShowWindow(SW_SHOW);
    page.raise();
}

void CWXLoginDlg::ShowPasswordPage()
{
    const QString account = AccountText();
    m_passwordPage = std::make_unique<CAccountPwdDlg>(this, m_account, account);
    PlacePage(*m_passwordPage);
    // The page that asked is destroyed once its handler has returned.
    if (m_codePage) {
        m_codePage->ShowWindow(SW_HIDE);
        m_codePage.release()->deleteLater();
    }
}

// Here the page opens first and the code is sent after it in the background; OnContinue opens the
// page only once the service has accepted the sending.
void CWXLoginDlg::ShowCodePage()
{
    const QString account = AccountText();
    m_codePage = std::make_unique<CVeriyCodeDlg>(this, m_account, account);
    PlacePage(*m_codePage);
    ResendCode(account);
    if (m_passwordPage) {
        m_passwordPage->ShowWindow(SW_HIDE);
        m_passwordPage.release()->deleteLater();
    }
}

// Runs on m_resend rather than m_request, so Busy() does not count a sending in progress.
void CWXLoginDlg::ResendCode(const QString& account)
{
    // The result is not looked at: a code that does not come is asked for again with Resend.
    m_resend.Run<int>([account](CTransferCallback*) { return int(online::SendVerificationCode(account)); }, [](int) {});
}

// The call comes from the page's own Back handler. Resetting the pointer would delete the page
// while that handler runs, so ownership is let go and Qt deletes the page later from the event
// loop.
void CWXLoginDlg::ClosePasswordPage()
{
    if (m_passwordPage) {
        m_passwordPage->ShowWindow(SW_HIDE);
        m_passwordPage.release()->deleteLater();
    }
    ShowLoginMode(m_mode);
}

void CWXLoginDlg::CloseCodePage()
{
    if (m_codePage) {
        m_codePage->ShowWindow(SW_HIDE);
        m_codePage.release()->deleteLater();
    }
    ShowLoginMode(m_mode);
}

void CWXLoginDlg::OnPasswordLoginDone() { EndDialog(IDOK); }

// A code login sets the flag that a password login leaves false; with m_afterLogin at 0 it stays
// false here too.
void CWXLoginDlg::OnLoginDone()
{
    m_codeLoginEnded = m_afterLogin != 0;
    EndDialog(IDOK);
}

void CWXLoginDlg::ShowSessionLoginError()
{
    AfxMessageBox(LoginErrorMessage(m_account ? m_account->GetLastErrorCode() : 65535), MB_OK);
}

void CWXLoginDlg::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    CRect client;
    GetClientRect(&client);
    p->fillRect(client.ToQt(), Qt::white);
    // The picture on the left: the program's colours and its mark.
    const QRect area = GetDlgItem(IDC_LOGIN_PAGE_AREA)
                           ? QRect(0, 0, GetDlgItem(IDC_LOGIN_PAGE_AREA)->geometry().left(), client.Height())
                           : QRect(0, 0, client.Width() / 2, client.Height());
    p->fillRect(area, QColor(0xDC, 0xC8, 0xFF));
    if (!m_logo.isNull()) {
        // Uses the logo's logical size: an image 192 pixels wide with a device pixel ratio of 2
        // counts as 96 and starts 48 left of the centre.
        const QSize s = m_logo.deviceIndependentSize().toSize();
        p->drawImage(QRect(area.center() - QPoint(s.width() / 2, s.height() / 2), s), m_logo);
    }
    if (CWnd* title = GetDlgItem(IDC_LOGIN_TITLE)) {
        QFont f = font();
        f.setPixelSize(24);
        f.setBold(true);
        // A translated welcome too long for the panel is set smaller, never cut.
        const QRect r = title->geometry().adjusted(0, -6, 0, 6);
        while (f.pixelSize() > 12 && QFontMetrics(f).horizontalAdvance(title->GetWindowText()) > r.width())
            f.setPixelSize(f.pixelSize() - 1);
        p->setFont(f);
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, title->GetWindowText());
    }
    if (m_emailPhoneOnly || (m_passwordPage && m_passwordPage->isVisible()) || (m_codePage && m_codePage->isVisible()))
        return;
    QFont tabFont = font();
    tabFont.setPixelSize(18);
    tabFont.setBold(true);
    p->setFont(tabFont);
    const QFontMetrics metrics(tabFont);
    for (auto [id, mode] : {std::pair{int(IDC_LOGIN_QR_TAB), 1}, std::pair{int(IDC_LOGIN_ACCOUNT_TAB), 2}}) {
        CWnd* tab = GetDlgItem(id);
        if (!tab)
            continue;
        const QRect r = tab->geometry();
        const Qt::Alignment align = (mode == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p->setPen(mode == m_mode ? QColor(0, 0, 0) : QColor(150, 150, 150));
        p->drawText(r, align | Qt::TextSingleLine, tab->GetWindowText());
        if (mode == m_mode) {
            const int w = metrics.horizontalAdvance(tab->GetWindowText());
            // The bar lies under the text, not the whole tab. QRect::right() is the last pixel
            // inside, hence the + 1: a tab from 100 with width 80 has right() 179, and a text 50
            // wide starts at 180 - 50 = 130.
            const int left = mode == 1 ? r.right() + 1 - w : r.left();
            p->fillRect(QRect(left, r.bottom() + 5, w, 4), QColor(192, 143, 255));
        }
    }
}

#include "moc_LoginDlg.cpp"
