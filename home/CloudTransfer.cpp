/*
 * Runs one cloud job at a time on a worker thread while a small progress window can stand over the
 * owner. Start copies the cloud file array into an Outcome on the worker, lets the work change
 * that copy, and hands it to done on the user-interface thread. Progress travels through a relay
 * that queues calls to the window. A finished job ends in done, a cancelled one in the cancelled
 * callback, and the window is closed before either runs.
 */
#include "home/CloudTransfer.h"

#include "app/AccountService.h"
#include "app/VorelPDFApp.h"
#include "home/FileRecordStore.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QPointer>

namespace {

// Passes the cancel token on and the progress to the window, on its thread.
class ProgressRelay : public CTransferCallback {
public:
    ProgressRelay(CTransferCallback* cancel, QPointer<CUploadProgressDlg> progress)
        : m_cancel(cancel), m_progress(std::move(progress))
    {
    }
    int IsCancelled() override { return m_cancel && m_cancel->IsCancelled(); }
    void SetRange(float lower, float upper) override
    {
        Post([lower, upper](CUploadProgressDlg* p) { p->SetRange(int(lower), int(upper)); });
    }
    void SetPos(float pos) override
    {
        Post([pos](CUploadProgressDlg* p) { p->SetPos(int(pos)); });
    }

private:
    // Queues f on the window's thread. The pointer is tested again inside the queued call because
    // the window can be closed, by Cancel for example, before the call's turn comes.
    template <class F> void Post(F f)
    {
        QPointer<CUploadProgressDlg> target = m_progress;
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [target, f] {
                    if (target)
                        f(target.data());
                },
                Qt::QueuedConnection);
    }
    CTransferCallback* m_cancel;
    QPointer<CUploadProgressDlg> m_progress;
};

} // namespace

online::CCloudFileArray MakeCloudFileArray()
{
    online::CCloudFileArray array(
        [](const QString& path, const QString& fid) { CFileRecordStore().AddCloudFile(path, fid); });
    if (auto* app = GetVorelApp()) {
        array.SetAccessToken(app->GetAccessToken());
        if (IAccountService* account = app->GetAccountService())
            array.SetTokenRefresher([account] {
                // The session is reloaded first so that the token returned is the one it now
                // holds.
                account->LoadSession();
                return account->GetAccessToken();
            });
    }
    return array;
}

CCloudTransfer::CCloudTransfer(CWnd* owner) : m_owner(owner), m_request(owner) {}

CCloudTransfer::~CCloudTransfer()
{
    // The worker is stopped before the window goes, since its relay posts to that window.
    m_request.Stop();
    CloseProgress();
}

void CCloudTransfer::CloseProgress()
{
    if (m_progress) {
        m_progress->DestroyWindow();
        m_progress.reset();
    }
}

bool CCloudTransfer::Start(const online::CCloudFileArray& array, Work work, std::function<void(Outcome)> done,
                           bool showProgress, std::function<void()> cancelled)
{
    if (Busy())
        return false;
    CloseProgress();
    if (showProgress) {
        m_progress = std::make_unique<CUploadProgressDlg>(m_owner, [this] { Cancel(); });
        m_progress->Create(IDD_UPLOAD_PROGRESS, m_owner);
        // A strip in the middle of the list, over its entries.
        m_progress->setAutoFillBackground(true);
        if (m_owner)
            m_progress->move(m_owner->rect().center() - QPoint(m_progress->width() / 2, m_progress->height() / 2));
        m_progress->show();
        m_progress->raise();
    }
    m_cancelled = std::move(cancelled);
    // Null when showProgress is false; the relay then posts nothing and only passes the cancel
    // state on.
    QPointer<CUploadProgressDlg> progress(m_progress.get());
    return m_request.Run<std::shared_ptr<Outcome>>(
        [array, work = std::move(work), progress](CTransferCallback* cancel) {
            auto outcome = std::make_shared<Outcome>();
            outcome->array = array;
            ProgressRelay relay(cancel, progress);
            outcome->result = work(outcome->array, &relay);
            return outcome;
        },
        [this, done = std::move(done)](std::shared_ptr<Outcome> outcome) {
            CloseProgress();
            done(std::move(*outcome));
        });
}

void CCloudTransfer::Cancel()
{
    if (!Busy())
        return;
    // The worker ends soon; its result is dropped.
    m_request.Cancel();
    CloseProgress();
    // The callback is moved out before it is called, so a new Start made from inside it can store
    // its own.
    if (auto cancelled = std::move(m_cancelled))
        cancelled();
}
