// clipboard: reports the clipboard's text.
// expect-clipboard <text>: the clipboard holds exactly that text (the rest of the line).
#include "tests/driver/DriverStep.h"

#include <QClipboard>
#include <QGuiApplication>

VOREL_DRIVER_STEP("clipboard", "clipboard", [](drive::Context&, const QStringList&) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return drive::Result::Fail("no clipboard");
    return drive::Result::Ok(QStringLiteral("\"%1\"").arg(clipboard->text()));
});

VOREL_DRIVER_STEP("expect-clipboard", "expect-clipboard <text>", [](drive::Context&, const QStringList& args) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return drive::Result::Fail("no clipboard");
    const QString want = args.join(QLatin1Char(' '));
    const QString got = clipboard->text();
    return got == want ? drive::Result::Ok()
                       : drive::Result::Fail(QStringLiteral("the clipboard holds \"%1\"").arg(got));
});
