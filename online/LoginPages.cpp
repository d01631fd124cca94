/*
 * Gathers the secret of a login, a password or a five-digit code, and runs the login on the page's
 * own worker. Each page hands RunLogin a callable with copies of the service pointer and the name
 * and a shared secret, which is wiped once used; the callback then tells the owner dialog to
 * finish or to show the error. A page does not destroy itself: its links hide it and call the
 * owner, which replaces or releases it. The code page also counts down on a one-second timer, and
 * Resend appears when it reaches zero.
 */
#include "online/LoginPages.h"

#include "app/AccountService.h"
#include "app/Language.h"
#include "online/LoginDlg.h"
#include "platform/Controls.h"
#include "resources/ResourceIds.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/LoadingAnim.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int kDigits = 5;
constexpr UINT_PTR kCountdownTimer = 1;

void StyleLink(CLinkLabel* link, COLORREF normal, COLORREF hover, int align)
{
    if (!link)
        return;
    link->SetBkColors(RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255));
    link->SetTextColors(normal, hover, RGB(164, 164, 164));
    link->SetAlignment(align | CLinkLabel::kVCenter);
}

// What both pages share: a white ground, and the prompt, the template's text with the account in
// place of "%s", large and bold.
void DressPage(CDialog* page, QFont& font, const QString& account)
{
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, Qt::white);
    page->setPalette(p);
    CWnd* prompt = page->GetDlgItem(IDC_LOGIN_PAGE_PROMPT);
    auto* label = dynamic_cast<CQtControl*>(prompt)
                      ? qobject_cast<QLabel*>(static_cast<CQtControl*>(prompt)->GetQtWidget())
                      : nullptr;
    if (!label)
        return;
    font = page->font();
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setText(label->text().replace(QLatin1String("%s"), account));
}

// Overwrites a secret's characters before its memory is given back.
void Wipe(QString& secret)
{
    secret.fill(QChar(0));
    secret.clear();
}

struct LoginResult {
    bool signedIn = false;
};

// Runs a login on the page's worker; the account counts as signed in also when only the account
// information after it failed (the session is stored then).
void RunLogin(online::CBackgroundRequest& request, IAccountService* account, std::function<int()> login,
              std::function<void(bool)> done)
{
    request.Run<LoginResult>(
        [account, login](CTransferCallback*) {
            // IsSignedIn is asked after login() has returned, still on the worker. Without an
            // account service the pages' login yields 0 and the answer is false.
            const int result = login();
            return LoginResult{result == 1 || (account && account->IsSignedIn())};
        },
        [done](LoginResult r) { done(r.signedIn); });
}

} // namespace

CCodeDigitEdit::CCodeDigitEdit(CWnd* parent) : CBrxEdtBorderEdit(parent) { m_strCue = QStringLiteral(" "); }

// Judges one key at a time. QChar(8) is Backspace, which has to pass or a digit could not be
// erased. A paste of several characters is sorted out later by OnDigitChanged.
bool CCodeDigitEdit::AcceptChar(QChar ch, bool ctrl)
{
    if (ctrl)
        return true; // paste and the other editing keys
    return (ch >= u'0' && ch <= u'9') || ch == QChar(8) || ch == u'.';
}

bool CCodeDigitEdit::PaintClient(QPainter& g, const QRect& rc)
{
    g.fillRect(rc, Qt::white);
    QFont f = font();
    f.setPixelSize(20);
    f.setBold(true);
    g.setFont(f);
    g.setPen(ToQColor(RGB(125, 125, 125)));
    g.drawText(rc, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetWindowText());
    return true;
}

CAccountPwdDlg::CAccountPwdDlg(CWXLoginDlg* owner, IAccountService* account, QString accountName)
    : CDialogEx(IDD_LOGIN_PASSWORD_PAGE, owner), m_owner(owner), m_account(account),
      m_accountName(std::move(accountName))
{
    setObjectName(QStringLiteral("PasswordPage"));
}

CWnd* CAccountPwdDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDC_LOGIN_PASSWORD)
        return new CEnterEdit(this);
    return CDialogEx::CreateControl(item);
}

BOOL CAccountPwdDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    DressPage(this, m_promptFont, m_accountName);
    StyleLink(GetDlgItemAs<CLinkLabel>(IDC_LOGIN_PAGE_BACK), RGB(164, 164, 164), RGB(54, 168, 232), 0);
    StyleLink(GetDlgItemAs<CLinkLabel>(IDC_LOGIN_PAGE_OTHER_LOGIN), RGB(148, 64, 255), RGB(148, 64, 255), 0);
    if (auto* forgot = GetDlgItemAs<CLinkLabel>(IDC_LOGIN_PAGE_FORGOT)) {
        StyleLink(forgot, RGB(164, 164, 164), RGB(148, 64, 255), CLinkLabel::kRight);
        forgot->SetUnderline(1);
    }
    m_login = GetDlgItemAs<CBrxEdtHoverButton>(IDC_LOGIN_PAGE_LOGIN);
    if (m_login) {
        m_login->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        m_login->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
        m_login->EnableWindow(FALSE);
    }
    m_password = GetDlgItemAs<CBrxEdtBorderEdit>(IDC_LOGIN_PASSWORD);
    if (m_password) {
        m_password->m_strCue = LoadLangString(IDS_PASSWORD_CUE);
        m_password->GetLineEdit()->setEchoMode(QLineEdit::Password);
        m_password->SetFocus();
    }
    // A password of spaces is a password: Login follows the raw text.
    OnControlNotify(IDC_LOGIN_PASSWORD, EN_CHANGE, [this] {
        if (m_login && !Busy())
            m_login->EnableWindow(m_password && !m_password->GetWindowText().isEmpty());
    });
    OnControlNotify(IDC_LOGIN_PAGE_LOGIN, BN_CLICKED, [this] { OnLogin(); });
    OnControlNotify(IDC_LOGIN_PAGE_BACK, BN_CLICKED, [this] {
        ShowWindow(SW_HIDE);
        m_owner->ClosePasswordPage();
    });
    OnControlNotify(IDC_LOGIN_PAGE_OTHER_LOGIN, BN_CLICKED, [this] {
        ShowWindow(SW_HIDE);
        m_owner->ShowCodePage();
    });
    return FALSE;
}

void CAccountPwdDlg::OnLogin()
{
    if (!m_password || !m_login || Busy() || m_password->GetWindowText().isEmpty())
        return;
    SetButtonLoading(m_login, true);
    // The worker gets copies instead of this page, whose members and boxes belong to the
    // user-interface thread.
    IAccountService* account = m_account;
    const QString name = m_accountName;
    // RunLogin copies the callable; the shared pointer makes every copy refer to the one string
    // that Wipe clears. A string captured by value would be const inside the lambda and could not
    // be wiped there.
    auto secret = std::make_shared<QString>(m_password->GetWindowText());
    RunLogin(
        m_request, account,
        [account, name, secret] {
            const int result = account ? account->LoginWithPassword(name, *secret) : 0;
            Wipe(*secret);
            return result;
        },
        [this](bool signedIn) {
            // The spinner goes first: the error message is modal and would leave the page looking
            // busy behind it.
            SetButtonLoading(m_login, false);
            if (signedIn)
                m_owner->OnPasswordLoginDone();
            else
                m_owner->ShowSessionLoginError();
        });
}

CVeriyCodeDlg::CVeriyCodeDlg(CWXLoginDlg* owner, IAccountService* account, QString accountName)
    : CDialogEx(IDD_LOGIN_CODE_PAGE, owner), m_owner(owner), m_account(account), m_accountName(std::move(accountName))
{
    setObjectName(QStringLiteral("CodePage"));
}

// The login's callback uses this page, so the request is stopped before the page's members go.
CVeriyCodeDlg::~CVeriyCodeDlg() { m_request.Stop(); }

CWnd* CVeriyCodeDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.className.compare(QLatin1String("CCodeDigitEdit"), Qt::CaseInsensitive) == 0)
        return new CCodeDigitEdit(this);
    return CDialogEx::CreateControl(item);
}

// Takes an index from 0 to kDigits - 1. The boxes must have consecutive ids: Box(4) is
// IDC_LOGIN_CODE_DIGIT1 + 4, the last one.
CCodeDigitEdit* CVeriyCodeDlg::Box(int index) const
{
    return GetDlgItemAs<CCodeDigitEdit>(IDC_LOGIN_CODE_DIGIT1 + index);
}

BOOL CVeriyCodeDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    DressPage(this, m_promptFont, m_accountName);
    // The text is kept with its "%d": ShowCountdown overwrites the control each second and needs
    // the placeholder again.
    m_countdownText = GetDlgItemText(IDC_LOGIN_CODE_COUNTDOWN);
    ShowCountdown();
    for (int id : {IDC_LOGIN_PAGE_BACK, IDC_LOGIN_CODE_RESEND, IDC_LOGIN_PAGE_OTHER_LOGIN})
        StyleLink(GetDlgItemAs<CLinkLabel>(id), RGB(164, 164, 164), RGB(54, 168, 232), 0);
    if (CWnd* resend = GetDlgItem(IDC_LOGIN_CODE_RESEND))
        resend->ShowWindow(SW_HIDE);
    for (int i = 0; i < kDigits; ++i)
        OnControlNotify(IDC_LOGIN_CODE_DIGIT1 + i, EN_CHANGE, [this, i] { OnDigitChanged(i); });
    OnControlNotify(IDC_LOGIN_CODE_RESEND, BN_CLICKED, [this] { OnResend(); });
    OnControlNotify(IDC_LOGIN_PAGE_BACK, BN_CLICKED, [this] {
        ShowWindow(SW_HIDE);
        KillTimer(kCountdownTimer);
        m_secondsLeft = kCountdownSeconds;
        m_owner->CloseCodePage();
    });
    OnControlNotify(IDC_LOGIN_PAGE_OTHER_LOGIN, BN_CLICKED, [this] {
        ShowWindow(SW_HIDE);
        m_owner->ShowPasswordPage();
    });
    if (CCodeDigitEdit* first = Box(0))
        first->SetFocus();
    SetTimer(kCountdownTimer, 1000);
    return FALSE;
}

void CVeriyCodeDlg::ShowCountdown()
{
    SetDlgItemText(IDC_LOGIN_CODE_COUNTDOWN,
                   QString(m_countdownText).replace(QLatin1String("%d"), QString::number(m_secondsLeft)));
}

void CVeriyCodeDlg::OnTimer(UINT_PTR id)
{
    if (id == kCountdownTimer)
        Tick();
}

// With 1 second left the count goes to 0, the timer stops, Resend appears and the text shows 0.
// The test at the top keeps a late tick from taking the count below zero.
void CVeriyCodeDlg::Tick()
{
    if (m_secondsLeft <= 0)
        return;
    --m_secondsLeft;
    if (m_secondsLeft == 0) {
        KillTimer(kCountdownTimer);
        if (CWnd* resend = GetDlgItem(IDC_LOGIN_CODE_RESEND))
            resend->ShowWindow(SW_SHOW);
    }
    ShowCountdown();
}

// Starts the wait again at once, without knowing whether the code was sent. The timer has to be
// set anew because Tick stopped it at zero.
void CVeriyCodeDlg::OnResend()
{
    m_owner->ResendCode(m_accountName);
    m_secondsLeft = kCountdownSeconds;
    ShowCountdown();
    if (CWnd* resend = GetDlgItem(IDC_LOGIN_CODE_RESEND))
        resend->ShowWindow(SW_HIDE);
    SetTimer(kCountdownTimer, 1000);
}

// Moves the entry along the boxes after each change: an emptied box steps back, a filled one steps
// on, and a filled last box starts the login. Spreading digits changes other boxes and may call
// this again; m_distributing makes those inner calls return at once.
void CVeriyCodeDlg::OnDigitChanged(int index)
{
    CCodeDigitEdit* box = Box(index);
    if (!box || m_distributing)
        return;
    QString text = box->GetWindowText();
    if (text.size() > 1) {
        // A paste or a second digit: one digit per box from here on, other characters dropped.
        QString digits;
        for (QChar c : text)
            if (c >= u'0' && c <= u'9')
                digits += c;
        m_distributing = true;
        int i = index;
        // Pasting 12-345 into box 0 leaves the digits 12345, fills boxes 0 to 4 and ends with i =
        // 5. Digits beyond the last box are dropped: 12 pasted into box 4 fills only that box,
        // with 1.
        for (; i < kDigits && !digits.isEmpty(); ++i, digits.remove(0, 1))
            if (CCodeDigitEdit* b = Box(i))
                b->SetWindowText(digits.left(1));
        if (index < i && Box(index)->GetWindowText().isEmpty())
            Box(index)->SetWindowText(QString());
        m_distributing = false;
        // The last box filled becomes the current one, as if it had been typed into. A paste
        // without a digit into box 0 fills none, which gives -1.
        index = i - 1;
        if (index < 0)
            return;
        box = Box(index);
        text = box->GetWindowText();
    }
    if (text.isEmpty()) {
        // The digit in the box before is selected so that the next key replaces it. The first box
        // has nowhere to go back to and keeps the focus.
        if (index > 0) {
            Box(index - 1)->SetFocus();
            Box(index - 1)->SetSel(0, 1);
        }
        return;
    }
    if (index < kDigits - 1) {
        // The caret goes before a digit already there. With 8 in box 1, typing 3 makes 38, which
        // the branch above spreads out: 3 stays in box 1, 8 goes to box 2, and box 3 gets the
        // focus.
        Box(index + 1)->SetFocus();
        Box(index + 1)->SetSel(0, 0);
        return;
    }
    LoginWithCode();
}

// Filling the last box is enough to get here, so the length tells whether the earlier ones are
// filled: with box 2 empty the code has 4 characters and nothing is sent.
void CVeriyCodeDlg::LoginWithCode()
{
    if (Busy())
        return;
    auto code = std::make_shared<QString>();
    for (int i = 0; i < kDigits; ++i)
        *code += Box(i) ? Box(i)->GetWindowText() : QString();
    if (code->size() != kDigits)
        return; // a box is still empty
    if (!m_loading) {
        m_loading = new CBrxEdtLoadingAnim(CBrxEdtLoadingAnim::kLoading, this);
        m_loading->setGeometry((width() - 120) / 2, (height() - 120) / 2, 120, 120);
    }
    m_loading->ShowWindow(SW_SHOW);
    m_loading->raise();
    KillTimer(kCountdownTimer);
    IAccountService* account = m_account;
    const QString name = m_accountName;
    RunLogin(
        m_request, account,
        [account, name, code] {
            const int result = account ? account->LoginWithCode(name, *code) : 0;
            Wipe(*code);
            return result;
        },
        [this](bool signedIn) {
            if (m_loading) {
                m_loading->ShowWindow(SW_HIDE);
                // deleteLater leaves the pointer set, so it is nulled here; the next attempt then
                // builds a new animation.
                m_loading->deleteLater();
                m_loading = nullptr;
            }
            if (signedIn) {
                if (CWnd* countdown = GetDlgItem(IDC_LOGIN_CODE_COUNTDOWN))
                    countdown->ShowWindow(SW_HIDE);
                m_owner->OnLoginDone();
            } else {
                m_owner->ShowSessionLoginError();
            }
        });
}

#include "moc_LoginPages.cpp"
