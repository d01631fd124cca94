/*
 * Shows the update prompt, runs the download dialog and links both to the main window. Accepting
 * the prompt opens a dialog that downloads and verifies the installer on a worker thread. The
 * worker queues progress and the result to the user-interface thread, where the controls are
 * changed. The OK button is enabled only after verification, and accepting shows the file in its
 * folder without running it. The dialog hands itself to the downloader as callback, so its
 * destructor stops and joins the worker first.
 */
#include "online/UpdateUi.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "frame/MainFrame.h"
#include "platform/Controls.h"
#include "platform/ExternalOpener.h"
#include "resources/ResourceIds.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/LinkLabel.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>

namespace {

const char* const kInstallerName = "BrxPDF_Setup.exe";

// Does nothing when wnd is null or another kind of control. The button keeps the font's address,
// not a copy, so the font must live as long as the button does.
void AccentButton(CWnd* wnd, const QFont* font)
{
    if (auto* b = dynamic_cast<CBrxEdtHoverButton*>(wnd)) {
        b->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
        b->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
        if (font)
            b->m_pFont = font;
    }
}

} // namespace

// ---- the prompt ----

CUpdatePromptDlg::CUpdatePromptDlg(CWnd* parent) : CSkinnedDialogFrame(IDD_UPDATE_PROMPT, parent)
{
    SetCaptionBar(false);
    SetCloseBox(true, 32, 8, 8);
    SetCornerRadius(12);
}

// The notes come as one string with "|" between them: "one|two|three" gives three lines, and text
// without a bar gives one.
QStringList CUpdatePromptDlg::SplitNotes(const QString& description)
{
    QStringList lines;
    if (description.isEmpty())
        return lines;
    int start = 0;
    int bar = description.indexOf(QLatin1Char('|'));
    while (bar > 0) {
        lines << description.mid(start, bar - start);
        start = bar + 1;
        bar = description.indexOf(QLatin1Char('|'), start);
    }
    // What follows the last bar has no bar of its own to end it, so it is added here.
    lines << description.mid(start);
    return lines;
}

BOOL CUpdatePromptDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    // The control only marks where the notes go: it is hidden, and PaintBody draws into its
    // geometry.
    if (CWnd* area = GetDlgItem(IDC_UPDATE_PROMPT_AREA))
        area->hide();
    m_lines = SplitNotes(m_strDescription);
    if (!m_strVersion.isEmpty())
        SetDlgItemText(IDC_UPDATE_PROMPT_HEADLINE,
                       GetDlgItemText(IDC_UPDATE_PROMPT_HEADLINE).replace(QStringLiteral("%s"), m_strVersion));
    // The fonts are members because the button and the link are given their addresses, and
    // PaintBody uses the notes' font at each repaint.
    m_headFont = InterfaceFont(28, QFont::Bold);
    m_noteFont = InterfaceFont(24, QFont::Normal);
    m_buttonFont = InterfaceFont(24, QFont::Bold);
    if (CWnd* head = GetDlgItem(IDC_UPDATE_PROMPT_HEADLINE))
        head->setFont(m_headFont);
    if (CWnd* w = GetDlgItem(IDOK)) {
        w->SetWindowText(w->GetWindowText());
        AccentButton(w, &m_buttonFont);
    }
    if (auto* skip = GetDlgItemAs<CLinkLabel>(IDC_UPDATE_PROMPT_SKIP)) {
        skip->SetBkColors(RGB(240, 240, 240), RGB(240, 240, 240), RGB(234, 234, 234));
        skip->SetTextColors(RGB(88, 88, 88), RGB(51, 71, 91), RGB(160, 160, 160));
        skip->SetLinkFont(&m_noteFont);
    }
    // The link keeps its right edge and grows leftwards to hold its text whole in the notes' font.
    if (CWnd* skip = GetDlgItem(IDC_UPDATE_PROMPT_SKIP)) {
        const int need = QFontMetrics(m_noteFont).horizontalAdvance(skip->GetWindowText()) + 8;
        if (QRect g = skip->geometry(); g.width() < need) {
            // QRect::right() is left + width - 1, hence the + 1: with right 199 and a need of 120,
            // left becomes 80 and the width exactly 120.
            g.setLeft(g.right() + 1 - need);
            skip->setGeometry(g);
        }
    }
    // Skipping ends the dialog as a cancel, so ShowUpdatePrompt returns without opening the
    // download.
    OnControlNotify(IDC_UPDATE_PROMPT_SKIP, BN_CLICKED, [this] { EndDialog(IDCANCEL); });
    return TRUE;
}

void CUpdatePromptDlg::PaintBody(QPainter& g)
{
    CWnd* area = GetDlgItem(IDC_UPDATE_PROMPT_AREA);
    if (!area)
        return;
    const QRect box = area->geometry();
    g.setFont(m_noteFont);
    g.setPen(QColor(51, 51, 51));
    int y = box.top();
    for (const QString& line : m_lines) {
        // Each note gets the height still left in the box, from y downwards.
        const QRect r(box.left(), y, box.width(), box.bottom() - y);
        QRect used;
        g.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QStringLiteral("-") + line, &used);
        // used is the rectangle the wrapped note really took. With its bottom at 39 the next note
        // starts at 48: one pixel past it plus a gap of 8.
        y = used.bottom() + 1 + 8;
        // Notes that would start below the box are not drawn.
        if (y > box.bottom())
            break;
    }
}

// ---- the download ----

CDownloadUpdaterDlg::CDownloadUpdaterDlg(const UpdateInfoRecord& record, CWnd* parent)
    : CSkinnedDialogFrame(IDD_DOWNLOAD_UPDATER, parent), m_record(record)
{
}

CDownloadUpdaterDlg::~CDownloadUpdaterDlg()
{
    // Stop must come before join, or closing the dialog would wait for the whole transfer. The
    // join is needed because the worker uses this dialog and its downloader, and destroying a
    // joinable std::thread ends the program.
    if (m_downloader)
        m_downloader->Stop();
    if (m_worker.joinable())
        m_worker.join();
}

BOOL CDownloadUpdaterDlg::OnInitDialog()
{
    CSkinnedDialogFrame::OnInitDialog();
    SetCaption(GetWindowText());
    if (CWnd* install = GetDlgItem(IDOK))
        install->EnableWindow(FALSE);
    AccentButton(GetDlgItem(IDOK), nullptr);
    const QString folder = m_strTargetFolder.isEmpty() ? GetUpdaterFolder() : m_strTargetFolder;
    if (folder.isEmpty()) {
        // Without a folder no worker starts; the dialog stays open with the failure text and its
        // OK button disabled.
        OnDone(0, QString());
        return TRUE;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(kInstallerName));
    QFile::remove(path); // an earlier download is never mistaken for this one
    m_downloader = std::make_unique<CHttpDownloader>();
    m_downloader->SetCallback(this);
    CHttpDownloader* downloader = m_downloader.get();
    // The worker gets its own copies of the record and path, and a plain pointer to the
    // downloader, which the dialog keeps alive until the join.
    const UpdateInfoRecord record = m_record;
    m_worker = std::thread([this, downloader, record, path] {
        // Never more than the description declared: a host streaming on is cut off there.
        int result = downloader->Download(record.fileUrl, path, record.size.toLongLong());
        // Hashing happens here on the worker, so a large installer does not freeze the dialog. The
        // result is 1 for verified, 0 for a failed transfer and -1 for a mismatch.
        if (result && !VerifyDownloadedFile(path, record))
            result = -1; // arrived whole, but not the announced file: deleted
        // After a stop no result is posted. A call already queued is dropped by Qt if the dialog
        // is destroyed first.
        if (!downloader->Stopped())
            QMetaObject::invokeMethod(
                this, [this, result, path] { OnDone(result, path); }, Qt::QueuedConnection);
    });
    return TRUE;
}

// Runs on the worker, while ShowProgress and OnDone read the total on the user-interface thread.
void CDownloadUpdaterDlg::OnTotalSize(long long total) { m_total = total; }

void CDownloadUpdaterDlg::OnProgress(long long written, long long)
{
    // Called on the worker: the controls are updated on the user-interface thread.
    QMetaObject::invokeMethod(
        this, [this, written] { ShowProgress(written); }, Qt::QueuedConnection);
}

void CDownloadUpdaterDlg::ShowProgress(long long written)
{
    // With no announced length the bar and the percentage stay at 0 until OnDone.
    const DownloadBar bar = DownloadProgress(written, m_total);
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_UPDATE_DOWNLOAD_PROGRESS)) {
        progress->SetRange32(0, bar.range);
        progress->SetPos(bar.pos);
    }
    m_percent = bar.percent;
    SetDlgItemText(IDC_UPDATE_DOWNLOAD_PERCENT, QStringLiteral("%1%").arg(bar.percent));
}

void CDownloadUpdaterDlg::OnDone(int result, const QString& path)
{
    m_finished = true;
    if (result == 1) {
        // Set only for a verified file, so after a failure ShowUpdatePrompt has no path to show or
        // delete.
        m_installerPath = path;
        // An unknown total makes this call show 0 percent, which the next lines replace with 100.
        // Progress calls were queued before this one by the same thread, so none arrives later to
        // undo it.
        ShowProgress(m_total > 0 ? m_total.load() : 1);
        if (m_total <= 0) {
            m_percent = 100;
            SetDlgItemText(IDC_UPDATE_DOWNLOAD_PERCENT, QStringLiteral("100%"));
        }
        SetDlgItemText(IDC_UPDATE_DOWNLOAD_STATUS, LoadLangString("VorelPDF", IDS_UPDATE_VERIFIED));
        if (CWnd* install = GetDlgItem(IDOK))
            install->EnableWindow(TRUE);
        return;
    }
    SetDlgItemText(IDC_UPDATE_DOWNLOAD_STATUS,
                   LoadLangString("VorelPDF", result < 0 ? IDS_UPDATE_MISMATCH : IDS_UPDATE_DOWNLOAD_FAILED));
}

void CDownloadUpdaterDlg::OnCancel()
{
    // Only asks the transfer to end; the destructor waits for it once DoModal has returned.
    if (m_downloader)
        m_downloader->Stop();
    CSkinnedDialogFrame::OnCancel();
}

// ---- the main window's side ----

void ShowUpdatePrompt(CWnd* frame, const UpdateInfoRecord& record)
{
    CUpdatePromptDlg prompt;
    // Notes in the user's language win; the general ones fill in when there are none.
    prompt.m_strDescription = record.localDescription.isEmpty() ? record.description : record.localDescription;
    prompt.m_strVersion = record.version;
    if (prompt.DoModal() != IDOK)
        return;
    CDownloadUpdaterDlg download(record);
    const INT_PTR result = download.DoModal();
    const QString installer = download.GetInstallerPath();
    if (result == IDOK) {
        // Verified: shown for the user to install; the program stays open and starts nothing.
        if (!installer.isEmpty() && QFile::exists(installer))
            ShowFileInFolder(installer);
        return;
    }
    // Closing the dialog after a finished download, without accepting it, deletes the verified
    // installer.
    if (!installer.isEmpty())
        QFile::remove(installer);
}

void LinkUpdateCheck(CVorelPDFApp& app, CMainFrameLinks& links)
{
    // Version and language are read once here and copied into the function, so a check on another
    // thread does not call into the application object. A later language change is not seen by it.
    const QString running = app.GetVersionText(true);
    const int language = GetCurrentLanguageId();
    links.fetchUpdateInfo = [running, language](UpdateInfoRecord* record, const std::atomic<bool>& cancel) {
        return FetchUpdateInfo(record, cancel, running, language);
    };
    links.showUpdatePrompt = [](CWnd* frame, const UpdateInfoRecord& record) { ShowUpdatePrompt(frame, record); };
}

#include "moc_UpdateUi.cpp"
