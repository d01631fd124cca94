// expect-pane <text>: waits until the active page view shows its translation pane with
// a finished result that contains the text ("" for an empty result).
#include "online/TranslatePane.h"
#include "tests/driver/DriverStep.h"

#include <QApplication>

VOREL_DRIVER_STEP("expect-pane", "expect-pane <text>", [](drive::Context& ctx, const QStringList& args) {
    if (args.size() != 1)
        return drive::Result::Fail("expected the text");
    QString seen = QStringLiteral("no translation pane is shown");
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (CTranslatePane* pane : top->findChildren<CTranslatePane*>()) {
            if (!pane->isVisible())
                continue;
            const QString text = pane->GetResultText();
            seen = pane->IsTranslating() ? QStringLiteral("still translating")
                                         : "the pane shows \"" + text.left(200) + "\"";
            if (!pane->IsTranslating() && (args[0].isEmpty() ? text.isEmpty() : text.contains(args[0])))
                return drive::Result::Ok(text.left(200));
        }
    }
    return drive::WaitFor(ctx, seen);
});
