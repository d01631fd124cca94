#pragma once
// Message boxes with the classic MB_* flags and ID* results, over QMessageBox.

#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class CWnd;

constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
               MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0, MB_DEFMASK = 0xF00;

// Shows a modal message box over parent (or the main window) and returns the button chosen
// (IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE). Closing it with Esc or the close
// box gives IDCANCEL where there is a Cancel button, else the only/"No" answer.
int MessageBox(CWnd* parent, const QString& text, const QString& caption, UINT type = MB_OK);
// As MessageBox with a check box under the text ("Don't ask me again"); *checked tells whether
// the user left it ticked. Boxes answered by a responder leave it unticked.
int MessageBoxWithCheck(CWnd* parent, const QString& text, const QString& caption, UINT type, const QString& checkText,
                        bool* checked);
// As MessageBox with the application's name as caption and its main window as parent.
int AfxMessageBox(const QString& text, UINT type = MB_OK);

// A responder that answers message boxes without showing them (scripted runs and tests);
// an empty function restores the real boxes. It receives the text, caption and type.
using MessageBoxResponder = std::function<int(const QString& text, const QString& caption, UINT type)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
