#pragma once
// Menus over QMenu, loaded from resources/menus by id. Items carry their command id; pop-ups are
// reached with GetSubMenu. TrackPopupMenu shows a menu at a screen point and either returns the
// chosen command (TPM_RETURNCMD) or sends it to the owner as WM_COMMAND.

#include "platform/Resources.h"
#include "platform/WinTypes.h"

#include <QMenu>
#include <QPointer>

#include <functional>

#include <map>
#include <memory>

class QAction;
class CWnd;

constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000, MF_SEPARATOR = 0x0800, MF_POPUP = 0x0010;
constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000, TPM_VCENTERALIGN = 0x0010, TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100;
constexpr UINT kMenuError = 0xFFFFFFFF; // -1 as an unsigned result

class CMenu;
// Called for every menu loaded from the resources (the language layer translates its texts).
void SetMenuLoadHook(std::function<void(CMenu* menu, UINT menuId)> hook);

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Builds the menu from resource id; FALSE when there is no such menu.
    BOOL LoadMenu(UINT id);
    // An empty pop-up menu.
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    bool IsLoaded() const { return m_menu != nullptr; }

    // The pop-up at position pos (owned by this menu), or null.
    CMenu* GetSubMenu(int pos);
    int GetMenuItemCount() const;
    // Command id at pos; 0 for a separator, kMenuError for a pop-up or a bad position.
    UINT GetMenuItemID(int pos) const;
    // Previous state (MF_CHECKED / MF_GRAYED), or kMenuError when the item is absent.
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    BOOL DeleteMenu(UINT item, UINT flags);
    // With MF_POPUP, idOrPopup is a CMenu* whose menu this one takes over (as a sub-menu).
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const QString& text = QString());
    BOOL InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const QString& text = QString());
    // Changes an item's text and id (a pop-up keeps its sub-menu).
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR newId = 0, const QString& text = QString());
    QString GetMenuString(UINT item, UINT flags) const;

    // Shows the menu at screen point (x, y). Before showing, each item's state is asked of the
    // owner's update-UI handlers. With TPM_RETURNCMD returns the chosen id (0 when dismissed);
    // otherwise sends the id to the owner and returns TRUE when something was chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);

    // Runs the owner's update-UI handlers over every item (disableIfNoHandler as a frame does).
    void UpdateCommandUI(CWnd* owner, bool disableIfNoHandler = true);

    QMenu* GetQMenu() const { return m_menu; }
    // The action of command id (searching sub-menus), or null.
    QAction* FindAction(UINT id) const;

private:
    explicit CMenu(QMenu* borrowed);
    QAction* ItemAction(UINT item, UINT flags) const;
    void Fill(QMenu* menu, const std::vector<MenuItemTemplate>& items);

    QPointer<QMenu> m_menu;
    bool m_owned = false;
    std::map<QMenu*, std::unique_ptr<CMenu>> m_subMenus;
};
