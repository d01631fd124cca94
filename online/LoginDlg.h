#pragma once
// The "Login" dialog: an account box (e-mail address or mobile number) and Continue, which asks
// the service about the account and opens the password page or, after sending a code, the
// verification-code page. Requests run off the user-interface thread while Continue spins; the
// dialog ends with IDOK once the account is signed in.
#include "online/BackgroundRequest.h"
#include "platform/Dialog.h"

#include <QFont>
#include <QImage>
#include <memory>

class CAccountPwdDlg;
class CBrxEdtBorderEdit;
class CBrxEdtHoverButton;
class CQrCodeWnd;
class CVeriyCodeDlg;
class IAccountService;

class CWXLoginDlg : public CDialogEx {
    Q_OBJECT
public:
    CWXLoginDlg(IAccountService* account, CWnd* parent = nullptr);
    ~CWXLoginDlg() override;

    // 1: after a code login the caller opens the account popup; 0: only the button is relabelled.
    int m_afterLogin = 1;
    // 1: the account login only; 0: also the QR-code login, under two tabs.
    int m_emailPhoneOnly = 0;
    // The QR code's poll timing (tests shorten it).
    int m_qrPollIntervalMs = 1500;

    BOOL OnInitDialog() override;
    void OnOK() override { OnContinue(); }
    void OnContinue();

    // Called by the pages.
    void ShowPasswordPage();
    void ShowCodePage();
    void ClosePasswordPage();
    void CloseCodePage();
    void OnPasswordLoginDone();
    void OnLoginDone();
    void ShowSessionLoginError();
    // Sends a code to the account again (the code page's Resend), off the UI thread.
    void ResendCode(const QString& account);

    // True when the dialog ended after a code (not a password) login.
    bool CodeLoginEnded() const { return m_codeLoginEnded; }
    CAccountPwdDlg* PasswordPage() const { return m_passwordPage.get(); }
    CQrCodeWnd* QrWindow() const { return m_qr; }
    // 1 QR-code login, 2 account login.
    void ShowLoginMode(int mode);
    int GetMode() const { return m_mode; }
    CVeriyCodeDlg* CodePage() const { return m_codePage.get(); }
    bool Busy() const { return m_request.Busy(); }

protected:
    void OnPaint() override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    enum class Next { Nothing, PasswordPage, CodePage, Unreachable };
    void OnAccountChanged();
    void ShowFirstPage(bool show);
    template <class Page> void PlacePage(Page& page);
    QString AccountText() const;

    IAccountService* m_account;
    CBrxEdtBorderEdit* m_accountBox = nullptr;
    CBrxEdtHoverButton* m_continue = nullptr;
    std::unique_ptr<CAccountPwdDlg> m_passwordPage;
    std::unique_ptr<CVeriyCodeDlg> m_codePage;
    QImage m_logo;
    CQrCodeWnd* m_qr = nullptr; // child window, owned by Qt
    int m_mode = 1;
    bool m_codeLoginEnded = false;
    online::CBackgroundRequest m_request{this};
    online::CBackgroundRequest m_resend{this};
    // The licence and privacy link's type: the dialog's, smaller when a translation is too long
    // for the link's one line.
    QFont m_termsFont;
};

// Shows the button's spinner and disables it while a request runs.
void SetButtonLoading(CBrxEdtHoverButton* button, bool on);
// The message for the session's last login error.
QString LoginErrorMessage(int errorCode);
