#pragma once
// Answering a pop-up menu that a test opens: the menu's exec blocks, so the answer is queued
// before the click that opens it.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

// When the next pop-up menu opens: records each item's enabled state by command id, then
// chooses the item of `choose` (0 closes the menu).
inline void ChooseFromNextMenu(unsigned choose, std::map<unsigned, bool>* states)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [choose, states, poll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, *poll);
            return;
        }
        QAction* target = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            (*states)[a->data().toUInt()] = a->isEnabled();
            if (a->data().toUInt() == choose)
                target = a;
        }
        // As the user would: the item becomes the active one and Return chooses it.
        if (target) {
            menu->setActiveAction(target);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
        *poll = nullptr; // breaks the cycle
    };
    QTimer::singleShot(0, *poll);
}
