#pragma once
// Keyboard input handed to the program from the event loop, one piece (a key, an input method's
// commit) per turn, for the key, type and ime steps. A piece that opens a modal loop (a refusal's
// message box, a dialog) runs it from the event loop, not inside the step, so later steps can
// answer it. The step ends once every piece was handed over, Ok also when the last one opened a
// window (what it says is told); when a window came up while pieces were left it fails with what
// the window says, since the rest could only go to that window.

#include "tests/driver/DriverStep.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace drive {

class InputQueue {
public:
    // Starts a new run of pieces (the step's first turn).
    void Start(std::vector<std::function<void()>> pieces)
    {
        m_pieces = std::move(pieces);
        m_next = 0;
        m_inFlight = false;
        m_started = false;
        ++m_serial;
    }

    // One turn of the step: hands over the next piece, or says how the run ended. `done` is the
    // step's message once every piece was handed over.
    Result Turn(const Context& ctx, const QString& done)
    {
        if (m_inFlight) {
            if (!m_started)
                return WaitFor(ctx, QStringLiteral("the input was not delivered"));
            // The piece is still being handled: a loop runs inside its handler (a modal window, a
            // popup menu, or work that ends by itself).
            QWidget* window = FrontWindow();
            if (window == m_front)
                window = nullptr; // it was up before the piece
            if (m_next < m_pieces.size()) {
                if (!window)
                    return WaitFor(ctx, QStringLiteral("the program did not finish handling input %1 of %2")
                                            .arg(m_next)
                                            .arg(m_pieces.size()));
                return Result::Fail(QStringLiteral("after input %1 of %2 %3 came up")
                                        .arg(m_next)
                                        .arg(m_pieces.size())
                                        .arg(Describe(window)));
            }
            return Result::Ok(window ? QStringLiteral("%1; then %2 came up").arg(done, Describe(window)) : done);
        }
        if (m_next >= m_pieces.size())
            return Result::Ok(done);
        m_inFlight = true;
        m_started = false;
        m_front = FrontWindow();
        QTimer::singleShot(0, [this, serial = m_serial, piece = m_pieces[m_next]] {
            if (serial != m_serial)
                return; // a later step started its own run
            m_started = true;
            piece();
            if (serial == m_serial)
                m_inFlight = false;
        });
        ++m_next;
        return Result::Again();
    }

    // What a window says: a message box's text, else its class and title.
    static QString Describe(QWidget* window)
    {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            return QStringLiteral("a message box saying \"%1\"").arg(box->text());
        return QStringLiteral("a %1 \"%2\"")
            .arg(QLatin1String(window->metaObject()->className()), window->windowTitle());
    }

private:
    static QWidget* FrontWindow()
    {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup : QApplication::activeModalWidget();
    }

    std::vector<std::function<void()>> m_pieces;
    size_t m_next = 0;
    bool m_inFlight = false;
    bool m_started = false;
    unsigned m_serial = 0;
    QPointer<QWidget> m_front; // the modal window or popup in front when the piece was sent
};

} // namespace drive
