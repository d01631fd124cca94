/*
 * Keeps the state of menu items in Qt's own objects: the command id is the action's data, and
 * check, enabled state and text are read back from the action. A template is filled in
 * recursively, then the hook runs over the finished menu. Changes to an item find it through
 * ItemAction, either by position in this menu or by id through the sub-menus too. Showing a menu
 * first asks the owner's handlers for item states, then waits for a choice and returns or posts
 * its id.
 */
#include "platform/Menu.h"

#include "platform/AppScoped.h"
#include "platform/CmdTarget.h"
#include "platform/Wnd.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr UINT kTextOnly = 0x8000; // ModifyMenu: keep the id

UINT ActionId(const QAction* a) { return a->data().toUInt(); }

// Applies an update-UI request to a menu item.
class CMenuItemCmdUI : public CCmdUI {
public:
    explicit CMenuItemCmdUI(QAction* a) : CCmdUI(ActionId(a)), m_action(a) {}
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        m_action->setEnabled(on != 0);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        m_action->setCheckable(true);
        m_action->setChecked(check != 0);
    }
    void SetText(const QString& text) override
    {
        CCmdUI::SetText(text);
        m_action->setText(text);
    }

private:
    QAction* m_action;
};

struct MenuHookSlot {
    std::function<void(CMenu*, UINT)> hook;
};

} // namespace

void SetMenuLoadHook(std::function<void(CMenu*, UINT)> hook) { AppScoped<MenuHookSlot>().hook = std::move(hook); }

CMenu::CMenu() = default;
CMenu::CMenu(QMenu* borrowed) : m_menu(borrowed) {}

CMenu::~CMenu() { DestroyMenu(); }

// The sub-menu objects only borrow their QMenu, so clearing them deletes none; deleting the owned
// QMenu takes its child menus along. The QPointer is already null if Qt deleted the menu earlier.
BOOL CMenu::DestroyMenu()
{
    m_subMenus.clear();
    if (m_owned && m_menu)
        delete m_menu.data();
    m_menu = nullptr;
    m_owned = false;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    DestroyMenu();
    m_menu = new QMenu();
    m_owned = true;
    return TRUE;
}

void CMenu::Fill(QMenu* menu, const std::vector<MenuItemTemplate>& items)
{
    for (const MenuItemTemplate& it : items) {
        switch (it.kind) {
        case MenuItemTemplate::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItemTemplate::Kind::Popup: {
            QMenu* sub = menu->addMenu(it.text);
            sub->menuAction()->setData(it.id);
            Fill(sub, it.items);
            break;
        }
        case MenuItemTemplate::Kind::Item: {
            QAction* a = menu->addAction(it.text);
            a->setData(it.id);
            if (it.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            a->setEnabled(!it.grayed);
            break;
        }
        }
    }
}

BOOL CMenu::LoadMenu(UINT id)
{
    // The template is looked up before CreatePopupMenu throws away the old menu, so an unknown id
    // leaves the current one in place.
    auto t = LoadMenuTemplate(id);
    if (!t)
        return FALSE;
    CreatePopupMenu();
    Fill(m_menu, t->items);
    if (const auto& hook = AppScoped<MenuHookSlot>().hook)
        hook(this, id);
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int pos)
{
    if (!m_menu)
        return nullptr;
    const auto actions = m_menu->actions();
    if (pos < 0 || pos >= actions.size())
        return nullptr;
    QMenu* sub = actions[pos]->menu();
    if (!sub)
        return nullptr;
    // One CMenu is kept per QMenu, so asking again gives the same pointer; it ends when DeleteMenu
    // removes the pop-up or this menu is destroyed or reloaded.
    auto& slot = m_subMenus[sub];
    if (!slot)
        slot.reset(new CMenu(sub));
    return slot.get();
}

int CMenu::GetMenuItemCount() const { return m_menu ? int(m_menu->actions().size()) : -1; }

UINT CMenu::GetMenuItemID(int pos) const
{
    if (!m_menu)
        return kMenuError;
    const auto actions = m_menu->actions();
    if (pos < 0 || pos >= actions.size() || actions[pos]->menu())
        return kMenuError;
    return actions[pos]->isSeparator() ? 0 : ActionId(actions[pos]);
}

// Searches depth first in menu order, so the first of two equal ids wins. A pop-up's own id is not
// compared, which leaves pop-ups to be reached by position; separators are passed over because
// their unset data would match id 0.
QAction* CMenu::FindAction(UINT id) const
{
    if (!m_menu)
        return nullptr;
    std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                if (QAction* f = find(a->menu()))
                    return f;
            } else if (!a->isSeparator() && ActionId(a) == id) {
                return a;
            }
        }
        return nullptr;
    };
    return find(m_menu);
}

QAction* CMenu::ItemAction(UINT item, UINT flags) const
{
    if (!m_menu)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        const auto actions = m_menu->actions();
        return int(item) >= 0 && int(item) < actions.size() ? actions[int(item)] : nullptr;
    }
    return FindAction(item);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    QAction* a = ItemAction(item, flags);
    if (!a)
        return kMenuError;
    UINT state = 0;
    if (a->isChecked())
        state |= MF_CHECKED;
    if (!a->isEnabled())
        state |= MF_GRAYED;
    if (a->isSeparator())
        state |= MF_SEPARATOR;
    if (a->menu())
        state |= MF_POPUP;
    return state;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags)
{
    QAction* a = ItemAction(item, flags);
    if (!a)
        return kMenuError;
    const UINT prev = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    a->setCheckable(true);
    a->setChecked((flags & MF_CHECKED) != 0);
    return prev;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    QAction* a = ItemAction(item, flags);
    if (!a)
        return kMenuError;
    const UINT prev = a->isEnabled() ? MF_ENABLED : MF_GRAYED;
    a->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return prev;
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags)
{
    QAction* a = ItemAction(item, flags);
    if (!a)
        return FALSE;
    // ItemAction finds a pop-up only by position, so its entry is in this menu's own map; erasing
    // it ends the pointer GetSubMenu gave out.
    if (QMenu* sub = a->menu())
        m_subMenus.erase(sub);
    // An item found by id may sit in a sub-menu, so the menu showing it is looked up among the
    // action's associated objects, leaving out the pop-up the action itself opens.
    QMenu* holder = nullptr;
    for (QObject* w : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(w); m && m != a->menu())
            holder = m;
    if (holder)
        holder->removeAction(a);
    if (QMenu* sub = a->menu(); sub && sub->parent() == holder)
        sub->deleteLater();
    // A plain item belongs to its holder and is deleted here; a pop-up's action belongs to its own
    // QMenu and goes with that.
    if (a->parent() == holder)
        delete a;
    return TRUE;
}

// A null before makes insertAction append, which happens for kMenuError and for an item that is
// not found. An id found in a sub-menu makes that sub-menu the target, so the new item lands
// beside it.
BOOL CMenu::InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup, const QString& text)
{
    if (!m_menu)
        return FALSE;
    QAction* before = nullptr;
    QMenu* target = m_menu;
    if (item != kMenuError) {
        before = ItemAction(item, flags);
        if (before && !(flags & MF_BYPOSITION))
            for (QObject* w : before->associatedObjects())
                if (auto* m = qobject_cast<QMenu*>(w); m && m != before->menu())
                    target = m;
    }
    QAction* a = nullptr;
    if (flags & MF_SEPARATOR) {
        a = new QAction(target);
        a->setSeparator(true);
    } else if (flags & MF_POPUP) {
        auto* popup = reinterpret_cast<CMenu*>(idOrPopup);
        if (!popup || !popup->m_menu)
            return FALSE;
        QMenu* sub = popup->m_menu;
        // The window flags are passed along because setParent would otherwise drop them and turn
        // the pop-up into an embedded widget.
        sub->setParent(target, sub->windowFlags());
        sub->setTitle(text);
        // The target now owns the QMenu, so the caller's CMenu may go without deleting it.
        popup->m_owned = false;
        a = sub->menuAction();
    } else {
        a = new QAction(text, target);
        a->setData(UINT(idOrPopup));
        if (flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        a->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    }
    target->insertAction(before, a);
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const QString& text)
{
    return InsertMenu(kMenuError, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR newId, const QString& text)
{
    QAction* a = ItemAction(item, flags);
    if (!a)
        return FALSE;
    if (flags & MF_SEPARATOR) {
        a->setSeparator(true);
        return TRUE;
    }
    a->setSeparator(false);
    a->setText(text);
    if (!(flags & kTextOnly) && !a->menu())
        a->setData(UINT(newId));
    if (!(flags & kTextOnly)) {
        a->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
        if (flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    return TRUE;
}

QString CMenu::GetMenuString(UINT item, UINT flags) const
{
    QAction* a = ItemAction(item, flags);
    return a ? a->text() : QString();
}

// Only end items are asked about; a pop-up is walked into, and its own entry gets no update.
void CMenu::UpdateCommandUI(CWnd* owner, bool disableIfNoHandler)
{
    if (!m_menu || !owner)
        return;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                walk(a->menu());
                continue;
            }
            CMenuItemCmdUI ui(a);
            ui.DoUpdate(owner, disableIfNoHandler ? TRUE : FALSE);
        }
    };
    walk(m_menu);
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    if (!m_menu)
        return 0;
    // exec runs an event loop in which the owner may be destroyed; the QPointer then turns null
    // and nothing is posted.
    QPointer<CWnd> guard(owner);
    UpdateCommandUI(owner);
    // Measured after the update pass, because handlers can change texts and with them the size.
    // With a width of 200 and x at 500, centre alignment starts the menu at 400 and right
    // alignment at 300.
    const QSize size = m_menu->sizeHint();
    QPoint at(x, y);
    if (flags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    else if (flags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    if (flags & TPM_VCENTERALIGN)
        at.ry() -= size.height() / 2;
    else if (flags & TPM_BOTTOMALIGN)
        at.ry() -= size.height();
    QAction* chosen = m_menu->exec(at);
    const UINT id = chosen && !chosen->menu() ? ActionId(chosen) : 0;
    if (flags & TPM_RETURNCMD)
        return id;
    if (id && guard && !(flags & TPM_NONOTIFY))
        guard->PostMessage(WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
    // TRUE also when TPM_NONOTIFY or a vanished owner kept the id from being posted; an item with
    // id 0 counts as nothing chosen.
    return id ? TRUE : FALSE;
}
