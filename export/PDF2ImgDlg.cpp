/*
 * Runs a CPageImageExporter on a worker thread while the dialog shows its progress. OnInitDialog
 * starts the worker, which touches no control itself: page numbers and the final result are queued
 * to the dialog's thread. The run ends either in OnWorkerDone, which closes the dialog and then
 * reports, or in OnCancel, which sets m_stop and waits. Both join the thread through StopWorker.
 */
#include "export/PDF2ImgDlg.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QDir>

// The search resumes behind each inserted number. "Page %d of %d" with 3 and 12 first becomes
// "Page 3 of %d", then "Page 3 of 12". Surplus numbers are ignored, and placeholders without a
// number stay as they are.
QString FillNumbers(QString text, std::initializer_list<int> numbers)
{
    int from = 0;
    for (int n : numbers) {
        const int at = text.indexOf(QStringLiteral("%d"), from);
        if (at < 0)
            break;
        const QString value = QString::number(n);
        text.replace(at, 2, value);
        from = at + int(value.size());
    }
    return text;
}

CPDF2ImgDlg::CPDF2ImgDlg(CWnd* parent) : CDialogEx(IDD_PDF_TO_IMAGE, parent) {}

CPDF2ImgDlg::~CPDF2ImgDlg()
{
    // Destroying a std::thread that is still joinable terminates the program, and the worker uses
    // m_stop and this object, so it is stopped and joined first.
    m_stop = 1;
    StopWorker();
}

BOOL CPDF2ImgDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CPageImageExporter exporter;
    exporter.m_strFilePath = m_strFilePath;
    exporter.m_strPassword = m_strPassword;
    exporter.m_strOutputFolder = m_strOutputFolder;
    exporter.m_nImageFormat = m_nImageFormat;
    // Progress is posted to the window's thread; the window outlives the worker.
    exporter.onPage = [this](int index, int count) {
        QMetaObject::invokeMethod(
            this, [this, index, count] { ShowPage(index, count); }, Qt::QueuedConnection);
    };
    // The worker owns its copy of the exporter; the lambda is mutable because Run is not const.
    m_worker = std::thread([this, exporter]() mutable {
        const PageImageExportResult result = exporter.Run(&m_stop);
        QMetaObject::invokeMethod(
            this, [this, result] { OnWorkerDone(result); }, Qt::QueuedConnection);
    });
    return TRUE;
}

void CPDF2ImgDlg::ShowPage(int index, int count)
{
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_PDF_TO_IMAGE_PROGRESS)) {
        progress->SetRange32(0, count);
        progress->SetPos(index + 1);
    }
    SetDlgItemText(IDC_PDF_TO_IMAGE_COUNTER,
                   FillNumbers(LoadLangString(IDS_CURRENT_PAGE_OF_TOTAL), {index + 1, count}));
}

void CPDF2ImgDlg::OnWorkerDone(const PageImageExportResult& result)
{
    StopWorker();
    // A result queued just before Cancel can still arrive afterwards.
    if (m_stop.load())
        return; // Cancel has ended the dialog and asks nothing
    m_result = result;
    if (!result.folder.isEmpty())
        m_strOutputFolder = result.folder;
    EndDialog(IDOK);
    AskToOpenFolder();
}

void CPDF2ImgDlg::AskToOpenFolder()
{
    const PageImageExportResult& r = m_result;
    if (!r.opened || r.written == 0) {
        MessageBox(nullptr, LoadLangString(IDS_EXPORT_FAILED).replace(QStringLiteral("%1"), r.error), QString(),
                   MB_OK | MB_ICONERROR);
        return;
    }
    // The error text is filled in last, so that a "%1" inside a file name is not taken for a
    // placeholder.
    QString question =
        r.failed == 0
            ? LoadLangString(IDS_CONVERT_FINISHED_OPEN_FOLDER)
            : LoadLangString(IDS_EXPORT_PARTLY_DONE).arg(r.written).arg(r.pageCount).arg(r.failed).arg(r.error);
    if (r.reduced > 0)
        question = LoadLangString(IDS_EXPORT_PAGES_REDUCED).arg(r.reduced) + QStringLiteral("\n\n") + question;
    if (MessageBox(nullptr, question, QString(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK && !r.folder.isEmpty())
        OpenFolderExternally(QDir(r.folder).absolutePath());
}

void CPDF2ImgDlg::StopWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CPDF2ImgDlg::OnCancel()
{
    // The worker checks the flag before and after each page, so Cancel waits for one page at most.
    m_stop = 1;
    StopWorker();
    // OnWorkerDone drops its result once m_stop is set, so the cancellation is recorded here.
    m_result.cancelled = true;
    CDialogEx::OnCancel();
}

#include "moc_PDF2ImgDlg.cpp"
