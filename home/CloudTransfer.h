#pragma once
// The cloud transfers of a file list: one at a time, on a worker that gets its own copy of the
// list's cloud file array and hands it back when done, with the small progress window whose "X"
// cancels. Destroying the runner cancels and waits for the worker.

#include "home/HomeDialogs.h"
#include "online/BackgroundRequest.h"
#include "online/CloudFileArray.h"

#include <functional>
#include <memory>

// An empty array bound to the signed-in account: its token, one refresh of an expired token, and
// the "CloudFile" records for the local copies it makes.
online::CCloudFileArray MakeCloudFileArray();

class CCloudTransfer {
public:
    explicit CCloudTransfer(CWnd* owner);
    ~CCloudTransfer();

    using Work = std::function<int(online::CCloudFileArray& array, CTransferCallback* cb)>;
    struct Outcome {
        int result = 0;
        online::CCloudFileArray array;
    };
    // Runs work on a copy of array off the user-interface thread; done gets its result and the
    // copy on that thread. A cancelled transfer calls cancelled instead. False (and nothing
    // starts) while another transfer runs.
    bool Start(const online::CCloudFileArray& array, Work work, std::function<void(Outcome)> done, bool showProgress,
               std::function<void()> cancelled = {});
    bool Busy() const { return m_request.Busy(); }
    void Cancel();
    CUploadProgressDlg* Progress() const { return m_progress.get(); }

private:
    void CloseProgress();

    CWnd* m_owner;
    online::CBackgroundRequest m_request;
    std::unique_ptr<CUploadProgressDlg> m_progress;
    std::function<void()> m_cancelled;
};
