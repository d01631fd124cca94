// choose-menu <id>: waits for a pop-up menu (opened by a click-button on a menu button, a tab's
// right click, ...) and chooses its item of that command id, sub-menus included; the command
// then reaches the menu's owner as a menu choice does. Fails when the item is missing or
// disabled.
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

QAction* FindItem(QMenu* menu, unsigned id, QMenu** owner)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindItem(sub, id, owner))
                return found;
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            *owner = menu;
            return a;
        }
    }
    return nullptr;
}

void Key(QMenu* menu, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
}

} // namespace

VOREL_DRIVER_STEP("choose-menu", "choose-menu <command id>", [](drive::Context& ctx, const QStringList& args) {
    unsigned id = 0;
    if (args.size() != 1 || !drive::ParseUInt(args[0], &id))
        return drive::Result::Fail("expected a command id");
    // The deepest open menu; the items are chosen with the keyboard, as a person could.
    auto* current = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!current)
        return drive::WaitFor(ctx, "no menu opened");
    QMenu* owner = nullptr;
    QAction* item = FindItem(current, id, &owner);
    if (!item)
        return drive::Result::Fail(QStringLiteral("the menu has no item %1").arg(id));
    if (!item->isEnabled())
        return drive::Result::Fail(QStringLiteral("item %1 is disabled").arg(id));
    if (owner == current) {
        current->setActiveAction(item);
        Key(current, Qt::Key_Return);
        return drive::Result::Ok(item->text());
    }
    // Open the sub-menu on the way to the item and go on next turn.
    for (QAction* a : current->actions()) {
        QMenu* sub = a->menu();
        QMenu* found = nullptr;
        if (sub && FindItem(sub, id, &found)) {
            current->setActiveAction(a);
            Key(current, Qt::Key_Right);
            break;
        }
    }
    return drive::WaitFor(ctx, "the sub-menu did not open");
});
