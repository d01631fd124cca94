#pragma once
// The two pages that replace the login dialog's right part after Continue: the password page and
// the verification-code page with its five digit boxes and the resend countdown. The logins run
// off the user-interface thread; the pages hand success and failure to their dialog.
#include "online/BackgroundRequest.h"
#include "platform/Dialog.h"
#include "ui/controls/BorderEdit.h"

#include <QFont>

class CBrxEdtHoverButton;
class CBrxEdtLoadingAnim;
class CWXLoginDlg;
class IAccountService;

// An account or password box whose Enter reaches its dialog (Continue, Login).
class CEnterEdit : public CBrxEdtBorderEdit {
    Q_OBJECT
public:
    using CBrxEdtBorderEdit::CBrxEdtBorderEdit;

protected:
    bool SwallowsEnter() const override { return false; }
};

// One digit of the verification code: takes ASCII digits (and Backspace) only, draws it large.
class CCodeDigitEdit : public CBrxEdtBorderEdit {
    Q_OBJECT
public:
    explicit CCodeDigitEdit(CWnd* parent);

protected:
    bool AcceptChar(QChar ch, bool ctrl) override;
    bool PaintClient(QPainter& g, const QRect& rc) override;
};

class CAccountPwdDlg : public CDialogEx {
    Q_OBJECT
public:
    CAccountPwdDlg(CWXLoginDlg* owner, IAccountService* account, QString accountName);

    BOOL OnInitDialog() override;
    void OnOK() override { OnLogin(); }
    void OnLogin();
    bool Busy() const { return m_request.Busy(); }

protected:
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    CWXLoginDlg* m_owner;
    IAccountService* m_account;
    QString m_accountName;
    QFont m_promptFont;
    CBrxEdtBorderEdit* m_password = nullptr;
    CBrxEdtHoverButton* m_login = nullptr;
    online::CBackgroundRequest m_request{this};
};

class CVeriyCodeDlg : public CDialogEx {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 180;

    CVeriyCodeDlg(CWXLoginDlg* owner, IAccountService* account, QString accountName);
    ~CVeriyCodeDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    // One second of the resend countdown (the page's timer calls it; tests drive it).
    void Tick();
    int SecondsLeft() const { return m_secondsLeft; }
    bool Busy() const { return m_request.Busy(); }

protected:
    void OnTimer(UINT_PTR id) override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void OnDigitChanged(int index);
    void OnResend();
    void LoginWithCode();
    void ShowCountdown();
    CCodeDigitEdit* Box(int index) const;

    CWXLoginDlg* m_owner;
    IAccountService* m_account;
    QString m_accountName;
    QFont m_promptFont;
    QString m_countdownText;
    int m_secondsLeft = kCountdownSeconds;
    bool m_distributing = false;
    CBrxEdtLoadingAnim* m_loading = nullptr;
    online::CBackgroundRequest m_request{this};
};
