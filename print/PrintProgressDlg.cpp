/*
 * Carries the reports of a print run from its worker thread to the controls of this dialog. The
 * constructor makes the dialog the job's sink and sets a handler for each message; OnInitDialog
 * then starts the thread. The sink methods run on the worker and only post, and the handlers move
 * the bar and the text. The done message joins the thread before it ends the dialog, so m_result
 * is stored by the time the window closes.
 */
#include "print/PrintProgressDlg.h"

#include "app/Language.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "resources/ResourceIds.h"

#include <algorithm>

namespace {
constexpr UINT kMsgProgress = WM_USER + 4;
constexpr UINT kMsgDone = WM_USER + 5;
constexpr UINT kMsgFlatten = WM_USER + 6;
constexpr UINT kMsgNotify = WM_USER + 7;
constexpr UINT kMsgSheetPart = WM_USER + 8;
constexpr LPARAM kPermille = 1000;
} // namespace

QString FormatNumbers(QString text, std::initializer_list<int> numbers)
{
    // The search resumes behind each inserted number. "%d of %d" with {2, 5} gives "2 of 5";
    // surplus numbers are dropped and surplus "%d" stay in the text.
    qsizetype from = 0;
    for (int n : numbers) {
        const qsizetype at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0)
            break;
        const QString value = QString::number(n);
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

CPrintProgressDlg::CPrintProgressDlg(CPrintJob* job, SheetSink* sink, const PrinterSettings& settings, CWnd* parent)
    : CDialogEx(IDD_PRINT_PROGRESS, parent), m_job(job), m_sink(sink), m_settings(settings)
{
    m_job->m_pSink = this;
    OnMessage(kMsgProgress, [this](WPARAM sheet, LPARAM count) -> LRESULT {
        // `sheet` counts from 0: sheet 0 of 4 shows 1, 4 and 25 percent.
        const int done = int(sheet) + 1;
        const int n = std::max(1, int(count));
        const QString text = LoadLangString("BrxPDFEdt", IDS_PRINT_PROGRESS);
        ShowProgress(done, n, FormatNumbers(text, {done, n, int(float(done) / n * 100)}) + QLatin1Char('%'));
        return 1;
    });
    // Part of a sheet: the bar moves on in thousandths of a sheet; the text counts the sheet being
    // printed.
    OnMessage(kMsgSheetPart, [this](WPARAM sheet, LPARAM packed) -> LRESULT {
        // Undoes the packing of OnSheetProgress. With sheet 1 and 4504 packed, count is 4 and
        // permille 500, so the fraction is 1.5 / 4 = 0.375: the bar stands at 375 of 1000 and the
        // text says sheet 2, 37 percent.
        const LPARAM count = std::max<LPARAM>(1, packed / (kPermille + 1));
        const LPARAM permille = packed % (kPermille + 1);
        const double fraction = (double(sheet) + double(permille) / kPermille) / double(count);
        const QString text = LoadLangString("BrxPDFEdt", IDS_PRINT_PROGRESS);
        const int shown = int(std::min<LPARAM>(count, LPARAM(sheet) + 1));
        ShowProgress(int(fraction * 1000), 1000,
                     FormatNumbers(text, {shown, int(count), int(fraction * 100)}) + QLatin1Char('%'));
        return 1;
    });
    OnMessage(kMsgFlatten, [this](WPARAM band, LPARAM count) -> LRESULT {
        // A count of 0 becomes 1, so the division below holds. Band 3 of 8 shows 37 percent.
        const int n = std::max(1, int(count));
        ShowProgress(int(band), n,
                     FormatNumbers(LoadLangString(IDS_PRINT_FLATTENING), {int(float(band) / n * 100)}) +
                         QLatin1Char('%'));
        return 1;
    });
    OnMessage(kMsgDone, [this](WPARAM, LPARAM) -> LRESULT {
        // Join first: Print stores its result on the worker as its last step, and GetRunResult is
        // read once the dialog has ended.
        JoinWorker();
        EndDialog(2);
        return 1;
    });
    OnMessage(kMsgNotify, [](WPARAM, LPARAM) -> LRESULT { return 1; });
}

CPrintProgressDlg::~CPrintProgressDlg()
{
    // Never leave a run behind: stop it and wait for the thread.
    if (m_worker.joinable())
        m_job->Cancel();
    // The join must come before m_worker is destroyed: destroying a joinable std::thread
    // terminates the program.
    JoinWorker();
    if (m_job->m_pSink == this)
        m_job->m_pSink = nullptr;
}

void CPrintProgressDlg::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

BOOL CPrintProgressDlg::OnInitDialog()
{
    // The thread uses this object, the sink and the settings until Print returns, so the caller
    // must keep the job and the sink alive as long as the dialog.
    m_worker = std::thread([this] { m_result = m_job->Print(*m_sink, m_settings); });
    return TRUE;
}

void CPrintProgressDlg::OnCancel() { m_job->Cancel(); }

void CPrintProgressDlg::ShowProgress(int done, int count, const QString& text)
{
    if (auto* bar = GetDlgItemAs<CProgressCtrl>(IDC_PRINT_PROGRESS_BAR)) {
        bar->SetRange32(0, count);
        bar->SetPos(done);
    }
    SetDlgItemText(IDC_PRINT_PROGRESS_TEXT, text);
}

void CPrintProgressDlg::OnProgress(int sheet, int count) { PostMessage(kMsgProgress, WPARAM(sheet), LPARAM(count)); }

void CPrintProgressDlg::OnSheetProgress(int sheet, int count, int permille)
{
    // Two numbers share one LPARAM. The factor is 1001, not 1000, because permille may be 1000
    // itself and would otherwise carry into the count; the clamp keeps it in that range. Count 4
    // and permille 500 give 4504.
    PostMessage(kMsgSheetPart, WPARAM(sheet),
                LPARAM(count) * (kPermille + 1) + std::clamp<LPARAM>(permille, 0, kPermille));
}

void CPrintProgressDlg::OnDone() { PostMessage(kMsgDone, 0, 0); }

#include "moc_PrintProgressDlg.cpp"
