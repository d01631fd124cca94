/*
 * Turns a dialog template into a live window and runs it, either in a nested event loop or
 * modeless. DoModal and Create build the controls once through the shared control registry, then
 * call OnInitDialog; DoModal also waits in its loop until EndDialog stores a result and stops it.
 * Escape, closing and the default button meet in OnCommand, which falls back to OnOK or OnCancel
 * if nothing earlier takes the command. A dialog embedded in another passes those two on to the
 * dialog around it.
 */
#include "platform/Dialog.h"

#include "platform/DialogRowFit.h"

#include "platform/AppScoped.h"
#include "platform/Controls.h"
#include "platform/WinApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <mutex>

namespace {

class ControlRegistry {
public:
    ControlRegistry() = default;
    std::map<QString, ControlFactory> factories;
    bool defaultsDone = false;
    std::function<void(CDialog*, UINT)> initHook;
};

ControlRegistry& Registry()
{
    ControlRegistry& r = AppScoped<ControlRegistry>();
    if (!r.defaultsDone) {
        // The flag goes up before the defaults are registered: RegisterControlClass comes back
        // through Registry(), and with the flag still down that call would start the registration
        // again without end.
        r.defaultsDone = true;
        RegisterDefaultControlClasses();
    }
    return r;
}

} // namespace

void RegisterControlClass(const QString& className, ControlFactory factory)
{
    Registry().factories[className.toLower()] = std::move(factory);
}

void SetDialogInitHook(std::function<void(CDialog*, UINT)> hook) { Registry().initHook = std::move(hook); }

bool IsControlClassRegistered(const QString& className) { return Registry().factories.count(className.toLower()) != 0; }

CWnd* CreateTemplateControl(const DialogControlTemplate& item, CWnd* parent)
{
    auto& f = Registry().factories;
    // Factories are stored under lower-case names and the item's name is looked up as it stands,
    // so it has to be lower-case already. A factory that returns null ends in the plain window
    // below.
    if (auto it = f.find(item.className); it != f.end())
        if (CWnd* w = it->second(item, parent))
            return w;
    qWarning("dialog control %d: no control class \"%s\"", item.id, qPrintable(item.className));
    return new CWnd(parent);
}

// ---- CDialog

CDialog::CDialog(UINT templateId, CWnd* parent) : CWnd(parent, Qt::Dialog), m_templateId(templateId) {}

CDialog::~CDialog()
{
    // A dialog deleted during DoModal has to release the loop waiting there; DoModal then finds
    // its QPointer null and returns IDCANCEL without touching a member.
    if (m_loop)
        m_loop->exit(IDCANCEL);
}

CSize CDialog::DialogBaseUnits() const
{
    const QFontMetrics fm(font());
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The width of 52 letters is halved in two steps so that the average rounds to the nearest
    // pixel: 390 gives 390 / 26 = 15, then (15 + 1) / 2 = 8 for a true average of 7.5.
    const int avg = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
    return CSize(std::max(1, avg), std::max(1, fm.height()));
}

void CDialog::MapDialogRect(CRect* rc) const
{
    if (!rc)
        return;
    const CSize base = DialogBaseUnits();
    // Adding half the divisor with the sign of v rounds halves away from zero: with base.cx 7, 50
    // units give (350 + 2) / 4 = 88 and -50 give -88.
    auto mx = [&](int v) { return int((qint64(v) * base.cx + (v >= 0 ? 2 : -2)) / 4); };
    auto my = [&](int v) { return int((qint64(v) * base.cy + (v >= 0 ? 4 : -4)) / 8); };
    *rc = CRect(mx(rc->left), my(rc->top), mx(rc->right), my(rc->bottom));
}

bool CDialog::BuildFromTemplate()
{
    if (m_built)
        return true;
    m_template = LoadDialogTemplate(m_templateId);
    if (!m_template) {
        qWarning("dialog %u: no template", m_templateId);
        return false;
    }
    // Set only once a template is found, so a failed build can be tried again, while a second
    // DoModal or Create keeps the controls it has.
    m_built = true;
    const DialogTemplate& t = *m_template;
    if (t.HasStyle(QStringLiteral("child")))
        setWindowFlags(Qt::Widget);
    QFont f = QApplication::font();
    if (!t.fontFace.isEmpty())
        f.setFamily(t.fontFace);
    if (t.fontPoints > 0)
        f.setPointSize(t.fontPoints);
    // The font has to be in place before the first MapDialogRect, which measures it to turn
    // template units into pixels.
    setFont(f);
    setWindowTitle(t.text);

    CRect size(0, 0, t.width, t.height);
    MapDialogRect(&size);
    resize(size.Width(), size.Height());
    if (!t.HasStyle(QStringLiteral("resizable")) && !t.HasStyle(QStringLiteral("child")))
        setFixedSize(size.Width(), size.Height());

    QButtonGroup* radios = nullptr;
    for (const DialogControlTemplate& item : t.controls) {
        CWnd* w = CreateControl(item);
        if (!w)
            continue;
        w->SetDlgCtrlID(item.id);
        CRect rc(item.x, item.y, item.x + item.width, item.y + item.height);
        MapDialogRect(&rc);
        w->setGeometry(rc.ToQt());
        if (!item.text.isEmpty())
            w->SetWindowText(item.text);
        if (item.HasStyle(QStringLiteral("disabled")))
            w->setEnabled(false);
        if (item.HasStyle(QStringLiteral("hidden")))
            w->hide();
        else
            w->show();
        if (item.className == QLatin1String("defpushbutton") || item.HasStyle(QStringLiteral("default")))
            m_defId = item.id;
        // Radio buttons exclude each other within a run started by one styled "group".
        if (auto* b = dynamic_cast<CButton*>(w); b && b->GetKind() == CButton::Kind::Radio) {
            if (!radios || item.HasStyle(QStringLiteral("group")))
                radios = new QButtonGroup(this);
            b->GetQtButton()->setAutoExclusive(false);
            radios->addButton(b->GetQtButton());
        } else {
            radios = nullptr;
        }
    }
    // The style frames the default button, so that the user sees what Enter presses.
    if (auto* def = dynamic_cast<CButton*>(GetDlgItem(m_defId)); def && def->GetKind() == CButton::Kind::Push)
        if (auto* push = qobject_cast<QPushButton*>(def->GetQtButton()))
            push->setDefault(true);
    if (const auto& hook = Registry().initHook)
        hook(this, m_templateId);
    return true;
}

CWnd* CDialog::CreateControl(const DialogControlTemplate& item) { return CreateTemplateControl(item, this); }

INT_PTR CDialog::DoModal()
{
    if (!BuildFromTemplate())
        return -1;
    m_ended = false;
    m_result = IDCANCEL;
    // OnInitDialog or a handler run by the loop may delete the dialog, so the pointer is checked
    // after both before a member is used.
    QPointer<CDialog> self(this);
    setWindowModality(Qt::ApplicationModal);
    OnInitDialog();
    if (!self)
        return IDCANCEL;
    FitRowTexts(this);
    EnsureWindowTitle();
    // EndDialog called from OnInitDialog finds no loop to stop; m_ended keeps the dialog from
    // being shown and waiting for an end that has already come.
    if (!m_ended) {
        show();
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (!self)
            return IDCANCEL;
        m_loop = nullptr;
    }
    hide();
    return m_result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (templateId)
        m_templateId = templateId;
    // The flags are passed along because the one-argument setParent would reset them and turn a
    // top-level dialog into an embedded widget.
    if (parent && parent != parentWidget())
        setParent(parent, windowFlags());
    if (!BuildFromTemplate())
        return FALSE;
    OnInitDialog();
    EnsureWindowTitle();
    return TRUE;
}

void CDialog::EnsureWindowTitle()
{
    // Task switchers and screen readers name a window by its title: a drawn dialog without a
    // caption of its own is named after the program.
    if (isWindow() && windowTitle().isEmpty())
        if (CWinApp* app = AfxGetApp())
            setWindowTitle(app->GetAppName());
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->exit(result);
    hide();
}

void CDialog::SetDlgItemText(int id, const QString& text)
{
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowText(text);
}

QString CDialog::GetDlgItemText(int id) const
{
    CWnd* w = GetDlgItem(id);
    return w ? w->GetWindowText() : QString();
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    if (auto* b = GetDlgItemAs<CButton>(id))
        b->SetCheck(int(check));
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    auto* b = GetDlgItemAs<CButton>(id);
    return b ? UINT(b->GetCheck()) : BST_UNCHECKED;
}

void CDialog::OnControlNotify(int id, UINT code, std::function<void()> fn) { m_notify[{id, code}] = std::move(fn); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A handler set for this id and code wins over command routing, and routing wins over the
    // built-in OK and Cancel. A handler on (IDOK, BN_CLICKED) therefore replaces OnOK unless it
    // calls it.
    if (auto it = m_notify.find({id, code}); it != m_notify.end()) {
        auto fn = it->second; // the handler may replace its own entry
        fn();
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    if (OnCmdMsg(UINT(id), nullptr))
        return TRUE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        PressDefaultButton();
        e->accept();
        return;
    }
    CWnd::keyPressEvent(e);
}

void CDialog::PressDefaultButton()
{
    // Enter on a focused push button presses that button, as the desktop's dialogs do; the
    // default button answers only when focus is elsewhere.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && isAncestorOf(focused) && focused->isEnabled()) {
        focused->click();
        return;
    }
    CWnd* def = GetDlgItem(m_defId);
    // A default id without a control is still sent, so Enter can reach OnOK in a dialog with no OK
    // button; a disabled default button swallows the key.
    if (!def || def->isEnabled())
        SendMessage(WM_COMMAND, MAKEWPARAM(m_defId, BN_CLICKED), LPARAM(def));
}

CDialog* CDialog::HoldingDialog() const
{
    // A dialog with its own loop has to end itself even when it is embedded, or its DoModal would
    // go on waiting.
    if (isWindow() || IsModal())
        return nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<CDialog*>(w))
            return dialog;
    return nullptr;
}

void CDialog::OnOK()
{
    // Ending a page would only hide it and leave a hole in its dialog.
    if (CDialog* holder = HoldingDialog())
        holder->PressDefaultButton();
    else
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    // Sent as a command rather than by calling OnCancel, so the holder's notification handlers and
    // command routing get their say first.
    if (CDialog* holder = HoldingDialog())
        holder->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else
        EndDialog(IDCANCEL);
}

#include "moc_Dialog.cpp"
