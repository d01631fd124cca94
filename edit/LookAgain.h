#pragma once
// What a paint or a move of the pointer reads of a page is read only while nobody holds the
// document (DocumentHeldIfFree): it never waits for a page being recorded, nor calls it off. When
// the document was held, the reader keeps its last answer and asks again shortly through one of
// these: a single-shot timer that runs `again` once, stopped when it goes.

#include <QTimer>

#include <functional>

class CLookAgain {
public:
    explicit CLookAgain(std::function<void()> again)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(again));
    }
    CLookAgain(const CLookAgain&) = delete;
    CLookAgain& operator=(const CLookAgain&) = delete;

    void Soon()
    {
        if (!m_timer.isActive())
            m_timer.start(kLookAgainMs);
    }
    void Stop() { m_timer.stop(); }

private:
    static constexpr int kLookAgainMs = 100;
    QTimer m_timer;
};
