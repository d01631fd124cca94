/*
 * Shows a login code as a picture and waits for the service to report the login. Refresh fetches
 * code and picture in the background, OnFetched shows them and starts a polling thread, and
 * PollLoop ends in a sign-in, an expired notice or a stop. The face decides what OnPaint draws and
 * whether a click may ask for a new code. The poller shares a stop flag with the window and posts
 * its results to the window's thread instead of touching the face or picture itself.
 */
#include "online/QrCodeWnd.h"

#include "app/AccountService.h"
#include "app/Language.h"
#include "online/CloudJson.h"
#include "online/HttpClient.h"
#include "platform/DC.h"
#include "resources/ResourceIds.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Ends a poll's transfer once the window stops the polling.
class StopWatch : public CTransferCallback {
public:
    explicit StopWatch(std::shared_ptr<std::atomic<bool>> stop) : m_stop(std::move(stop)) {}
    // Asked during a transfer, so a stop also ends a request under way and not only the pause
    // between polls.
    int IsCancelled() override { return m_stop->load() ? 1 : 0; }
    void SetRange(float, float) override {}
    void SetPos(float) override {}

private:
    std::shared_ptr<std::atomic<bool>> m_stop;
};

} // namespace

QImage DecodeQrPicture(const std::string& text)
{
    QByteArray data = QByteArray::fromStdString(text);
    const int prefix = data.indexOf("base64,");
    // For "data:image/png;base64,AAAA" the marker is found at 15, so the data starts at 15 + 7 =
    // 22. Text without the marker is decoded whole.
    if (prefix > 0)
        data = data.mid(prefix + 7);
    if (data.isEmpty())
        return {};
    // Without the abort option Qt skips invalid characters and would return bytes for text that is
    // not Base64.
    const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QImage image;
    image.loadFromData(*decoded);
    return image;
}

CQrCodeWnd::CQrCodeWnd(IAccountService* account, QWidget* parent) : CWnd(parent), m_account(account)
{
    setObjectName(QStringLiteral("QrCodeWnd"));
    setCursor(Qt::ArrowCursor);
}

// The poller uses this window's members, so it must be joined before they go; destroying a
// std::thread that is still joinable would also end the program.
CQrCodeWnd::~CQrCodeWnd()
{
    StopPolling();
    m_fetch.Stop();
}

// Ends the old poller and fetch before starting over, so only one code is followed at a time.
// Clearing the refresh rectangle removes the click target until a notice is painted again.
void CQrCodeWnd::Refresh()
{
    StopPolling();
    m_face = Face::Loading;
    m_picture = QImage();
    m_refreshRect = CRect();
    Invalidate();
    m_fetch.Stop();
    m_fetch.Run<Fetched>(
        [](CTransferCallback* cancel) {
            // Runs off the user-interface thread and so works on locals only. Each early return
            // hands back ok as false, which OnFetched turns into the failed face.
            Fetched f;
            std::string text;
            online::CloudReply reply;
            if (online::HttpGetRaw(online::CloudUrl(QStringLiteral("/api/wxLogin"), {{"clientType", "3"}}), QString(),
                                   text, cancel) != online::HttpDone ||
                !online::ParseCloudReply(text, reply) || !reply.successful)
                return f;
            std::string code, picture;
            if (!online::ReadJsonString(reply.data, "code", code) ||
                !online::ReadJsonString(reply.data, "base64", picture) || code.empty())
                return f;
            f.picture = DecodeQrPicture(picture);
            f.code = online::Utf8ToWide(code);
            f.ok = !f.picture.isNull();
            return f;
        },
        [this](Fetched f) { OnFetched(f); });
}

void CQrCodeWnd::OnFetched(const Fetched& fetched)
{
    if (!fetched.ok) {
        // No code, or one whose picture cannot be shown: say so and offer a new one.
        m_face = Face::Failed;
        Invalidate();
        return;
    }
    m_picture = fetched.picture;
    m_face = Face::Shown;
    Invalidate();
    StartPolling(fetched.code);
}

void CQrCodeWnd::StartPolling(const QString& code)
{
    // Assigning to a std::thread that is still joinable ends the program, so the previous one is
    // joined first.
    StopPolling();
    // Each poller gets a flag of its own and holds a share of it, so resetting m_stop for a new
    // code cannot revive an old loop.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_poller = std::thread([this, code, stop = m_stop] { PollLoop(code, stop); });
}

void CQrCodeWnd::StopPolling()
{
    if (m_stop) {
        // The flag is set under the lock the pause uses. Otherwise the stop could fall between the
        // poller's test and its sleep, and the wake-up would be missed.
        std::lock_guard guard(m_pauseLock);
        *m_stop = true;
    }
    m_pause.notify_all();
    if (m_poller.joinable())
        m_poller.join();
}

void CQrCodeWnd::PollLoop(QString code, std::shared_ptr<std::atomic<bool>> stop)
{
    StopWatch watch(stop);
    const QString url = online::CloudUrl(QStringLiteral("/api/wxLogin/result"), {{"code", code}});
    for (int poll = 0; poll < m_maxPolls && !*stop; ++poll) {
        // The first poll goes out at once. With the defaults, 35 polls have 34 pauses of 1500 ms
        // between them, 51 seconds plus the time of the requests.
        if (poll > 0) {
            std::unique_lock lock(m_pauseLock);
            m_pause.wait_for(lock, std::chrono::milliseconds(m_pollIntervalMs), [&] { return stop->load(); });
            if (*stop)
                return;
        }
        std::string text;
        online::CloudReply reply;
        // A failed request or an unreadable answer counts as one poll without success.
        if (online::HttpGetText(url, QString(), text, &watch) != online::HttpDone ||
            !online::ParseCloudReply(text, reply) || !reply.successful)
            continue;
        if (m_account)
            m_account->ApplyLoginReply(text);
        if (*stop)
            return;
        // A successful reply alone does not end the loop; the account must count as signed in
        // after taking it, otherwise polling goes on.
        if (m_account && m_account->IsSignedIn()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_onLoggedIn)
                        m_onLoggedIn();
                },
                Qt::QueuedConnection);
            return;
        }
    }
    if (*stop)
        return;
    // Reached only when the polls ran out without a sign-in. The change is queued because face and
    // picture belong to the window's thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_face = Face::Expired;
            m_picture = QImage();
            Invalidate();
        },
        Qt::QueuedConnection);
}

void CQrCodeWnd::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    CRect client;
    GetClientRect(&client);
    p->fillRect(client.ToQt(), Qt::white);
    p->setPen(QColor(80, 80, 80));
    if (m_face == Face::Shown) {
        p->drawImage(client.ToQt(), m_picture);
        return;
    }
    if (m_face == Face::Loading) {
        p->drawText(client.ToQt(), Qt::AlignCenter | Qt::TextWordWrap, LoadLangString(IDS_QR_LOADING));
        return;
    }
    // Expired or failed: the notice, and under it the refresh word in blue.
    const QString notice = LoadLangString(m_face == Face::Expired ? IDS_QR_EXPIRED : IDS_QR_FAILED);
    const QString word = LoadLangString(IDS_QR_REFRESH);
    const QFontMetrics metrics(p->font());
    const QRect noticeRect = metrics.boundingRect(client.ToQt(), Qt::AlignCenter | Qt::TextWordWrap, notice);
    p->drawText(client.ToQt(), Qt::AlignCenter | Qt::TextWordWrap, notice);
    const int top = noticeRect.bottom() + 8;
    const int width = metrics.horizontalAdvance(word) + 4;
    // The click target is worked out while painting, from the notice's real height. In a client
    // 200 wide, a word 40 wide gives width 44 and a rectangle from 78 to 123.
    m_refreshRect =
        CRect(client.Width() / 2 - width / 2, top, client.Width() / 2 + width / 2 + 1, top + metrics.height() + 2);
    p->setPen(QColor(0, 0, 255));
    p->drawText(m_refreshRect.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, word);
}

void CQrCodeWnd::OnLButtonDown(UINT, CPoint pt)
{
    if ((m_face == Face::Expired || m_face == Face::Failed) && m_refreshRect.PtInRect(pt))
        Refresh();
}

#include "moc_QrCodeWnd.cpp"
