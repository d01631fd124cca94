// choose-list <text>: waits for an open drop-down list (a skinned combo box's list, or a list
// shown as a menu, such as the token lists of the header and footer dialog) and chooses its entry
// with that text, scrolling the list to it first, as a click on it does.
#include "tests/driver/DriverStep.h"
#include "ui/controls/DropList.h"

#include <QApplication>

VOREL_DRIVER_STEP("choose-list", "choose-list <text>", [](drive::Context& ctx, const QStringList& args) {
    if (args.isEmpty())
        return drive::Result::Fail("expected the text of an entry");
    const QString text = args.join(QLatin1Char(' '));
    CBrxEdtDropList* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<CBrxEdtDropList*>(w); l && l->isVisible())
            list = l;
    if (!list)
        return drive::WaitFor(ctx, "no drop-down list is open");
    for (int i = 0; i < list->GetItemCount(); ++i) {
        CBrxEdtComboItem* item = list->GetItem(i);
        if (!item || item->m_strText != text)
            continue;
        // Scroll until the entry is inside the list, then click its centre.
        for (int guard = 0; guard < 200; ++guard) {
            const int top = item->m_rect.top + list->GetScrollOffset();
            if (top >= 0 && top + item->m_rect.Height() <= list->height())
                break;
            list->HandleWheel(top < 0 ? 40 : -40);
        }
        const CPoint centre(item->m_rect.CenterPoint().x, item->m_rect.CenterPoint().y + list->GetScrollOffset());
        list->HandleButtonDown(centre);
        list->HandleButtonUp(centre);
        return drive::Result::Ok(QStringLiteral("chose \"%1\"").arg(text));
    }
    QStringList shown;
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (CBrxEdtComboItem* item = list->GetItem(i))
            shown << item->m_strText;
    return drive::Result::Fail(QStringLiteral("no entry \"%1\" (entries: %2)").arg(text, shown.join(", ")));
});
