/*
 * Shows the recent files as a page: a title with tool buttons, column captions, and a
 * CFileListView with entries for the records whose files exist. Reload builds the entries from
 * CFileRecordStore; RecalcLayout places the parts and shows or hides the view. Commands from the
 * tools, the entries' buttons and RunEntryCommand arrive in OnCommand, and DispatchCommand tries
 * the list's own commands first, then those of one entry, the forced target or the pressed one.
 * Stars, new names and removed records are written to the store at once, because the next Reload
 * starts from there.
 */
#include "home/FileListWnd.h"

#include "app/InterfaceFonts.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "frame/ToolButton.h"
#include "home/FileRecordStore.h"
#include "home/HomeDialogs.h"
#include "online/AccountUi.h"
#include "platform/ExternalOpener.h"
#include "platform/MessageBox.h"
#include "platform/Rounding.h"
#include "platform/StandardFolders.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"
#include "ui/controls/SkinIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

// The command is also the button's id and the id of the string loaded for it; icon is a path for
// SkinPath.
struct ToolRow {
    UINT command;
    const char* icon;
};
constexpr ToolRow kToolRows[] = {
    {ID_HOME_REFRESH, "FileItemTools/refresh.pdf"},
    {ID_HOME_LIST_VIEW, "FileItemTools/listmode.pdf"},
    {ID_HOME_GRID_VIEW, "FileItemTools/iconmode.pdf"},
    {ID_HOME_CLEAR_ALL, "FileItemTools/clearallrecord.pdf"},
};

QFont ListFont(double pixels, bool bold) { return InterfaceFont(int(pixels), bold ? QFont::Bold : QFont::Normal); }

} // namespace

QString CloudDownloadFolder()
{
    const QString documents = GetDocumentsFolder();
    if (documents.isEmpty())
        return {};
    const QString folder = QDir(documents).filePath(QStringLiteral("VorelPDF Cloud"));
    // mkpath creates the folder when it is missing and also succeeds when it is there. An empty
    // result means no documents folder, or a folder that cannot be made.
    return QDir().mkpath(folder) ? folder : QString();
}

CFileListWnd::CFileListWnd(QWidget* parent) : CWnd(parent), m_view(new CFileListView(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (auto* app = GetVorelApp()) {
        float sx = 1, sy = 1;
        app->GetScreenScale(&sx, &sy);
        m_s = sx;
    }
    m_titleFont = ListFont(20 * m_s, true);
    m_captionFont = ListFont(13 * m_s, false);
    m_boldCaptionFont = ListFont(13 * m_s, true);
    m_emptyTitle = LoadLangString(IDS_HOME_NO_RECENT_FILES);
    m_emptyHint = LoadLangString(IDS_HOME_NO_RECENT_FILES_HINT);
    m_cloudFiles = MakeCloudFileArray();
    // The view sends this window the commands it does not handle, so most entry buttons end in
    // OnCommand here.
    m_view->SetCommandSink(this);
    // The commands of the entry menus and tools, so that the menus offer them.
    const auto dispatch = [this](UINT id) { DispatchCommand(id); };
    OnCommandRange(ID_HOME_OPEN, ID_HOME_CLASSIC_REMOVE, dispatch);
    OnCommandRange(ID_HOME_DOWNLOAD, ID_HOME_UPDATE_FROM_CLOUD, dispatch);
    OnCommandRange(ID_HOME_ITEM_STAR, ID_HOME_ITEM_STAR, dispatch);
    OnCommandRange(ID_HOME_LIST_VIEW, ID_HOME_CLEAR_ALL, dispatch);
    OnCommandRange(ID_HOME_REFRESH, ID_HOME_REFRESH, dispatch);
    m_view->SetDoubleClickHandler([this](CFileItem* entry) { OpenEntry(entry); });
    m_view->hide();
}

CFileListWnd::~CFileListWnd() = default;

void CFileListWnd::SetListBackground(COLORREF color)
{
    m_background = color;
    m_view->SetBackground(color);
    update();
}

int CFileListWnd::GetEntryCount() const { return m_view->GetItemCount(); }

CFileItem* CFileListWnd::GetEntry(int index) const { return m_view->GetItem(index); }

void CFileListWnd::ShowMessage(const QString& text)
{
    CWinApp* app = AfxGetApp();
    MessageBox(this, text, app ? app->GetAppName() : QString(), MB_OK);
}

// ---- entries

CFileItem* CFileListWnd::NewEntry() const
{
    // The class fixes whether the entry is a row or a tile, so a change of mode means new entries.
    // The caller owns the entry until AddEntry passes it on.
    CFileItem* entry = m_viewMode == CFileItemGroup::kGrid ? new CFileItemEx : new CFileItem;
    entry->SetMenuId(m_menuId);
    entry->SetPlain(false);
    entry->SetFont(m_view->GetNameFont());
    entry->SetSmallFont(m_view->GetSmallFont());
    entry->SetButtonTable(m_table, m_tableCount);
    return entry;
}

void CFileListWnd::AddEntry(CFileItem* entry, const QString& text, int id)
{
    // The view is the host, so the entry's button commands come to it first. Reload passes the
    // record's index as id, which runs ahead of the entry's index when missing files are skipped:
    // record 3 can be entry 2.
    entry->Create(&text, &text, CRect(), m_view, m_view, SkinPath(QStringLiteral("FileItemTools/fileIcon.pdf")), id);
    m_view->AddEntry(entry);
}

void CFileListWnd::RemoveEntry(CFileItem* entry)
{
    // The view deletes the entry, so PressedEntry must not find it afterwards.
    if (m_forcedTarget == entry)
        m_forcedTarget = nullptr;
    m_view->RemoveEntry(entry);
    RecalcLayout();
    update();
}

void CFileListWnd::ClearEntries()
{
    m_forcedTarget = nullptr;
    m_view->Clear();
}

CFileItem* CFileListWnd::PressedEntry() const { return m_forcedTarget ? m_forcedTarget : m_view->GetPressedItem(); }

void CFileListWnd::Reload(bool reset)
{
    if (reset)
        ClearEntries();
    CFileRecordStore store;
    const int n = store.GetRecentFileCount();
    m_view->SetViewMode(m_viewMode);
    // After a reset there is no group yet, and the view picks the gap when it makes one. A group
    // that survived still has the gap of its old mode.
    if (CFileItemGroup* group = m_view->GetGroup())
        group->SetItemGap(m_viewMode == CFileItemGroup::kGrid ? 20 : 1);
    for (int i = 0; i < n; ++i) {
        QString path;
        int stick = 0;
        store.GetRecentFile(i, path, stick);
        // A missing file is skipped; its record stays, so it shows again when the file is back.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        CFileItem* entry = NewEntry();
        AddEntry(entry, path, i);
        // The star is looked up by path, which is why OnRename moves the star record along.
        if (store.IsStarred(path))
            entry->SetStarred(true);
        if (store.IsCloudFile(path)) {
            entry->SetCloudMark(0);
            entry->SetCloudIcons(m_view->GetCloudMark(), m_view->GetCloudMark());
        }
    }
    RecalcLayout();
    update();
}

// ---- layout and painting

void CFileListWnd::BuildTools()
{
    // Built once: the switches for single tools count only up to the first layout, and
    // m_checkedTool and m_hoveredTool can point into the group without being reset by a Reload.
    if (m_tools || !m_toolButtons)
        return;
    m_tools = std::make_unique<CDrawButtonGroup>(this, FALSE);
    m_tools->SetSpacing(12);
    for (const ToolRow& row : kToolRows) {
        if ((row.command == ID_HOME_REFRESH && !m_refreshTool) || (row.command == ID_HOME_GRID_VIEW && !m_gridTool) ||
            (row.command == ID_HOME_CLEAR_ALL && !m_clearAllTool))
            continue;
        auto* button = new CToolButton;
        button->SetIconSize(RoundToInt(24 * m_s), RoundToInt(24 * m_s));
        button->SetShowText(FALSE);
        button->Create(QString(), LoadLangString(row.command), CRect(), this, this,
                       SkinPath(QString::fromLatin1(row.icon)), int(row.command));
        button->SetHighlightModes(TRUE, TRUE);
        m_tools->Add(button);
    }
    m_checkedTool = m_tools->FindById(int(m_viewMode == CFileItemGroup::kGrid ? ID_HOME_GRID_VIEW : ID_HOME_LIST_VIEW));
    if (m_checkedTool)
        m_checkedTool->SetCheck(TRUE);
}

void CFileListWnd::CalcHeaderLayout()
{
    // At scale 1, with a title font 27 high and a caption font 17 high, the title runs from 2 to
    // 33, the header from 57 to 78, and the view starts at 79.
    const QFontMetrics title(m_titleFont), caption(m_captionFont);
    const int top = RoundToInt(2 * m_s);
    m_titleRect = CRect(0, top, width(), RoundToInt(top + title.height() + 4 * m_s));
    const int headerTop = RoundToInt(m_titleRect.bottom + 24 * m_s);
    m_headerRect = CRect(0, headerTop, width(), RoundToInt(headerTop + caption.height() + 4 * m_s));
}

void CFileListWnd::RecalcLayout()
{
    // A hidden list (the start page behind a document, its account restored at start) is laid out
    // as it is shown: its fonts are not needed before.
    if (width() <= 0 || height() <= 0 || !isVisible())
        return;
    BuildTools();
    CalcHeaderLayout();
    if (m_tools) {
        // Laid out from the left first to learn where it ends, then moved so that its right edge
        // is 12 inside the title's. In a window 800 wide, with the group ending at 132, the shift
        // is 800 - 12 - 132 = 656.
        m_tools->SetOrigin(CPoint(m_titleRect.left, m_titleRect.top));
        m_tools->Layout();
        m_tools->Offset(m_titleRect.right - 12 - m_tools->GetRect().right, 0);
    }
    m_viewRect = CRect(0, m_headerRect.bottom + 1, width(), height());
    m_view->setGeometry(m_viewRect.ToQt());
    // Without entries the view must be hidden: it would cover the empty page and take the clicks
    // that OnLButtonUp turns into opening a file.
    m_view->setVisible(GetEntryCount() > 0);
    update();
}

void CFileListWnd::OnSize(UINT, int cx, int cy)
{
    if (cx > 0 && cy > 0)
        RecalcLayout();
}

void CFileListWnd::OnPaint()
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_background));
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_title.isEmpty())
        m_title = LoadLangString(m_titleId);
    painter.setFont(m_titleFont);
    painter.setPen(QColor(153, 153, 153));
    painter.drawText(m_titleRect.ToQt(), Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter.setFont(m_captionFont);
    painter.setPen(QColor(47, 47, 47));
    const int entries = GetEntryCount();
    if (entries > 0 && m_viewMode == CFileItemGroup::kList) {
        // Captions over the first row's columns.
        const CFileItem* first = GetEntry(0);
        // The entries' rectangles are in the view's coordinates, the captions in this window's, so
        // dx carries one over to the other.
        const int dx = m_viewRect.left;
        painter.drawText(QRect(m_headerRect.left + 8, m_headerRect.top, 200, m_headerRect.Height()), Qt::AlignVCenter,
                         LoadLangString(IDS_HOME_COLUMN_NAME));
        if (!first->GetDateRect().IsRectEmpty())
            painter.drawText(QRect(first->GetDateRect().left + dx, m_headerRect.top, 200, m_headerRect.Height()),
                             Qt::AlignVCenter, LoadLangString(IDS_HOME_COLUMN_MODIFIED));
        if (!first->GetSizeRect().IsRectEmpty())
            painter.drawText(QRect(first->GetSizeRect().left + dx, m_headerRect.top, 120, m_headerRect.Height()),
                             Qt::AlignVCenter, LoadLangString(IDS_HOME_COLUMN_SIZE));
        if (m_headerLine)
            painter.fillRect(QRect(m_headerRect.left, m_headerRect.bottom - 1, m_headerRect.Width(), 1),
                             QColor(204, 204, 204));
    }
    if (entries == 0 && m_showEmptyState) {
        const int side = RoundToInt(200 * m_s);
        // Rendered once and kept. If that fails, the texts still leave room for a square of the
        // same side, and the next paint tries again.
        if (m_emptyPicture.isNull())
            m_emptyPicture = RenderSkinIcon(SkinPath(QStringLiteral("FileItemTools/NoRecentFiles.pdf")), 0, side, side);
        const CRect area(0, m_titleRect.bottom, width(), height());
        const int cx = area.left + area.Width() / 2;
        const QSize picture = m_emptyPicture.isNull() ? QSize(side, side) : PictureSize(m_emptyPicture);
        // The picture's centre goes a quarter down the area. At scale 1, with the title's bottom
        // at 33, a window 600 high and a picture of 200, y is 33 + 141 - 100 = 74. At height 300
        // it is 33 + 66 - 100 = -1, above the title's bottom, so 33 + 40 = 73 is used.
        int y = area.top + area.Height() / 4 - picture.height() / 2;
        if (y < m_titleRect.bottom)
            y = RoundToInt(m_titleRect.bottom + 40 * m_s);
        if (!m_emptyPicture.isNull())
            painter.drawImage(QPoint(cx - picture.width() / 2, y), m_emptyPicture);
        QFont titleFont = m_titleFont;
        painter.setFont(titleFont);
        painter.setPen(QColor(12, 12, 12));
        const int titleTop = RoundToInt(y + picture.height() + 20 * m_s);
        const QFontMetrics tm(titleFont), hm(m_captionFont);
        painter.drawText(QRect(0, titleTop, width(), tm.height()), Qt::AlignHCenter, m_emptyTitle);
        const int hintTop = RoundToInt(titleTop + tm.height() + 12 * m_s);
        painter.setFont(m_captionFont);
        painter.setPen(QColor(47, 47, 47));
        const QRect hintRect(RoundToInt(24 * m_s), hintTop, std::max(1, width() - RoundToInt(48 * m_s)), height());
        // The height of the wrapped hint is known only after measuring, so m_emptyAnchor, 12 below
        // it, is current only after a paint of the empty state. bottom() is the last row inside
        // the rectangle, hence the + 1.
        const QRect used = painter.boundingRect(hintRect, Qt::AlignHCenter | Qt::TextWordWrap, m_emptyHint);
        painter.drawText(hintRect, Qt::AlignHCenter | Qt::TextWordWrap, m_emptyHint);
        m_emptyAnchor = CPoint(cx, RoundToInt(used.bottom() + 1 + 12 * m_s));
    }
    CDC dc(&painter);
    if (m_tools)
        m_tools->Draw(&dc);
    DrawExtra(painter);
}

// ---- input

bool CFileListWnd::FindShownButton(UINT command, CWnd** host, CRect* rect) const
{
    if (!isVisible() || !m_tools)
        return false;
    CDrawButton* b = m_tools->FindById(int(command));
    if (!b || !b->IsVisible() || b->GetRect().IsRectEmpty())
        return false;
    *host = const_cast<CFileListWnd*>(this);
    *rect = b->GetRect();
    return true;
}

CDrawButton* CFileListWnd::HitTestTool(CPoint pt) const
{
    if (!m_tools)
        return nullptr;
    CDrawButton* b = m_tools->HitTest(pt);
    return b && b->GetRect().PtInRect(pt) ? b : nullptr;
}

void CFileListWnd::OnLButtonDown(UINT, CPoint pt)
{
    if (CDrawButton* tool = HitTestTool(pt))
        tool->OnLButtonDown(pt);
}

void CFileListWnd::OnLButtonUp(UINT, CPoint pt)
{
    if (GetEntryCount() == 0 && m_openWhenEmpty && !HitTestTool(pt)) {
        SendCommand(AfxGetMainWnd(), ID_FILE_OPEN);
        return;
    }
    CDrawButton* tool = HitTestTool(pt);
    if (!tool)
        return;
    const UINT id = UINT(tool->GetId());
    const bool viewTool = id == ID_HOME_LIST_VIEW || id == ID_HOME_GRID_VIEW;
    // The old tool is unchecked first and the new one checked after its command. The command may
    // rebuild all entries, but BuildTools makes the tools only once, so tool is still there.
    if (viewTool && m_checkedTool)
        m_checkedTool->SetCheck(FALSE);
    tool->OnLButtonUp(pt); // its command comes back through OnCommand
    if (viewTool) {
        tool->SetCheck(TRUE);
        m_checkedTool = tool;
    }
    update();
}

void CFileListWnd::OnMouseMove(UINT, CPoint pt)
{
    CDrawButton* tool = HitTestTool(pt);
    if (tool == m_hoveredTool)
        return;
    if (m_hoveredTool)
        m_hoveredTool->OnMouseLeave();
    m_hoveredTool = tool;
    if (tool)
        tool->OnMouseEnter();
    update();
}

void CFileListWnd::OnMouseLeave()
{
    if (m_hoveredTool)
        m_hoveredTool->OnMouseLeave();
    m_hoveredTool = nullptr;
    update();
}

void CFileListWnd::OnShowWindow(BOOL show, UINT)
{
    if (show) {
        // Records may have changed, or files come and gone, while the page was hidden, so the
        // entries are read anew at each showing.
        Reload(true);
        RecalcLayout();
    }
}

// ---- commands

void CFileListWnd::RunEntryCommand(CFileItem* entry, UINT command)
{
    // Set only for the length of the call. The command may delete the entry; RemoveEntry then
    // clears the pointer itself.
    m_forcedTarget = entry;
    OnCommand(MAKEWPARAM(command, 0), 0);
    m_forcedTarget = nullptr;
}

bool CFileListWnd::DispatchCommand(UINT id)
{
    if (OnListCommand(id))
        return true;
    CFileItem* target = PressedEntry();
    // The target must still be in the group before a command may use it. False lets OnCommand go
    // on to the base class.
    return target && m_view->GetGroup() && m_view->GetGroup()->IndexOf(target) >= 0 && OnEntryCommand(id, target);
}

BOOL CFileListWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (DispatchCommand(LOWORD(wParam)))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

bool CFileListWnd::OnListCommand(UINT command)
{
    switch (command) {
    case ID_HOME_LIST_VIEW:
        SetViewMode(CFileItemGroup::kList);
        return true;
    case ID_HOME_GRID_VIEW:
        SetViewMode(CFileItemGroup::kGrid);
        return true;
    case ID_HOME_CLEAR_ALL:
        OnClearAll();
        return true;
    default:
        return false;
    }
}

void CFileListWnd::SetViewMode(int mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    // Rows and tiles are different classes, so the entries are made again, not just laid out
    // differently.
    Reload(true);
    RecalcLayout();
}

void CFileListWnd::OnClearAll()
{
    // The store is asked too: records of missing files have no entry but can still be cleared.
    if (GetEntryCount() == 0 && CFileRecordStore().GetRecentFileCount() == 0)
        return;
    if (MessageBox(this, LoadLangString(IDS_CONFIRM_CLEAR_RECENT), AfxGetApp() ? AfxGetApp()->GetAppName() : QString(),
                   MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    ClearEntries();
    CFileRecordStore().ClearRecentFiles();
    RecalcLayout();
    update();
}

void CFileListWnd::SetEntryStar(CFileItem* entry, bool starred)
{
    entry->SetStarred(starred);
    entry->InvalidateEntry();
    QString path = entry->GetFilePath();
    const QString fid = entry->GetCloudId();
    if (path.isEmpty() && !fid.isEmpty())
        path = entry->GetName();
    CFileRecordStore store;
    if (!starred) {
        // Removal goes by cloud id when the entry has one and by path otherwise.
        if (fid.isEmpty())
            store.RemoveStarFile(path);
        else
            store.RemoveStarFileByFid(fid);
        return;
    }
    if (path.isEmpty() && fid.isEmpty())
        return;
    if (fid.isEmpty()) {
        store.AddStarFile(path, QString(), QString(), QString());
    } else {
        store.AddStarFile(path, fid, entry->GetDateText(), entry->GetSizeText());
        entry->SetCloudMark(0);
        entry->SetCloudIcons(m_view->GetCloudMark(), m_view->GetCloudMark());
    }
}

bool CFileListWnd::OnEntryCommand(UINT command, CFileItem* target)
{
    switch (command) {
    case ID_HOME_OPEN:
        OpenEntry(target);
        return true;
    case ID_HOME_STAR:
        SetEntryStar(target, true);
        return true;
    case ID_HOME_UNSTAR:
        SetEntryStar(target, false);
        return true;
    case ID_HOME_ITEM_STAR:
        SetEntryStar(target, !target->IsStarred());
        return true;
    case ID_HOME_UPLOAD:
        UploadFile(target->GetFilePath());
        return true;
    case ID_HOME_OPEN_FOLDER:
        if (!target->GetFilePath().isEmpty())
            RevealFileFolder(target->GetFilePath());
        return true;
    case ID_HOME_RENAME:
        OnRename(target);
        return true;
    case ID_HOME_REMOVE_RECORD: {
        // Copied first: RemoveEntry deletes target, and nothing may use it after that. Both
        // records go, the file on disk stays.
        const QString path = target->GetFilePath();
        CFileRecordStore store;
        store.RemoveRecentFile(path);
        store.RemoveStarFile(path);
        RemoveEntry(target);
        return true;
    }
    default:
        return false;
    }
}

void CFileListWnd::OpenEntry(CFileItem* entry)
{
    if (!entry || entry->GetFilePath().isEmpty())
        return;
    if (auto* app = GetVorelApp())
        app->OpenFiles({entry->GetFilePath()});
}

bool CFileListWnd::EnsureSignedIn()
{
    auto* app = GetVorelApp();
    if (!app || !app->GetAccountService())
        return false;
    // The dialog's result is not used; whether the sign-in worked is asked of the app afterwards.
    if (!app->IsSignedIn())
        ShowLoginDialog(app->GetAccountService(), this);
    if (!app->IsSignedIn())
        return false;
    // The token may be new.
    m_cloudFiles.SetAccessToken(app->GetAccessToken());
    return true;
}

void CFileListWnd::UploadFile(const QString& path)
{
    // The sign-in test comes last, so the dialog appears only when there is a path and no other
    // transfer is busy.
    if (path.isEmpty() || m_transfer.Busy() || !EnsureSignedIn())
        return;
    const QString name = QFileInfo(path).fileName();
    // The job works on the array it is handed, not on m_cloudFiles, which takes over the new state
    // in AfterUpload when the upload succeeded. path and name are captured by value, so they do
    // not depend on this call.
    m_transfer.Start(
        m_cloudFiles,
        [path, name](online::CCloudFileArray& array, CTransferCallback* cb) {
            QString key;
            return array.UploadFileToCloud(path, name, key, cb);
        },
        [this](CCloudTransfer::Outcome outcome) {
            if (outcome.result)
                AfterUpload(std::move(outcome.array));
            else
                ShowMessage(LoadLangString(IDS_CLOUD_UPLOAD_FAILED));
        },
        true);
}

void CFileListWnd::AfterUpload(online::CCloudFileArray array)
{
    m_cloudFiles = std::move(array);
    Reload(true);
    RecalcLayout();
}

QString CFileListWnd::CloudFolderOrTell()
{
    const QString folder = CloudDownloadFolder();
    if (folder.isEmpty())
        ShowMessage(LoadLangString(IDS_CLOUD_FOLDER_FAILED)
                        .arg(QDir(GetDocumentsFolder()).filePath(QStringLiteral("VorelPDF Cloud"))));
    return folder;
}

static bool IsOpenInTab(const QString& path)
{
    auto* app = GetVorelApp();
    const IDocumentTemplate* documents = app ? app->GetDocumentTemplate() : nullptr;
    return documents && documents->IsFileOpen(path);
}

void CFileListWnd::OnRename(CFileItem* entry)
{
    const QString path = entry->GetFilePath();
    const QString name = entry->GetName();
    // The last dot must have something before it: "a.pdf" has it at 1 and goes on, while ".pdf"
    // with 0 and "README" with -1 are turned away.
    if (path.isEmpty() || name.lastIndexOf(QLatin1Char('.')) <= 0)
        return;
    // A document open in a tab keeps writing to its path: renamed under it, its next save would
    // make a new file under the old name and leave the renamed one without the edits.
    if (IsOpenInTab(path)) {
        ShowMessage(LoadLangString(IDS_RENAME_FILE_OPEN));
        return;
    }
    CRenameDlg dlg(this);
    dlg.SetName(NameWithoutExtension(name));
    if (dlg.DoModal() != IDOK)
        return;
    QString error;
    // The dialog edits the name without its extension; RenameTarget gives the full new path, or an
    // empty one with the reason in error.
    const QString target = RenameTarget(path, dlg.GetName(), &error);
    if (target.isEmpty()) {
        ShowMessage(error);
        return;
    }
    // An unchanged name is no error, yet QFile would refuse it because the target exists.
    if (target == path)
        return;
    QFile file(path);
    // Never over another file: the rename refuses an existing target.
    if (!file.rename(target)) {
        ShowMessage(LoadLangString(IDS_RENAME_FAILED).arg(file.errorString()));
        return;
    }
    // The entry and the records change only after the file on disk has its new name, so a failed
    // rename leaves them as they were.
    entry->SetFile(target);
    entry->InvalidateEntry();
    CFileRecordStore store;
    store.RenameRecentFile(path, target, -1);
    // The star has a record of its own, found by path. Left at the old path, the star would be
    // gone after the next Reload.
    if (store.IsStarred(path))
        store.UpdateStarFile(path, target, QString(), QString(), QString());
    RecalcLayout();
    update();
}

#include "moc_FileListWnd.cpp"
