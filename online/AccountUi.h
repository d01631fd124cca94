#pragma once
// What the main window and the cloud features open for the account: the login dialog, and the
// account button's popup or login dialog.
#include "platform/WinTypes.h"

#include <functional>

class CWnd;
class IAccountService;

// Runs the login dialog (e-mail or mobile number) modally; IDOK once an account is signed in.
int ShowLoginDialog(IAccountService* account, CWnd* parent);
// The account button: the popup under it while signed in, else the login dialog, after whose
// code login the popup follows. loggedOut runs after a Logout from the popup.
void ShowAccountPopupOrLogin(IAccountService* account, CWnd* frame, const CRect& anchor,
                             const std::function<void()>& loggedOut);
