/*
 * Runs one upload on a worker thread while the calling thread keeps the popup responsive.
 * SaveFileToCloud offers the login dialog once, opens the popup, then loops with 15 ms sleeps
 * until the worker reports done. The two threads meet only in atomics: the popup's cancel goes
 * into SaveProgress and the upload's position comes out of it, so the worker never touches the
 * popup.
 */
#include "home/SaveToCloud.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "home/CloudTransfer.h"
#include "online/AccountUi.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/ProgressWnd.h"

#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// The worker's side of the popup: the cancel flag it reads and the last position it reached.
class SaveProgress : public CTransferCallback {
public:
    std::atomic<bool> cancelled{false};
    std::atomic<int> lower{0}, upper{100}, pos{0};
    int IsCancelled() override { return cancelled.load() ? 1 : 0; }
    void SetRange(float l, float u) override
    {
        lower = int(l);
        upper = int(u);
    }
    void SetPos(float p) override { pos = int(p); }
};

} // namespace

int SaveFileToCloud(CWnd* frame, const QString& path)
{
    auto* app = GetVorelApp();
    if (!app || !app->GetAccountService() || path.isEmpty())
        return 0;
    if (!app->IsSignedIn())
        ShowLoginDialog(app->GetAccountService(), frame);
    // Asked again because the login dialog can be closed without signing in.
    if (!app->IsSignedIn())
        return 0;

    const QString title = LoadLangString(IDS_UPLOADING);
    CBrxEdtProgressWnd progress(frame, title, TRUE, TRUE, TRUE);
    progress.SetText(title);
    progress.SetRange(0, 100, 1);
    progress.SetPos(0);
    progress.GoModal(QStringLiteral("Progress"), frame);

    online::CCloudFileArray array = MakeCloudFileArray();
    const QString name = QFileInfo(path).fileName();
    SaveProgress sink;
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        QString key;
        result = array.UploadFileToCloud(path, name, key, &sink);
        // Set last, so the loop cannot end before result is written.
        done = true;
    });
    while (!done) {
        progress.PeekAndPump(TRUE);
        if (progress.IsCancelled())
            sink.cancelled = true;
        // An empty range skips the division. With range 0 to 200 and position 50 the popup shows
        // 25; qint64 keeps the product from overflowing for large positions.
        const int range = sink.upper - sink.lower;
        if (range > 0)
            progress.SetPos(int(qint64(sink.pos - sink.lower) * 100 / range));
        QThread::msleep(15);
    }
    worker.join();
    const bool cancelled = sink.cancelled;
    progress.DestroyWindow();
    // A cancelled upload returns 0 without a message, since the user asked for it.
    if (!result && !cancelled)
        MessageBox(frame, LoadLangString(IDS_CLOUD_UPLOAD_FAILED), app->GetAppName(), MB_OK);
    return result;
}
