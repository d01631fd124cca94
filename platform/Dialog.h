#pragma once
// Dialogs built from the templates in resources/dialogs: a top-level window (or a child, for
// templates styled "child") whose controls are made through the control-class registry and
// addressed by control id. DoModal runs a nested event loop until EndDialog.

#include "platform/Resources.h"
#include "platform/Wnd.h"

#include <functional>
#include <map>
#include <memory>

class QEventLoop;

// Makes one control of a template as a child of parent (Qt parent ownership). The dialog sets
// the control id, geometry and text afterwards.
using ControlFactory = std::function<CWnd*(const DialogControlTemplate& item, CWnd* parent)>;

// Registers (or replaces) the factory of a control class name (case-insensitive). The Qt-based
// defaults for button, checkbox, radio, static, edit, combobox, slider and progress are
// registered when the registry is first used.
void RegisterControlClass(const QString& className, ControlFactory factory);
bool IsControlClassRegistered(const QString& className);
// Makes a control of the item's class; a class nobody registered gives a plain window (and a
// warning) so that its id still resolves.
CWnd* CreateTemplateControl(const DialogControlTemplate& item, CWnd* parent);

class CDialog;
// Called for every dialog once its controls exist and before OnInitDialog (the language layer
// translates texts here). An empty function removes the hook.
void SetDialogInitHook(std::function<void(CDialog* dialog, UINT templateId)> hook);

class CDialog : public CWnd {
    Q_OBJECT
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; the result is the code given to EndDialog (IDCANCEL when the
    // loop ended another way, -1 when the template is missing).
    virtual INT_PTR DoModal();
    // Modeless: builds the window, runs OnInitDialog and leaves showing to the caller.
    virtual BOOL Create(UINT templateId = 0, CWnd* parent = nullptr);
    // Ends a modal loop with that result; hides a modeless dialog.
    void EndDialog(int result);

    UINT GetTemplateId() const { return m_templateId; }
    std::shared_ptr<const DialogTemplate> GetTemplate() const { return m_template; }
    bool IsModal() const { return m_loop != nullptr; }

    // Dialog units to pixels with this dialog's font (horizontal by a quarter of the average
    // character width, vertical by an eighth of the character height).
    void MapDialogRect(CRect* rc) const;
    CSize DialogBaseUnits() const;

    // The control with that id as the given type, or null.
    template <class T> T* GetDlgItemAs(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;

    // The default (Enter) button's id.
    void SetDefID(int id) { m_defId = id; }
    int GetDefID() const { return m_defId; }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // End the dialog; a page inside another dialog hands Enter and Escape to that dialog instead,
    // as its default button and its Cancel.
    virtual void OnOK();
    virtual void OnCancel();
    // The dialog this one is a page of: the nearest dialog around it, or null for a window of its
    // own.
    CDialog* HoldingDialog() const;
    // Makes one template control; dialogs override it to make their own control types.
    virtual CWnd* CreateControl(const DialogControlTemplate& item);
    void OnClose() override { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

    // Notification handler for (control id, notification code), e.g. (1001, EN_CHANGE). A
    // BN_CLICKED without one of these is routed as a command through the handler tables.
    void OnControlNotify(int id, UINT code, std::function<void()> fn);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    using CCmdTarget::OnCommand;

    void keyPressEvent(QKeyEvent* e) override;

private:
    bool BuildFromTemplate();
    void EnsureWindowTitle();
    // Enter: the focused push button, else the enabled default button.
    void PressDefaultButton();

    UINT m_templateId;
    std::shared_ptr<const DialogTemplate> m_template;
    bool m_built = false;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
    bool m_ended = false;
    int m_defId = IDOK;
    std::map<std::pair<int, UINT>, std::function<void()>> m_notify;
};

// The extended dialog class; the same as CDialog here.
class CDialogEx : public CDialog {
    Q_OBJECT
public:
    using CDialog::CDialog;
};
