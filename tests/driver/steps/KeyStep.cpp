// key <sequence>: presses and releases a key with its modifiers ("Ctrl+F", "F3", "Return",
// "Ctrl+Shift+S") at the focused widget, shortcuts first, as the keyboard does; a letter key
// types its small letter ("key z", "key Z"), with Shift its capital ("key Shift+Z").
// type <text>: types the text into the focused widget, one key per character.
// Keys are sent from the event loop, one per turn, so a key that opens a modal dialog (Ctrl+P) or
// a refusal's message box leaves the next steps free to answer it; the step ends once its last
// key has been handled or a window it opened runs. A window that comes up before the last key of
// `type` fails the step with what it says.
#include "app/VorelPDFApp.h"
#include "tests/driver/DriverStep.h"
#include "tests/driver/steps/InputQueue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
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

// One run of a keyboard step: the window in front made active first, then the target chosen once
// (a key may close it: Ctrl+Q, Ctrl+W) and its keys handed over one per turn. `done` names the
// target's class with %1.
class KeyboardRun {
public:
    template <class MakeKeys>
    drive::Result Turn(drive::Context& ctx, const char* noWindow, const QString& done, MakeKeys makeKeys)
    {
        if (ctx.turn == 0) {
            m_begun = false;
            if (ActivateFront(ctx))
                return drive::Result::Again();
        }
        if (!m_begun) {
            m_begun = true;
            QWidget* w = KeyTarget(ctx);
            if (!w)
                return drive::Result::Fail(QString::fromLatin1(noWindow));
            m_target = QString::fromLatin1(w->metaObject()->className());
            m_queue.Start(makeKeys(w));
        }
        return m_queue.Turn(ctx, done.arg(m_target));
    }

private:
    drive::InputQueue m_queue;
    QString m_target;
    bool m_begun = false;
};

} // namespace

VOREL_DRIVER_STEP("key", "key <sequence>", [](drive::Context& ctx, const QStringList& args) {
    const QKeySequence seq(args.join(QLatin1Char(' ')), QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown)
        return drive::Result::Fail("expected a key such as Ctrl+F");
    const QKeyCombination combo = seq[0];
    QString text;
    if (!(combo.keyboardModifiers() & ~Qt::ShiftModifier) && combo.key() >= Qt::Key_Space &&
        combo.key() <= Qt::Key_AsciiTilde) {
        // As on a keyboard: a letter key types its small letter, with Shift its capital.
        text = QChar(int(combo.key()));
        if (!(combo.keyboardModifiers() & Qt::ShiftModifier))
            text = text.toLower();
    }
    static KeyboardRun run;
    return run.Turn(ctx, "no window for the key", seq.toString() + QStringLiteral(" to %1"), [&](QWidget* w) {
        return std::vector<std::function<void()>>{[target = QPointer<QWidget>(w), combo, text] {
            if (target)
                SendKey(target, int(combo.key()), combo.keyboardModifiers(), text);
        }};
    });
});

VOREL_DRIVER_STEP("type", "type <text>", [](drive::Context& ctx, const QStringList& args) {
    const QString text = args.join(QLatin1Char(' '));
    static KeyboardRun run;
    return run.Turn(ctx, "no window to type into", QStringLiteral("%1 characters to ").arg(text.size()) + "%1",
                    [&](QWidget* w) {
                        std::vector<std::function<void()>> keys;
                        for (QChar c : text) {
                            const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
                            const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
                            keys.push_back([target = QPointer<QWidget>(w), key, mods, c] {
                                if (!target)
                                    return;
                                QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
                                QApplication::sendEvent(target, &press);
                                QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
                                if (target)
                                    QApplication::sendEvent(target, &release);
                            });
                        }
                        return keys;
                    });
});
