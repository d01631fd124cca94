// key <sequence>: presses and releases a key with its modifiers ("Ctrl+F", "F3", "Return",
// "Ctrl+Shift+S") at the focused widget, shortcuts first, as the keyboard does. The key is sent
// from the event loop, so a key that opens a modal dialog (Ctrl+P) leaves the next steps free to
// drive that dialog; the step ends once the key has been handled or a dialog it opened runs.
// type <text>: types the text into the focused widget, one key per character.
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Qt's own entry for delivering a key to the shortcut map first (what the window system does).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// A person types into the active window: when none is (offscreen, after a dialog closed), the
// window in front becomes active first, so that its shortcuts and focus work. TRUE when it did:
// the step goes on at the next turn, once the activation's events (which may close the window in
// front) have run.
bool ActivateFront(drive::Context& ctx)
{
    QWidget* top = ctx.TopWindow();
    if (QApplication::activeWindow() || !top)
        return false;
    top->activateWindow();
    return true;
}

QWidget* KeyTarget(drive::Context& ctx)
{
    QWidget* top = ctx.TopWindow();
    // While a popup is up the keyboard goes to it, as the window system hands it over.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    if (top && top->focusWidget())
        return top->focusWidget();
    return top;
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    if (qt_sendShortcutOverrideEvent(w, 0, key, mods, text, false, 1))
        return; // a shortcut took it
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

VOREL_DRIVER_STEP("key", "key <sequence>", [](drive::Context& ctx, const QStringList& args) {
    const QKeySequence seq(args.join(QLatin1Char(' ')), QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown)
        return drive::Result::Fail("expected a key such as Ctrl+F");
    const QKeyCombination combo = seq[0];
    QString text;
    if (!(combo.keyboardModifiers() & ~Qt::ShiftModifier) && combo.key() >= Qt::Key_Space &&
        combo.key() <= Qt::Key_AsciiTilde)
        text = QChar(int(combo.key()));
    // The key is sent from the event loop so that a modal dialog it opens lets later steps run;
    // the target is chosen once, since the key may close it (Ctrl+Q, Ctrl+W).
    static bool sent = false, queued = false;
    static QString targetName;
    if (ctx.turn == 0) {
        sent = queued = false;
        if (ActivateFront(ctx))
            return drive::Result::Again();
    }
    if (!queued) {
        queued = true;
        QWidget* w = KeyTarget(ctx);
        if (!w)
            return drive::Result::Fail("no window for the key");
        targetName = QString::fromLatin1(w->metaObject()->className());
        QPointer<QWidget> target(w);
        QTimer::singleShot(0, [target, combo, text] {
            sent = true;
            if (target)
                SendKey(target, int(combo.key()), combo.keyboardModifiers(), text);
        });
    }
    if (!sent)
        return drive::WaitFor(ctx, "the key was not delivered");
    return drive::Result::Ok(QStringLiteral("%1 to %2").arg(seq.toString(), targetName));
});

VOREL_DRIVER_STEP("type", "type <text>", [](drive::Context& ctx, const QStringList& args) {
    const QString text = args.join(QLatin1Char(' '));
    if (ctx.turn == 0 && ActivateFront(ctx))
        return drive::Result::Again();
    QWidget* w = KeyTarget(ctx);
    if (!w)
        return drive::Result::Fail("no window to type into");
    for (QChar c : text) {
        const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
        QKeyEvent press(QEvent::KeyPress, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
    return drive::Result::Ok(QStringLiteral("%1 characters to %2").arg(text.size()).arg(w->metaObject()->className()));
});
