#include "navpanes/search/AdvSearchRun.h"

#include "engine/EngineHandles.h"
#include "engine/PdfDocument.h"
#include "engine/PdfEngine.h"

#include <QDir>
#include <QFileInfo>

#include <numeric>
#include <system_error>

namespace {

// A file of up to this many pages is read through the worker's own document by one search
// thread; a longer one is shared among threads that each open the file again.
constexpr int kPagesForOneThread = 8;
constexpr int kPasswordRounds = 3;

} // namespace

void CAdvPasswordRequest::Answer(bool ok, const QString& password)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_hasAnswer || m_abandoned)
            return;
        m_hasAnswer = true;
        m_ok = ok;
        m_password = password;
    }
    m_answered.notify_all();
}

bool CAdvPasswordRequest::IsAbandoned() const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

CAdvSearchRun::CAdvSearchRun(AdvSearchOptions options, IAdvSearchSink* sink)
    : m_options(std::move(options)), m_sink(sink)
{
}

std::unique_ptr<CAdvSearchRun> CAdvSearchRun::StartFiles(std::vector<AdvSearchFile> files, AdvSearchOptions options,
                                                         IAdvSearchSink* sink)
{
    std::unique_ptr<CAdvSearchRun> run(new CAdvSearchRun(std::move(options), sink));
    run->Start(std::move(files), QString(), false);
    return run;
}

std::unique_ptr<CAdvSearchRun> CAdvSearchRun::StartFolder(const QString& folder, AdvSearchOptions options,
                                                          IAdvSearchSink* sink)
{
    std::unique_ptr<CAdvSearchRun> run(new CAdvSearchRun(std::move(options), sink));
    run->Start({}, folder, true);
    return run;
}

void CAdvSearchRun::Start(std::vector<AdvSearchFile> files, QString folder, bool inFolder)
{
    try {
        m_thread = std::thread([this, files = std::move(files), folder = std::move(folder), inFolder] {
            Run(files, folder, inFolder);
            m_ended = true;
        });
    } catch (const std::system_error&) {
        m_ended = true; // no thread: the run ends with nothing found
    }
}

CAdvSearchRun::~CAdvSearchRun() { Stop(); }

void CAdvSearchRun::Stop()
{
    m_stop = true;
    std::shared_ptr<CAdvPasswordRequest> pending;
    {
        std::lock_guard lock(m_waitMutex);
        pending = m_pending;
    }
    if (pending) {
        {
            std::lock_guard requestLock(pending->m_mutex);
            pending->m_abandoned = true;
        }
        pending->m_answered.notify_all();
    }
    {
        // Taken so that a page wait cannot miss the flag between its test and its sleep.
        std::lock_guard lock(m_waitMutex);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CAdvSearchRun::IsPdfName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && fileName.mid(dot + 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

void CAdvSearchRun::Run(const std::vector<AdvSearchFile>& files, const QString& folder, bool inFolder)
{
    if (inFolder)
        SearchFolder(folder);
    for (const AdvSearchFile& file : files) {
        if (Stopped())
            return;
        SearchFile(file.path, file.password);
    }
    if (!Stopped())
        m_sink->OnFinished();
}

void CAdvSearchRun::SearchFolder(const QString& folder)
{
    if (folder.isEmpty())
        return; // no folder chosen: not the program's working folder
    const QDir dir(folder);
    // Hidden and system entries are searched as well: the user chose the whole folder.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (Stopped())
            return;
        if (entry.isDir()) {
            // A link to a folder may lead back up the tree; the folder it names is searched
            // where it really lies, if that is inside the tree.
            if (!entry.isSymLink())
                SearchFolder(entry.filePath());
        } else if (IsPdfName(entry.fileName())) {
            SearchFile(entry.filePath(), QString());
        }
    }
}

bool CAdvSearchRun::AskPassword(const QString& path, bool again, QString* password)
{
    auto request = std::make_shared<CAdvPasswordRequest>(QFileInfo(path).fileName(), again);
    {
        std::lock_guard lock(m_waitMutex);
        if (Stopped())
            return false;
        m_pending = request;
    }
    m_sink->AskPassword(request);
    bool ok = false;
    {
        std::unique_lock lock(request->m_mutex);
        request->m_answered.wait(lock, [&] { return request->m_hasAnswer || request->m_abandoned; });
        ok = request->m_hasAnswer && request->m_ok && !request->m_abandoned;
        if (ok)
            *password = request->m_password;
    }
    std::lock_guard lock(m_waitMutex);
    m_pending.reset();
    return ok && !Stopped();
}

void CAdvSearchRun::SearchFile(const QString& path, QString password)
{
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc) {
        m_sink->OnFileNotRead(path);
        return;
    }
    if (!password.isEmpty())
        doc->SetPassword(password.toUtf8());
    int status = doc->Load(path, 0);
    // A password the file was opened with before is tried first; then the user is asked, at most
    // three times.
    for (int round = 0; status == kPdfLoadPassword && round < kPasswordRounds; ++round) {
        QString typed;
        if (!AskPassword(path, round > 0, &typed)) {
            if (!Stopped())
                m_sink->OnFileNotRead(path);
            return;
        }
        doc->SetPassword(typed.toUtf8());
        status = doc->Load(path, 0);
    }
    if (Stopped())
        return;
    if (status != kPdfLoadOk) {
        m_sink->OnFileNotRead(path);
        return;
    }
    doc->CheckPages(); // a long tree checked whole: the pages counted now are those searched
    const int file = m_fileCount++;
    m_sink->OnDocumentOpened(file, path);
    const int pages = doc->GetPageCount();
    if (pages <= 0 || m_options.text.isEmpty() || Stopped())
        return;

    PdfSearchRequest request;
    request.text = m_options.text;
    request.flags = m_options.flags;
    request.pages.resize(size_t(pages));
    std::iota(request.pages.begin(), request.pages.end(), 0);
    request.openDocumentOnly = pages <= kPagesForOneThread;
    if (request.openDocumentOnly)
        request.threads = 1;
    int reported = 0;
    EngineRef<IPdfEngineSearch> search(PDSDK_StartHitSearch(doc.get(), request, m_options.includeComments,
                                                            [this, file, &path, &reported](PdfSearchPageHits&& page) {
                                                                m_sink->OnPageHits(file, path, std::move(page));
                                                                {
                                                                    std::lock_guard lock(m_waitMutex);
                                                                    ++reported;
                                                                }
                                                                m_wake.notify_all();
                                                            }));
    if (!search) {
        m_sink->OnFileNotRead(path);
        return;
    }
    std::unique_lock lock(m_waitMutex);
    m_wake.wait(lock, [&] { return reported >= pages || Stopped(); });
    lock.unlock();
    search.reset(); // joins its threads: no report after this
}
