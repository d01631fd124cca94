#pragma once
// The small popup under the title bar's account button while an account is signed in: who is
// signed in, and Logout. A click on the header opens the program's website; a click outside
// closes the popup.
#include "online/BackgroundRequest.h"
#include "platform/Dialog.h"

#include <QFont>
#include <QImage>
#include <functional>

class CBrxEdtLoadingAnim;
class IAccountService;

class CBrxEdtAccountDlg : public CDialogEx {
    Q_OBJECT
public:
    CBrxEdtAccountDlg(IAccountService* account, CWnd* parent = nullptr);

    CRect m_rcAnchor;      // the account button in screen coordinates; empty: not moved
    QString m_strUserName; // the header's first line
    // Called after Logout, on the UI thread (the main window relabels its button).
    std::function<void()> m_onLoggedOut;

    BOOL OnInitDialog() override;
    void OnLogout();
    bool Busy() const { return m_request.Busy(); }

protected:
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;

private:
    void PlaceUnderAnchor();

    IAccountService* m_account;
    QFont m_linkFont;
    CBrxEdtLoadingAnim* m_loading = nullptr;
    online::CBackgroundRequest m_request{this};
};

// The popup's left edge for a popup of width w centred under anchor, pulled left so that it ends
// 8 pixels inside the main window's right edge when it would reach or pass it.
int AccountPopupLeft(const CRect& anchor, int width, int mainRight);
