/*
 * Runs one PDF compression behind a modal dialog. Opening the dialog picks a free output path and
 * starts a worker thread, which opens the source, compresses it and posts progress and the final
 * status to the window's thread as queued calls. Those calls move the dialog from working to done
 * or failed, and the state decides which controls show and what is painted. Cancelling and
 * destruction both raise a shared stop flag and join the worker.
 */
#include "export/CompressPDFDlg.h"

#include "app/AppServices.h"
#include "app/EngineReasons.h"
#include "app/Language.h"
#include "document/OutputNames.h"
#include "engine/PdfCompressor.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/ExternalOpener.h"
#include "platform/StandardFolders.h"
#include "resources/ResourceIds.h"
#include "ui/DrawImageFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Makes the folder on first use and returns it with a trailing slash. An empty result means there
// is no documents folder or the folder could not be made, which the dialog reports as a failure.
QString GetCompressOutputFolder()
{
    const QString documents = GetDocumentsFolder();
    if (documents.isEmpty())
        return {};
    const QString folder = QDir(documents).filePath(QStringLiteral("VorelPDF Compressed"));
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {};
    return folder + QLatin1Char('/');
}

CCompressPDFDlg::CCompressPDFDlg(CWnd* parent) : CDialogEx(IDD_COMPRESS_PDF, parent) {}

// Joins first, because destroying a std::thread that is still joinable ends the program.
CCompressPDFDlg::~CCompressPDFDlg() { StopWorker(); }

BOOL CCompressPDFDlg::OnInitDialog()
{
    if (m_strFilePath.isEmpty())
        return TRUE;
    CDialogEx::OnInitDialog();
    const QString folder = m_strOutputFolder.isEmpty() ? GetCompressOutputFolder() : m_strOutputFolder;
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_COMPRESS_PDF_PROGRESS)) {
        progress->SetRange32(0, 100);
        progress->SetPos(1);
    }
    // Both early failures return before the worker exists, so closing the dialog then has nothing
    // to wait for.
    if (folder.isEmpty()) {
        Fail(LoadLangString(IDS_COMPRESS_NO_FOLDER));
        return TRUE;
    }
    m_strOutputPath = CompressOutputPath(folder, m_strFilePath);
    if (m_strOutputPath.isEmpty()) {
        Fail(LoadLangString(IDS_NO_FREE_NAME).arg(QDir::toNativeSeparators(folder)));
        return TRUE;
    }
    SetState(kWorking);
    OnControlNotify(IDC_COMPRESS_PDF_OPEN_FILE, BN_CLICKED, [this] {
        if (IAppServices* app = GetAppServices(); app && !m_strOutputPath.isEmpty())
            app->OpenDocument(m_strOutputPath);
        EndDialog(IDOK);
    });
    OnControlNotify(IDC_COMPRESS_PDF_PATH, BN_CLICKED, [this] {
        if (!m_strOutputPath.isEmpty() && m_nState == kDone)
            ShowFileInFolder(QFileInfo(m_strOutputPath).absoluteFilePath());
    });

    // Copies for the worker, so it does not read these fields while the window's thread may use
    // them.
    const QString source = m_strFilePath, output = m_strOutputPath;
    const QByteArray password = m_strPassword;
    const int level = m_nLevel;
    // The window outlives the worker (its destruction waits for it), so the worker may post to it.
    m_worker = std::thread([this, source, output, password, level] {
        const QString dataFile = QCoreApplication::applicationDirPath() + QStringLiteral("/vorelopt.dat");
        VPDCMPSDK_InitEnv();
        const bool needs = VPDCMPSDK_NeedDocPassword(source) == 1;
        // The password is passed on only when the document asks for one; the captured copy keeps
        // its bytes alive during the call.
        VPDCMPSDK_Document doc = VPDCMPSDK_OpenDocument(source, needs ? password.constData() : nullptr);
        int status = 0;
        QString error;
        if (doc) {
            status = VPDCMPSDK_DoOptimze(doc, dataFile, output, level, &CCompressPDFDlg::ProgressCallback, this);
            // The reason is read through the document handle, so this comes before the close.
            error = TranslateEngineReason(VPDCMPSDK_GetLastError(doc));
            VPDCMPSDK_CloseDocument(doc);
        } else {
            error = needs ? LoadLangString(IDS_PASSWORD_WRONG) : LoadLangString(IDS_FILE_NOT_OPENED);
        }
        VPDCMPSDK_FreeEnv();
        // Queued, not blocking: the window's thread may be waiting in a join, and a worker waiting
        // for it in turn would hang both.
        QMetaObject::invokeMethod(
            this, [this, status, error] { OnWorkerDone(status, error); }, Qt::QueuedConnection);
    });
    return TRUE;
}

// A return of 1 asks the compressor to stop, 0 lets it go on. Reports of 41, 41, 42 post two
// updates, as the exchange finds the second 41 unchanged.
int CCompressPDFDlg::ProgressCallback(void* context, int percent)
{
    auto* dlg = static_cast<CCompressPDFDlg*>(context);
    if (dlg->m_stop.load())
        return 1;
    // Called on the worker: the control is updated on the window's own thread, once per change.
    if (dlg->m_lastPosted.exchange(percent) == percent)
        return 0;
    QMetaObject::invokeMethod(
        dlg, [dlg, percent] { dlg->ShowProgress(percent); }, Qt::QueuedConnection);
    return 0;
}

void CCompressPDFDlg::ShowProgress(int v)
{
    auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_COMPRESS_PDF_PROGRESS);
    if (!progress || m_nState != kWorking)
        return;
    // With the bar at 40, reports of 35 or 40 are ignored and 41 is shown; the percent text
    // changes only along with the bar.
    const int p = progress->GetPos();
    // The bar does not move back while below its top; 0 resets it.
    if (v > 0 && v <= p && p < 100)
        return;
    progress->SetPos(v);
    SetDlgItemText(IDC_COMPRESS_PDF_PERCENT, QString::number(v) + QLatin1Char('%'));
}

void CCompressPDFDlg::OnWorkerDone(int status, const QString& error)
{
    // Posting this call was the worker's last step, so the join is brief. After a cancel the
    // thread is already joined and is skipped here.
    if (m_worker.joinable())
        m_worker.join();
    m_nResult = status;
    if (status == kCompressCancelled)
        return;
    // An already compact file counts as done too, with its own message; any other status shows the
    // worker's error text.
    if (status != kCompressSmaller && status != kCompressAlreadyCompact) {
        Fail(error);
        return;
    }
    SetState(kDone);
    if (status == kCompressAlreadyCompact)
        SetDlgItemText(IDC_COMPRESS_PDF_MESSAGE, LoadLangString(IDS_COMPRESS_ALREADY_COMPACT));
    SetDlgItemText(IDC_COMPRESS_PDF_PATH, m_strOutputPath);
    ShowFileInFolder(QFileInfo(m_strOutputPath).absoluteFilePath());
}

void CCompressPDFDlg::Fail(const QString& reason)
{
    m_strFailure = LoadLangString(IDS_COMPRESS_FAILED).replace(QStringLiteral("%1"), reason);
    SetState(kFailed);
    SetDlgItemText(IDC_COMPRESS_PDF_MESSAGE, m_strFailure);
    SetDlgItemText(IDCANCEL, LoadLangString(IDS_CLOSE));
}

// Sets the state and derives the visibility of the controls from it. Cancel stays visible after a
// failure, where Fail relabels it to close the dialog. The two icon controls stay hidden in every
// state, since OnPaint uses just their geometry. The repaint at the end is needed because the done
// pictures are painted, not controls.
void CCompressPDFDlg::SetState(int state)
{
    m_nState = state;
    const bool working = state == kWorking, done = state == kDone;
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(IDC_COMPRESS_PDF_PROGRESS, working);
    show(IDC_COMPRESS_PDF_PERCENT, working);
    show(IDCANCEL, !done);
    show(IDC_COMPRESS_PDF_MESSAGE, !working);
    show(IDC_COMPRESS_PDF_PATH, done);
    show(IDC_COMPRESS_PDF_OPEN_FILE, done);
    show(IDC_COMPRESS_PDF_COUNTER, false);
    show(IDC_COMPRESS_PDF_ICON, false);
    show(IDC_COMPRESS_PDF_FOLDER_ICON, false);
    if (done)
        SetDefID(IDC_COMPRESS_PDF_OPEN_FILE);
    Invalidate();
}

// May be called repeatedly: once the thread is joined, later calls only set the flag again. Blocks
// until the worker returns.
void CCompressPDFDlg::StopWorker()
{
    m_stop = 1;
    if (m_worker.joinable())
        m_worker.join();
}

void CCompressPDFDlg::OnCancel()
{
    // The compressor checks the stop flag between objects, so this wait is short.
    StopWorker();
    CDialogEx::OnCancel();
}

// Fills the background white in every state and adds the pictures once done, placed where the
// hidden icon controls lie; a missing control gives an empty rectangle.
void CCompressPDFDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.GetPainter()->fillRect(client.ToQt(), Qt::white);
    if (m_nState != kDone)
        return;
    CWnd* success = GetDlgItem(IDC_COMPRESS_PDF_ICON);
    CWnd* folder = GetDlgItem(IDC_COMPRESS_PDF_FOLDER_ICON);
    DrawDonePictures(&dc, success ? success->geometry() : QRect(), folder ? folder->geometry() : QRect());
}

#include "moc_CompressPDFDlg.cpp"
