/*
 * Opens the login dialog or the account popup modally, so both functions return only after the
 * dialogs have closed; a null account opens nothing.
 */
#include "online/AccountUi.h"

#include "app/AccountService.h"
#include "online/AccountPopup.h"
#include "online/LoginDlg.h"

int ShowLoginDialog(IAccountService* account, CWnd* parent)
{
    if (!account)
        return IDCANCEL;
    CWXLoginDlg dlg(account, parent);
    dlg.m_emailPhoneOnly = 1;
    dlg.m_afterLogin = 0;
    return int(dlg.DoModal());
}

void ShowAccountPopupOrLogin(IAccountService* account, CWnd* frame, const CRect& anchor,
                             const std::function<void()>& loggedOut)
{
    if (!account)
        return;
    if (!account->IsSignedIn()) {
        CWXLoginDlg dlg(account, frame);
        dlg.m_emailPhoneOnly = 1;
        // The password page ends with the button relabelled; a code login opens the popup.
        if (dlg.DoModal() != IDOK || !dlg.CodeLoginEnded() || !account->IsSignedIn())
            return;
    }
    CBrxEdtAccountDlg popup(account, frame);
    // All three fields are set before DoModal, because the popup reads its name and anchor while
    // it initialises.
    popup.m_rcAnchor = anchor;
    popup.m_strUserName = account->GetUserName();
    popup.m_onLoggedOut = loggedOut;
    popup.DoModal();
}
