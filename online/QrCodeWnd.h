#pragma once
// The QR-code login: fetches a login code and its picture from the service, shows the picture and
// asks the service at an interval whether the code was scanned and confirmed; on success the
// session is stored and the owner told, once. When the polls run out, or the picture cannot be
// had, a notice with a refresh word offers a new code. Fetch and polls run off the UI thread and
// stop (their transfer aborted, their pause cut short) when the window goes.
#include "online/BackgroundRequest.h"
#include "platform/Wnd.h"

#include <QImage>

#include <condition_variable>
#include <functional>
#include <mutex>

class IAccountService;

class CQrCodeWnd : public CWnd {
    Q_OBJECT
public:
    enum class Face { Loading, Shown, Expired, Failed };

    CQrCodeWnd(IAccountService* account, QWidget* parent);
    ~CQrCodeWnd() override;

    // Called on the UI thread after a QR login stored its session.
    std::function<void()> m_onLoggedIn;
    // The pause between polls and the most polls per code (tests shorten them).
    int m_pollIntervalMs = 1500;
    int m_maxPolls = 35;

    // Fetches a new code (also what a click on the refresh word does).
    void Refresh();
    Face GetFace() const { return m_face; }
    const CRect& RefreshRect() const { return m_refreshRect; }
    // Stops the polling and waits for it (the window hidden or going).
    void StopPolling();

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;

private:
    struct Fetched {
        bool ok = false;
        QString code;
        QImage picture;
    };
    void OnFetched(const Fetched& fetched);
    void StartPolling(const QString& code);
    void PollLoop(QString code, std::shared_ptr<std::atomic<bool>> stop);

    IAccountService* m_account;
    Face m_face = Face::Loading;
    QImage m_picture;
    CRect m_refreshRect;
    online::CBackgroundRequest m_fetch{this};
    std::thread m_poller;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::mutex m_pauseLock;
    std::condition_variable m_pause;
};

// The picture of a QR reply: Base64, optionally behind a "...base64," prefix. Null when the text is
// not Base64 or not a picture.
QImage DecodeQrPicture(const std::string& text);
