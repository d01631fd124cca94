/*
 * Keeps the start page's list of an account's cloud files in step with the server, and draws the
 * page around it with its upload area. Fetch, Download, UpdateToCloud and Delete each start a job
 * on the one m_transfer and get the result in a completion callback; while it is busy, new actions
 * are dropped, except a fetch, which is remembered in m_fetchPending. Completion callbacks end in
 * AfterJob, which runs that remembered fetch. A fetched array replaces m_cloudFiles first, then
 * Reload builds the entries from it, and MarkChangedCopies compares them with the local copies.
 * The page holds the list as a child and passes uploads, star updates and visibility on to it.
 */
#include "home/CloudFileList.h"

#include "app/AccountService.h"
#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "home/FileRecordStore.h"
#include "home/StarFileList.h"
#include "online/AccountUi.h"
#include "online/OpenCloudFileDlg.h"
#include "platform/ExternalOpener.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/Rounding.h"
#include "platform/StandardFolders.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/LoadingAnim.h"
#include "ui/controls/SkinIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

// The constructor passes this table on with m_tableCount = 2, so a button added here needs that
// count raised as well.
const FileItemButtonRow kCloudItemButtons[2] = {{ID_HOME_ITEM_STAR, "FileItemTools/starred.pdf"},
                                                {ID_HOME_ITEM_MORE, "FileItemTools/fileitem_more.pdf"}};

// The text between a path's last separator and its last ".".
QString FileTitle(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.pdf" gives "a.b". A name without a dot, or with its only dot in front as in ".pdf",
    // gives an empty string.
    return dot > 0 ? name.left(dot) : QString();
}

} // namespace

// Tells which side of a local copy and its cloud file is newer: 0 for no difference to act on, 1
// for the cloud, 2 for the local copy. Equal MD5s settle it before the times are looked at, so a
// copy that was merely touched stays 0. With different MD5s, local time 1000 and cloud time 1600
// give d = -600 and so 1; equal times give 0.
int CloudChangeMark(const QString& localMd5, std::time_t localModified, const QString& cloudMd5,
                    std::time_t cloudUpdated)
{
    if (localMd5 == cloudMd5)
        return 0;
    const std::time_t d = localModified - cloudUpdated;
    return d > 0 ? 2 : d < 0 ? 1 : 0;
}

// ---- the list

CCloudFileList::CCloudFileList(QWidget* parent) : CFileListWnd(parent), m_login(new CBrxEdtHoverButton(this))
{
    m_titleId = IDS_RADEDARU_VORED;
    m_clearAllTool = false;
    m_gridTool = false;
    m_refreshTool = true;
    m_openWhenEmpty = false;
    m_table = kCloudItemButtons;
    m_tableCount = 2;
    m_menuId = IDR_FILE_CLOUD_MENU;
    m_emptyTitle = LoadLangString(IDS_HOME_NO_CLOUD_FILES);
    m_emptyHint = LoadLangString(IDS_HOME_NO_CLOUD_FILES_HINT);
    // OnListCommand answers this same id by calling OnLogin.
    m_login->SetDlgCtrlID(int(ID_HOME_LOGIN_BUTTON));
    m_login->SetWindowText(LoadLangString(IDS_HOME_LOGIN));
    m_login->SetBkColors(RGB(192, 143, 255), RGB(211, 177, 255), RGB(231, 231, 231));
    m_login->SetTextColors(RGB(250, 250, 250), RGB(250, 250, 250), RGB(255, 255, 255));
    m_login->setVisible(!SignedIn());
    // Queued, so the slot runs from the event loop after the code that emitted the signal has
    // moved on; it therefore reads the account state afresh instead of relying on an argument.
    if (CVorelPDFApp* app = GetVorelApp())
        connect(app, &CVorelPDFApp::AccountChanged, this, &CCloudFileList::OnAccountChanged, Qt::QueuedConnection);
}

CCloudFileList::~CCloudFileList() = default;

bool CCloudFileList::SignedIn() const
{
    CVorelPDFApp* app = GetVorelApp();
    return app && app->IsSignedIn();
}

// Brings the list in line with the account: signing out empties it, signing in renews the token
// and loads the files.
void CCloudFileList::OnAccountChanged()
{
    if (!SignedIn()) {
        ClearCloudList();
        return;
    }
    m_cloudFiles.SetAccessToken(GetVorelApp()->GetAccessToken());
    m_login->hide();
    // A hidden list doesn't load now, because OnShowWindow fetches when it is next shown.
    if (isVisible())
        Fetch();
}

// Creates or removes the animation in the middle of the list. Repeated calls with the same value
// change nothing, since m_loading itself tells whether one is there.
void CCloudFileList::ShowLoading(bool on)
{
    if (on && !m_loading) {
        m_loading = new CBrxEdtLoadingAnim(CBrxEdtLoadingAnim::kLoading, this);
        // 60 pixels at 96 dpi, so 90 at 144 dpi.
        const int side = RoundToInt(60 * logicalDpiY() / 96.0);
        m_loading->setGeometry(width() / 2 - side / 2, height() / 2 - side / 2, side, side);
        m_loading->show();
    } else if (!on && m_loading) {
        m_loading->DestroyWindow();
        // Deletion waits for the event loop, while the pointer is cleared at once so that the next
        // ShowLoading(true) creates a new animation.
        m_loading->deleteLater();
        m_loading = nullptr;
    }
}

// Starts loading the file list. It does nothing when signed out, and during another job it only
// leaves a request that AfterJob picks up.
void CCloudFileList::Fetch()
{
    if (!SignedIn())
        return;
    if (m_transfer.Busy()) {
        m_fetchPending = true;
        return;
    }
    m_login->hide();
    ShowLoading(true);
    // Without this the "no files" texts would show behind the animation while the answer is still
    // unknown. OnListReady and ClearCloudList turn them on again.
    m_showEmptyState = false;
    m_fetching = true;
    update();
    m_cloudFiles.SetAccessToken(GetVorelApp()->GetAccessToken());
    const std::string token = GetVorelApp()->GetAccessToken();
    // The token is captured by value, so the job keeps the one it started with even if the account
    // changes meanwhile.
    m_transfer.Start(
        m_cloudFiles,
        [token](online::CCloudFileArray& array, CTransferCallback*) { return array.FetchCloudFileList(token); },
        [this](CCloudTransfer::Outcome outcome) { OnListReady(std::move(outcome.array)); }, false);
}

// Takes over the fetched array and rebuilds the list from it. The order matters: Reload reads
// m_cloudFiles and resets every mark to 0, so the array must be in place before it and the marks
// can be computed only after it.
void CCloudFileList::OnListReady(online::CCloudFileArray array)
{
    m_fetching = false;
    ShowLoading(false);
    m_showEmptyState = true;
    m_cloudFiles = std::move(array);
    m_login->setVisible(!SignedIn());
    Reload(true);
    // An account without files gets other texts than a signed-out user; ClearCloudList puts the
    // signed-out ones back.
    if (GetEntryCount() == 0) {
        m_emptyTitle = LoadLangString(IDS_HOME_NO_CLOUD_FILES_YET);
        m_emptyHint = LoadLangString(IDS_HOME_NO_CLOUD_FILES_YET_HINT);
    }
    MarkChangedCopies();
    RecalcLayout();
    update();
    AfterJob();
}

void CCloudFileList::AfterJob()
{
    // The flag is cleared before Fetch. Left set, it would make the end of that fetch start
    // another one, and so on without end; cleared afterwards, it would lose a request Fetch makes
    // when the transfer is busy.
    if (m_fetchPending) {
        m_fetchPending = false;
        Fetch();
    }
}

// Builds one entry per named record of m_cloudFiles, without asking the server. Stars come from
// the local record store, looked up by cloud id.
void CCloudFileList::Reload(bool reset)
{
    if (reset)
        ClearEntries();
    View()->SetViewMode(CFileItemGroup::kList);
    CFileRecordStore store;
    const auto& records = m_cloudFiles.Records();
    for (int i = 0; i < int(records.size()); ++i) {
        const online::CCloudFileRecord& file = records[size_t(i)];
        // Nameless records get no row, but i still counts them: records "A", "", "C" give entries
        // with the numbers 0 and 2, which are positions in Records() and not row numbers.
        if (file.Name.isEmpty())
            continue;
        auto* entry = new CCloudFileItem;
        entry->SetMenuId(m_menuId);
        entry->SetPlain(false);
        entry->SetFont(View()->GetNameFont());
        entry->SetSmallFont(View()->GetSmallFont());
        entry->SetButtonTable(m_table, m_tableCount);
        entry->SetSizeText(file.SizeText);
        entry->SetDateText(file.UpdateTime);
        entry->SetCloudId(file.Id);
        AddEntry(entry, file.Name, i);
        entry->SetStarred(store.IsStarredById(file.Id));
        // Only a starting value; MarkChangedCopies sets the real mark where a local copy exists.
        entry->SetCloudMark(0);
        entry->SetCloudIcons(View()->GetCloudMark(), View()->GetCloudMark());
    }
    if (CFileItemGroup* group = View()->GetGroup())
        group->SetItemGap(1);
    RecalcLayout();
}

// Compares each entry with the local copies recorded for its cloud id and sets its change mark.
// Entries without an existing local file keep the mark they have, so this is meant to follow a
// Reload.
void CCloudFileList::MarkChangedCopies()
{
    CFileRecordStore store;
    const int records = store.GetCloudFileCount();
    for (int i = 0; i < GetEntryCount(); ++i) {
        // The cast relies on Reload, which creates the entries as CCloudFileItem.
        auto* entry = static_cast<CCloudFileItem*>(GetEntry(i));
        const QString id = entry->GetCloudId();
        const online::CCloudFileRecord* file = nullptr;
        for (const auto& r : m_cloudFiles.Records())
            if (r.Id == id)
                file = &r;
        if (!file)
            continue;
        const std::time_t cloudTime = online::ParseServerDateTime(file->UpdateTime);
        for (int k = 0; k < records; ++k) {
            QString path, fid;
            store.GetCloudFile(k, path, fid);
            const QFileInfo info(path);
            // Tested before the MD5 is taken, so files of other ids and copies that are gone from
            // the disk are not hashed.
            if (fid != id || !info.isFile())
                continue;
            const int mark = CloudChangeMark(online::FileMd5Text(path),
                                             std::time_t(info.lastModified().toSecsSinceEpoch()), file->Md5, cloudTime);
            // With several local copies of one cloud file, the last one in the store decides the
            // mark.
            entry->SetCloudMark(mark);
        }
    }
    update();
}

void CCloudFileList::RecalcLayout()
{
    CFileListWnd::RecalcLayout();
    PlaceLogin();
}

// Centres the login button horizontally below the space of the empty-state picture and texts. At
// scale 1 in an 800 by 600 list, y0 is 150 + 40 + 200 = 390 and the button goes to x 340, y 455.
void CCloudFileList::PlaceLogin()
{
    const double s = Scale();
    const int side = RoundToInt(200 * s);
    int y0 = height() / 4 + RoundToInt(40 * s) + side;
    if (RoundToInt(40 * s) >= y0)
        y0 = RoundToInt(RoundToInt(40 * s) + 40 * s);
    const int w = RoundToInt(120 * s), h = RoundToInt(30 * s);
    m_login->setGeometry(width() / 2 - w / 2, RoundToInt(y0 + 5 * s) + RoundToInt(60 * s), w, h);
}

void CCloudFileList::OnSize(UINT type, int cx, int cy)
{
    CFileListWnd::OnSize(type, cx, cy);
    // The animation was centred for the old size; it keeps its side length and only moves.
    if (m_loading) {
        const int side = m_loading->width();
        m_loading->move(cx / 2 - side / 2, cy / 2 - side / 2);
    }
}

// Each time the list is shown it fetches again, so changes made elsewhere appear without a
// refresh. Signed out, it offers the login button instead.
void CCloudFileList::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    RecalcLayout();
    if (SignedIn())
        Fetch();
    else
        m_login->show();
}

// Returns the list to its signed-out state. The running job is cancelled and the pending fetch
// dropped first, before the entries and records they would fill are emptied.
void CCloudFileList::ClearCloudList()
{
    m_transfer.Cancel();
    m_fetchPending = false;
    m_fetching = false;
    ShowLoading(false);
    m_showEmptyState = true;
    ClearEntries();
    m_cloudFiles.Clear();
    m_emptyTitle = LoadLangString(IDS_HOME_NO_CLOUD_FILES);
    m_emptyHint = LoadLangString(IDS_HOME_NO_CLOUD_FILES_HINT);
    m_login->show();
    RecalcLayout();
    update();
}

// Only takes stars away that the store no longer has. A star added to the store since the last
// load appears with the next Reload.
void CCloudFileList::RefreshStars()
{
    CFileRecordStore store;
    bool changed = false;
    for (int i = 0; i < GetEntryCount(); ++i) {
        CFileItem* entry = GetEntry(i);
        if (entry->IsStarred() && !store.IsStarredById(entry->GetCloudId())) {
            entry->SetStarred(false);
            changed = true;
        }
    }
    if (changed)
        update();
}

bool CCloudFileList::OnListCommand(UINT command)
{
    switch (command) {
    case ID_HOME_REFRESH:
        if (SignedIn()) {
            // Rows are removed right away, so the old list doesn't stand behind the loading
            // animation.
            ClearEntries();
            Fetch();
        }
        return true;
    case ID_HOME_LOGIN_BUTTON:
        OnLogin();
        return true;
    default:
        return CFileListWnd::OnListCommand(command);
    }
}

void CCloudFileList::OnLogin()
{
    CVorelPDFApp* app = GetVorelApp();
    if (!app || !app->GetAccountService())
        return;
    if (!SignedIn())
        ShowLoginDialog(app->GetAccountService(), this);
    // Asked again because the dialog may have been closed without signing in. Someone already
    // signed in skips the dialog and just gets a new fetch.
    if (SignedIn())
        Fetch();
}

// Carries out a command from an entry's menu or buttons. Commands not handled here go to the base
// class.
bool CCloudFileList::OnEntryCommand(UINT command, CFileItem* target)
{
    const QString id = target->GetCloudId();
    switch (command) {
    case ID_HOME_DOWNLOAD: {
        if (id.isEmpty())
            return true;
        const QString path = AskSaveFileName(this, QString(), QDir(GetDocumentsFolder()).filePath(target->GetName()),
                                             LoadLangString(IDS_FILTER_ALL_FILES));
        // An empty path means the save dialog was cancelled.
        if (!path.isEmpty())
            Download(id, path, true);
        return true;
    }
    case ID_HOME_UPDATE_TO_CLOUD:
        UpdateToCloud(target);
        return true;
    case ID_HOME_UPDATE_FROM_CLOUD:
        UpdateFromCloud(target);
        return true;
    case ID_HOME_OPEN_FOLDER:
        // Does nothing for a file that has no local copy yet.
        if (CFileRecordStore store; store.HasLocalCloudCopy(id))
            RevealFileFolder(store.GetCloudFileLocalPath(id));
        return true;
    case ID_HOME_DELETE:
        Delete(target);
        return true;
    default:
        return CFileListWnd::OnEntryCommand(command, target);
    }
}

// Fetches one cloud file to target, then shows it in its folder if reveal is set or else opens it
// in the program. It returns without a message when another job is running. The callbacks hold id
// and target by value because they run after this call has returned.
void CCloudFileList::Download(const QString& id, const QString& target, bool reveal)
{
    if (m_transfer.Busy() || !EnsureSignedIn())
        return;
    m_transfer.Start(
        m_cloudFiles,
        [id, target](online::CCloudFileArray& array, CTransferCallback* cb) {
            return array.DownloadCloudFile(target, id, cb);
        },
        [this, target, reveal](CCloudTransfer::Outcome outcome) {
            if (!outcome.result) {
                ShowMessage(LoadLangString(IDS_CLOUD_DOWNLOAD_FAILED));
            } else if (reveal) {
                RevealFileFolder(target);
            } else if (CVorelPDFApp* app = GetVorelApp()) {
                app->OpenFiles({target});
            }
            AfterJob();
        },
        true, [this] { ShowMessage(LoadLangString(IDS_CLOUD_DOWNLOAD_FAILED)); });
}

// Opens an entry from its local copy if there is one, or downloads it first. An unchanged copy
// opens at once; for a changed one the dialog lets the user choose the version.
void CCloudFileList::OpenEntry(CFileItem* entry)
{
    if (!entry)
        return;
    const QString id = entry->GetCloudId();
    if (id.isEmpty())
        return;
    CFileRecordStore store;
    const QString local = store.GetCloudFileLocalPath(id);
    // A recorded copy that has since been deleted or moved counts as none, and the file is
    // downloaded again.
    if (!local.isEmpty() && QFileInfo(local).isFile()) {
        const int mark = static_cast<CCloudFileItem*>(entry)->GetCloudMark();
        if (mark == 0) {
            if (CVorelPDFApp* app = GetVorelApp())
                app->OpenFiles({local});
            return;
        }
        COpenCloudFileDlg dlg(this);
        dlg.m_bChangedInCloud = mark == 1 ? 1 : 0;
        switch (dlg.DoModal()) {
        case IDC_OPEN_CLOUD_FILE_FIRST:
            // The dialog's first choice brings the older side up to date: mark 2 (local newer)
            // uploads, mark 1 (cloud newer) downloads over the local copy.
            if (mark == 2)
                UpdateToCloud(entry);
            else
                UpdateFromCloud(entry);
            break;
        case IDC_OPEN_CLOUD_FILE_OPEN_LOCAL:
            if (CVorelPDFApp* app = GetVorelApp())
                app->OpenFiles({local});
            break;
        case IDC_OPEN_CLOUD_FILE_OPEN_CLOUD: {
            // The cloud version beside the local copy, which stays as it is.
            const QString target = online::CloudDownloadPath(QFileInfo(local).absolutePath(), entry->GetName());
            if (!target.isEmpty())
                Download(id, target, false);
            break;
        }
        default:
            break;
        }
        return;
    }
    // No folder, no download: an empty result ends the action here.
    const QString folder = CloudFolderOrTell();
    if (folder.isEmpty())
        return;
    const QString target = online::CloudDownloadPath(folder, entry->GetName());
    if (!target.isEmpty())
        Download(id, target, false);
}

// Replaces the cloud file with the recorded local copy. It needs a cloud id, a recorded local
// path, an idle transfer and a signed-in user, tested in that order, so the sign-in check comes up
// only when there is something to send.
void CCloudFileList::UpdateToCloud(CFileItem* entry)
{
    const QString id = entry->GetCloudId();
    const QString local = CFileRecordStore().GetCloudFileLocalPath(id);
    if (id.isEmpty() || local.isEmpty() || m_transfer.Busy() || !EnsureSignedIn())
        return;
    // Sent without the extension: "report.pdf" goes as "report".
    const QString name = FileTitle(local);
    m_transfer.Start(
        m_cloudFiles,
        [local, name, id](online::CCloudFileArray& array, CTransferCallback* cb) {
            return array.UpdateCloudFile(local, name, id, cb);
        },
        [this](CCloudTransfer::Outcome outcome) {
            if (!outcome.result)
                ShowMessage(LoadLangString(IDS_CLOUD_UPLOAD_FAILED));
            // The new size, time and MD5 come with the next fetch.
            m_fetchPending = true;
            AfterJob();
        },
        true);
}

void CCloudFileList::UpdateFromCloud(CFileItem* entry)
{
    const QString id = entry->GetCloudId();
    const QString local = CFileRecordStore().GetCloudFileLocalPath(id);
    if (id.isEmpty() || local.isEmpty())
        return;
    // The download replaces the local copy only once it is complete.
    Download(id, local, true);
    // Download's completion calls AfterJob, which then fetches the list and computes the marks
    // anew against the replaced copy. If Download was turned down because of a running job, the
    // fetch follows that job instead.
    m_fetchPending = true;
}

// Deletes the file in the cloud after a confirmation, and removes its row only when the server has
// agreed.
void CCloudFileList::Delete(CFileItem* entry)
{
    const QString id = entry->GetCloudId();
    if (id.isEmpty() || m_transfer.Busy() || !EnsureSignedIn())
        return;
    CWinApp* app = AfxGetApp();
    // "No" is the default button, so pressing Enter by reflex deletes nothing.
    if (MessageBox(this, LoadLangString(IDS_CONFIRM_CLOUD_DELETE).arg(entry->GetName()),
                   app ? app->GetAppName() : QString(), MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    // The callback holds the id and not the entry, since the entry may be destroyed by
    // ClearEntries while the job runs. The row is looked up again by id below; if it is gone,
    // nothing is removed.
    m_transfer.Start(
        m_cloudFiles, [id](online::CCloudFileArray& array, CTransferCallback*) { return array.DeleteCloudFile(id); },
        [this, id](CCloudTransfer::Outcome outcome) {
            if (!outcome.result) {
                MessageBox(this, LoadLangString(IDS_CLOUD_REMOVE_FAILED),
                           AfxGetApp() ? AfxGetApp()->GetAppName() : QString(), MB_OK);
                AfterJob();
                return;
            }
            // Taken over only on success; after a failure the records and rows stay as they were.
            m_cloudFiles = std::move(outcome.array);
            CFileRecordStore store;
            if (store.HasLocalCloudCopy(id))
                store.RemoveRecentFile(store.GetCloudFileLocalPath(id));
            for (int i = 0; i < GetEntryCount(); ++i)
                if (GetEntry(i)->GetCloudId() == id) {
                    RemoveEntry(GetEntry(i));
                    // The loop must stop here, as removing an entry shifts the ones after it.
                    break;
                }
            AfterJob();
        },
        true);
}

// Lets the user pick a file and uploads it. Signed out, it only runs the login, and the upload has
// to be started again afterwards.
void CCloudFileList::OnUpload()
{
    if (!SignedIn()) {
        OnLogin();
        return;
    }
    if (m_transfer.Busy())
        return;
    const QString path = AskOpenFileName(this, QString(), LoadLangString(IDS_FILTER_CLOUD_UPLOAD));
    if (path.isEmpty())
        return;
    UploadFile(path);
}

// Shows the array that an upload brought back, in the same order as OnListReady: records, rows,
// marks, layout.
void CCloudFileList::AfterUpload(online::CCloudFileArray array)
{
    m_cloudFiles = std::move(array);
    Reload(true);
    MarkChangedCopies();
    RecalcLayout();
    AfterJob();
}

// ---- the page

CCloudFilePage::CCloudFilePage(QWidget* parent) : CWnd(parent), m_list(new CCloudFileList(this))
{
    // Without tracking, Qt sends moves only while a button is held, and the upload area would not
    // react to hovering.
    setMouseTracking(true);
    QFont base = InterfaceFont(24, QFont::Normal);
    m_titleFont = base;
    // m_titleFont already holds its own copy at 24, so this size applies to the hint font alone.
    base.setPixelSize(18);
    m_hintFont = base;
    m_picture = RenderSkinIcon(SkinPath(QStringLiteral("HomeTools/CloudUploadFile.pdf")), 0, 64, 64);
    m_arrow = std::make_unique<CDrawButtonGroup>(this, FALSE);
    auto* arrow = new CDrawButton;
    arrow->SetIconSize(24, 24);
    arrow->SetShowText(FALSE);
    arrow->SetTextColor(RGB(255, 255, 255));
    arrow->SetHoverTextColor(RGB(255, 255, 255));
    arrow->SetBkColor(RGB(235, 146, 219));
    // The arrow reports its click as ID_FILE_OPEN to this page, where OnCommand turns it into an
    // upload.
    arrow->Create(QString(), QString(), CRect(), this, this, SkinPath(QStringLiteral("HomeTools/OpenArrow.pdf")),
                  ID_FILE_OPEN);
    m_arrow->Add(arrow);
    // Hidden until OnShowWindow shows it together with the page, so it doesn't fetch before it is
    // needed.
    m_list->hide();
}

void CCloudFilePage::ClearCloudList() { m_list->ClearCloudList(); }

void CCloudFilePage::RefreshStars() { m_list->RefreshStars(); }

// Lays out the upload area, its arrow and the list below. At 96 dpi in a 1000 by 800 page the area
// is (60, 40)-(940, 146), the arrow starts at (855, 80) and the list covers x 60 to 939 and y 206
// to 739.
void CCloudFilePage::OnSize(UINT, int W, int H)
{
    const double d = logicalDpiX() / 96.0;
    const int m = RoundToInt(60 * d);
    m_area = CRect(m, RoundToInt(40 * d), W - m, RoundToInt(40 * d) + RoundToInt(106 * d));
    m_arrow->SetOrigin(
        CPoint(int(m_area.right - (84 * d + 0.5)), int(m_area.top + (m_area.Height() - (24 * d + 0.5)) / 2)));
    m_arrow->Layout();
    // SetOrigin gives the resting position, so the hover shift is added again. Otherwise the -10
    // on leaving would push the arrow too far left.
    if (m_hover)
        m_arrow->Offset(10, 0);
    // QRect's second corner is inclusive, hence the -1. The max calls keep the list from getting a
    // negative size in a very small window.
    m_list->setGeometry(
        QRect(QPoint(m, m_area.bottom + m), QPoint(std::max(m, W - m) - 1, std::max(m_area.bottom + m, H - m) - 1)));
}

void CCloudFilePage::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double radius = std::min(m_area.Width(), m_area.Height()) / 10.0;
    painter.setPen(QPen(m_hover ? QColor(254, 201, 36) : QColor(217, 217, 217), 2, Qt::DashLine));
    painter.setBrush(QColor(247, 247, 247));
    // Drawn one pixel inside the area so that the 2-pixel pen isn't cut at its edge.
    painter.drawRoundedRect(QRectF(m_area.ToQt()).adjusted(1, 1, -1, -1), radius, radius);
    const int x = m_area.left + 32;
    // Without a picture the texts still spread over a height of 64, but start at the picture's
    // left edge.
    const QSize picture = m_picture.isNull() ? QSize(64, 64) : PictureSize(m_picture);
    const int y = m_area.top + (m_area.Height() - picture.height()) / 2;
    if (!m_picture.isNull())
        painter.drawImage(QPoint(x, y), m_picture);
    const int textX = m_picture.isNull() ? x : x + picture.width() + 12;
    painter.setFont(m_titleFont);
    painter.setPen(QColor(51, 51, 51));
    const QString title = LoadLangString(IDS_HOME_UPLOAD_FILES);
    const QFontMetrics tm(m_titleFont);
    // The title lines up with the top of the picture and the hint below with its bottom.
    painter.drawText(QRect(textX, y, tm.horizontalAdvance(title) + 1, tm.height()), Qt::TextSingleLine, title);
    painter.setFont(m_hintFont);
    painter.setPen(QColor(151, 151, 151));
    painter.drawText(QRect(QPoint(textX, y + tm.height() + 1), QPoint(m_area.right - 1, y + picture.height() - 1)),
                     Qt::TextSingleLine | Qt::AlignBottom, LoadLangString(IDS_HOME_UPLOAD_FILES_HINT));
    CDC dc(&painter);
    m_arrow->Draw(&dc);
}

void CCloudFilePage::OnLButtonDown(UINT, CPoint pt)
{
    // The arrow lies inside the area, so it is asked first. Returning leaves m_pressed false, and
    // the release then goes to the button instead of starting an upload here too.
    if (CDrawButton* b = m_arrow->HitTest(pt); b && b->GetRect().PtInRect(pt)) {
        b->OnLButtonDown(pt);
        return;
    }
    if (m_area.PtInRect(pt))
        m_pressed = true;
}

void CCloudFilePage::OnLButtonUp(UINT, CPoint pt)
{
    const bool pressed = m_pressed;
    // Cleared on every release, so a press in the area that ends outside it is forgotten and can't
    // pair with a later release.
    m_pressed = false;
    if (m_area.PtInRect(pt) && pressed) {
        m_list->OnUpload();
        return;
    }
    if (CDrawButton* b = m_arrow->HitTest(pt); b && b->GetRect().PtInRect(pt))
        b->OnLButtonUp(pt);
}

void CCloudFilePage::OnMouseMove(UINT, CPoint pt)
{
    const bool inside = m_area.PtInRect(pt);
    if (inside != m_hover) {
        m_hover = inside;
        // The shift is relative, so it may run only when the hover state changes; on every move
        // the arrow would wander off 10 pixels at a time.
        m_arrow->Offset(inside ? 10 : -10, 0);
        update(m_area.ToQt().adjusted(-3, -3, 3, 3));
    }
}

void CCloudFilePage::OnShowWindow(BOOL show, UINT)
{
    if (show)
        m_list->RefreshStars();
    // The list follows the page's visibility, and being shown is what makes it fetch.
    m_list->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CCloudFilePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The arrow uploads, as the area around it does.
    if (LOWORD(wParam) == ID_FILE_OPEN) {
        m_list->OnUpload();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

#include "moc_CloudFileList.cpp"
