/*
 * Runs one conversion job in a dialog and shows its course through three faces: working, done and
 * failed. OnInitDialog fills the job from the members set before DoModal, connects the task's
 * signals and starts it. Progress and status reports then reach the controls only while the
 * working face is up, and the finish report picks the done or failed face through ShowFace. The
 * task pointer is kept until StopTask releases it, which both OnCancel and the destructor ask for.
 */
#include "online/OCRProgressDlg.h"

#include "app/AppServices.h"
#include "app/Language.h"
#include "online/CloudConvertTask.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/ExternalOpener.h"
#include "resources/ResourceIds.h"
#include "ui/DrawImageFit.h"
#include "ui/controls/FilePathStatic.h"
#include "ui/controls/HoverButton.h"

#include <QFileInfo>
#include <QPainter>

namespace {

constexpr int kCaptionHeight = 50;
// Indexed by the conversion type, so the order must follow that numbering: type 0 gives the OCR
// title, type 3 gives IDS_TITLE_PDF_TO_EXCEL, and type 10 is the last entry.
constexpr UINT kTitles[] = {IDS_TITLE_OCR,          IDS_TITLE_PDF_TO_WORD,  IDS_TITLE_WORD_TO_PDF,
                            IDS_TITLE_PDF_TO_EXCEL, IDS_TITLE_EXCEL_TO_PDF, IDS_TITLE_PDF_TO_PPT,
                            IDS_TITLE_PPT_TO_PDF,   IDS_TITLE_PDF_TO_HTML,  IDS_TITLE_HTML_TO_PDF,
                            IDS_TITLE_PDF_TO_TEXT,  IDS_TITLE_TEXT_TO_PDF};
const QColor kBack(240, 240, 240);

} // namespace

CBrxEdt_OCRProgressDlg::CBrxEdt_OCRProgressDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_OCR_PROGRESS, parent)
{
    SetCaptionBarStyle(kCaptionHeight, kBack);
    SetBackground(kBack);
    SetCloseBox(true, 32, 20, (kCaptionHeight - 32) / 2);
    SetCornerRadius(5);
    m_captionFont.setPixelSize(20);
}

// Covers a dialog that ends without Cancel, for example through EndDialog(IDOK). After Cancel the
// pointer is already null and StopTask does nothing.
CBrxEdt_OCRProgressDlg::~CBrxEdt_OCRProgressDlg() { StopTask(); }

CWnd* CBrxEdt_OCRProgressDlg::CreateControl(const DialogControlTemplate& item)
{
    if (item.id == IDC_OCR_PROGRESS_OPEN_FOLDER)
        return MakeOkCancelHoverButton(this, true, {});
    if (item.id == IDC_OCR_PROGRESS_PATH) {
        auto* path = new CFilePathStatic(this);
        // The same grey as kBack, so the path does not stand out as a box against the dialog.
        path->m_crBack = RGB(240, 240, 240);
        return path;
    }
    return CSkinnedDialogFrame::CreateControl(item);
}

BOOL CBrxEdt_OCRProgressDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    MoveBodyBelowCaption();

    m_strServiceName = online::ConvertServiceName(m_nConvertType);
    QString caption = windowTitle();
    // The default type -1 and numbers past the table keep the window title as caption, and so does
    // a title whose text comes back empty.
    if (m_nConvertType >= 0 && m_nConvertType < int(std::size(kTitles)))
        if (const QString title = LoadLangString(kTitles[m_nConvertType]); !title.isEmpty())
            caption = title;
    SetCaption(caption);
    // A path that is not an existing file leaves the size as it was, 0 by default; the job is
    // started all the same.
    if (const QFileInfo source(m_strSrcPath); source.isFile())
        m_nFileSize = quint64(source.size());
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_OCR_PROGRESS)) {
        progress->SetRange32(0, 100);
        progress->SetPos(0);
    }
    OnControlNotify(IDC_OCR_PROGRESS_OPEN_FOLDER, BN_CLICKED, [this] {
        // The output path is only filled in by the time the done face shows, so clicks on another
        // face are ignored.
        if (m_face != kDone)
            return;
        ShowFileInFolder(m_strOutputPath);
        EndDialog(IDOK);
    });
    OnControlNotify(IDC_OCR_PROGRESS_PATH, BN_CLICKED, [this] {
        if (m_face == kDone)
            ShowFileInFolder(m_strOutputPath);
    });
    ShowFace(kWorking);

    online::ConvertJob job;
    job.sourcePath = m_strSrcPath;
    job.sourceSize = qint64(m_nFileSize);
    job.type = m_nConvertType;
    job.serviceName = m_strServiceName;
    job.ocrLanguages = m_strOcrLanguages;
    m_task = new online::CloudConvertTask(job);
    // The signals are connected before Start, so a report sent early in the run is not lost.
    connect(m_task, &online::CloudConvertTask::progressChanged, this, &CBrxEdt_OCRProgressDlg::OnProgress);
    connect(m_task, &online::CloudConvertTask::statusChanged, this, &CBrxEdt_OCRProgressDlg::OnStatus);
    connect(m_task, &online::CloudConvertTask::finished, this, &CBrxEdt_OCRProgressDlg::OnFinished);
    m_task->Start();
    return TRUE;
}

int CBrxEdt_OCRProgressDlg::GetProgress() const
{
    auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_OCR_PROGRESS);
    return progress ? progress->GetPos() : 0;
}

void CBrxEdt_OCRProgressDlg::OnProgress(int percent)
{
    auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_OCR_PROGRESS);
    // The bar only moves forward: with 40 shown, a report of 35 is dropped. Reports that come
    // after the working face has gone are dropped as well.
    if (progress && m_face == kWorking && percent > progress->GetPos())
        progress->SetPos(percent);
}

void CBrxEdt_OCRProgressDlg::OnStatus(unsigned textId)
{
    if (m_face == kWorking)
        SetDlgItemText(IDC_OCR_PROGRESS_STATUS, LoadLangString(textId));
}

void CBrxEdt_OCRProgressDlg::OnFinished(online::ConvertFailure failure, const QString& outputPath)
{
    // A finish report that still arrives after Cancel must not change the face or open a document
    // for a closing dialog.
    if (m_bCancelled)
        return;
    // A finish without a failure code but with an empty path also counts as failed, and takes the
    // DownloadFailed text, because the done face has nothing to show without a path.
    if (failure != online::ConvertFailure::None || outputPath.isEmpty()) {
        m_failureText = online::ConvertFailureText(
            failure == online::ConvertFailure::None ? online::ConvertFailure::DownloadFailed : failure);
        // The failure text has to be set first, since ShowFace builds the status line from it.
        ShowFace(kFailed);
        return;
    }
    m_strOutputPath = outputPath;
    m_bDone = 1;
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_OCR_PROGRESS))
        progress->SetPos(100);
    SetDlgItemText(IDC_OCR_PROGRESS_PATH, QFileInfo(outputPath).absoluteFilePath());
    ShowFace(kDone);
    // A recognised PDF opens beside the original; the dialog has then done its job.
    if (m_nConvertType == 0)
        if (IAppServices* app = GetAppServices(); app && app->OpenDocument(outputPath))
            EndDialog(IDOK);
}

// The one place that changes m_face after construction. The report handlers, the click handlers
// and PaintBody test that member, so controls and behaviour switch together.
void CBrxEdt_OCRProgressDlg::ShowFace(Face face)
{
    m_face = face;
    const bool working = face == kWorking, done = face == kDone;
    auto show = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(IDC_OCR_PROGRESS, working);
    show(IDC_OCR_PROGRESS_STATUS, !done);
    show(IDC_OCR_PROGRESS_PATH, done);
    // These three stay hidden on every face. They only mark places: PaintBody reads their geometry
    // and draws the separator and pictures there itself.
    show(IDC_OCR_PROGRESS_SUCCESS_ICON, false);
    show(IDC_OCR_PROGRESS_FOLDER_ICON, false);
    show(IDC_OCR_PROGRESS_SEPARATOR, false);
    if (CWnd* open = GetDlgItem(IDC_OCR_PROGRESS_OPEN_FOLDER))
        open->EnableWindow(done);
    if (face == kFailed) {
        SetDlgItemText(IDC_OCR_PROGRESS_STATUS,
                       LoadLangString(IDS_CONVERT_FAILED) + QStringLiteral(": ") + m_failureText);
        if (CWnd* status = GetDlgItem(IDC_OCR_PROGRESS_STATUS))
            status->setStyleSheet(QStringLiteral("color: rgb(200, 40, 40);"));
    }
    // Once the work has ended there is nothing left to cancel, so the button reads Close; its id
    // stays IDCANCEL.
    if (!working)
        SetDlgItemText(IDCANCEL, LoadLangString(IDS_CLOSE));
    if (done)
        SetDefID(IDC_OCR_PROGRESS_OPEN_FOLDER);
    Invalidate();
}

void CBrxEdt_OCRProgressDlg::StopTask()
{
    if (!m_task)
        return;
    m_task->Release(); // by hand: the task stops its reports before the dialog forgets it
    m_task = nullptr;
}

void CBrxEdt_OCRProgressDlg::OnCancel()
{
    // Closing does not wait for the worker: it stops on its own and reports to nobody.
    m_bCancelled = 1;
    StopTask();
    CSkinnedDialogFrame::OnCancel();
}

void CBrxEdt_OCRProgressDlg::PaintBody(QPainter& painter)
{
    if (CWnd* separator = GetDlgItem(IDC_OCR_PROGRESS_SEPARATOR)) {
        const QRect r = separator->geometry();
        painter.setPen(QColor(213, 213, 213));
        painter.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
    // The separator above is drawn on every face, the pictures on the done face alone. A missing
    // placeholder control passes an empty rectangle.
    if (!m_bDone || m_face != kDone)
        return;
    CDC dc(&painter);
    CWnd* success = GetDlgItem(IDC_OCR_PROGRESS_SUCCESS_ICON);
    CWnd* folder = GetDlgItem(IDC_OCR_PROGRESS_FOLDER_ICON);
    DrawDonePictures(&dc, success ? success->geometry() : QRect(), folder ? folder->geometry() : QRect());
}

#include "moc_OCRProgressDlg.cpp"
