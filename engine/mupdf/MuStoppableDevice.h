#pragma once
// A device for draws that may be called off (the viewer's tiles and previews, print bands): it
// passes every call to `target` until *stop is raised, then draws nothing more and raises the
// cookie's abort, so the display list's run ends at its next command; the clips, groups, masks and
// tiles the run left open are ended on `target` when the device closes. Large indexed-colour images
// are decoded at their drawn size by MuIndexedImage, which looks at the same flag between rows,
// instead of by the library, which converts them whole first and cannot be stopped meanwhile.

#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace mu {

// `target` stays the caller's (closed and dropped by the caller); `stop` and `cookie` may be null
// and must outlive the device. A recording into a display list passes `recording`: its images go
// to the list as they are, since the list outlives the stop flag a stand-in would look at. Throws a
// library error (call inside mu::Call).
fz_device* NewStoppableDevice(fz_context* ctx, fz_device* target, const std::atomic<int>* stop, fz_cookie* cookie,
                              bool recording = false);

// Raises `cookie`'s abort once `stopped` answers true, watching from a thread of its own for as long as it
// lives: the interpreter looks at the cookie before every operator, while the stopping device sees
// only drawing commands, and a content stream may run millions of operators (forms called again
// and again, state changes) between two of them. For a page's recording; a draw of a display list
// reaches the device at every command anyway.
class CookieWatch {
public:
    // `stopped` is asked from the watching thread.
    CookieWatch(std::function<bool()> stopped, fz_cookie* cookie);
    ~CookieWatch();
    CookieWatch(const CookieWatch&) = delete;
    CookieWatch& operator=(const CookieWatch&) = delete;

private:
    void Watch(const std::function<bool()>& stopped, fz_cookie* cookie);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// Raises the cookie's abort (also from another thread than the run's).
void AbortCookie(fz_cookie* cookie);

} // namespace mu
