/*
 * Turns a word of MB_* flags into a modal QMessageBox and maps the button clicked back to its ID*
 * value. AfxMessageBox goes through MessageBox, and that through MessageBoxWithCheck, so the
 * responder test and the reading of flags happen in one place. An installed responder answers
 * first, before any widget is created. Otherwise the list from ButtonsFor drives every later step:
 * the buttons shown, the default, the Escape choice, the object names and the result.
 */
#include "platform/MessageBox.h"

#include "platform/AppScoped.h"
#include "platform/Messages.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ResponderSlot {
    MessageBoxResponder fn;
};

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int id;
};

// The order of each list matters, because the MB_DEFBUTTON* flags count positions in it. Unlisted
// types fall to the single OK, so the list is never empty and size() - 1 in the caller cannot
// wrap.
std::vector<ButtonChoice> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

} // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) { AppScoped<ResponderSlot>().fn = std::move(responder); }

int MessageBox(CWnd* parent, const QString& text, const QString& caption, UINT type)
{
    return MessageBoxWithCheck(parent, text, caption, type, QString(), nullptr);
}

int MessageBoxWithCheck(CWnd* parent, const QString& text, const QString& caption, UINT type, const QString& checkText,
                        bool* checked)
{
    // Cleared before the responder test, so a box answered by a responder also reports the check
    // box as unticked.
    if (checked)
        *checked = false;
    // An empty function tests false and lets the real box through. The responder's number is
    // returned as it is, without a check against the buttons of this type.
    if (const auto& fn = AppScoped<ResponderSlot>().fn)
        return fn(text, caption, type);

    QMessageBox box(parent);
    QCheckBox* check = nullptr;
    if (!checkText.isEmpty()) {
        // The box owns the check box and both end with this call, so the tick has to be read
        // before returning.
        check = new QCheckBox(checkText, &box);
        box.setCheckBox(check);
    }
    box.setText(text);
    // A box without a caption of its own is named after the program, as task switchers and
    // screen readers show it.
    CWinApp* app = AfxGetApp();
    box.setWindowTitle(!caption.isEmpty() || !app ? caption : app->GetAppName());
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    const auto choices = ButtonsFor(type);
    QMessageBox::StandardButtons buttons;
    for (const ButtonChoice& s : choices)
        buttons |= s.button;
    box.setStandardButtons(buttons);
    // The flag becomes an index limited to the last button: MB_YESNO | MB_DEFBUTTON2 gives 0x100
    // >> 8 = 1, the No button, while MB_DEFBUTTON3 on the same box gives min(2, 1) = 1, No again.
    const size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, choices.size() - 1);
    box.setDefaultButton(choices[def].button);
    // Escape: Cancel where there is one, otherwise the single OK button.
    for (const ButtonChoice& s : choices)
        if (s.id == IDCANCEL || choices.size() == 1)
            box.setEscapeButton(s.button);
    // The driver picks buttons by their ID* value through the object name.
    for (const ButtonChoice& s : choices)
        if (QAbstractButton* b = box.button(s.button))
            b->setObjectName(QStringLiteral("id_%1").arg(s.id));
    box.exec();
    if (check && checked)
        *checked = check->isChecked();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonChoice& s : choices)
        if (clicked && clicked == box.button(s.button))
            return s.id;
    // Closed without a button (close box, quit while open).
    for (const ButtonChoice& s : choices)
        if (s.id == IDCANCEL)
            return IDCANCEL;
    return choices.size() == 1 ? choices[0].id : IDNO;
}

int AfxMessageBox(const QString& text, UINT type)
{
    CWinApp* app = AfxGetApp();
    return MessageBox(AfxGetMainWnd(), text, app ? app->GetAppName() : QString(), type);
}
