/*
 * Fills the list with the starred records and opens them, downloading a cloud file when it has no
 * local copy. Reload turns records into entries; OpenEntry hands an existing local file to the
 * base class and otherwise starts a transfer whose completion leads to OnDownloaded, which records
 * the new path and opens the file. The layout methods set the title and header rectangles, from
 * which the list view and the drawn tools take their places.
 */
#include "home/StarFileList.h"

#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "home/FileItemText.h"
#include "home/FileRecordStore.h"
#include "platform/Rounding.h"
#include "platform/StandardFolders.h"
#include "platform/WinApp.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

CStarFileList::CStarFileList(QWidget* parent) : CFileListWnd(parent)
{
    m_titleId = IDS_STARRED_FILES;
    m_clearAllTool = false;
    m_openWhenEmpty = false;
    m_emptyTitle = LoadLangString(IDS_HOME_NO_STARRED_FILES);
    m_emptyHint = LoadLangString(IDS_HOME_NO_STARRED_FILES_HINT);
}

void CStarFileList::Reload(bool reset)
{
    if (reset)
        ClearEntries();
    CFileRecordStore store;
    const int n = store.GetStarFileCount();
    View()->SetViewMode(m_viewMode);
    for (int i = 0; i < n; ++i) {
        QString path, fid, date, size;
        store.GetStarFile(i, path, fid, date, size);
        // A local record whose file is gone is passed over but stays in the store; one with a
        // cloud id is kept, as it can be downloaded.
        if (path.isEmpty() || (fid.isEmpty() && !QFileInfo(path).isFile()))
            continue;
        CFileItem* entry = NewEntry();
        entry->SetCloudId(fid);
        entry->SetDateText(date);
        entry->SetSizeText(size);
        // The index is the record's, not the row's: if record 1 of 0, 1, 2 is skipped, the entries
        // carry 0 and 2.
        AddEntry(entry, path, i);
        entry->SetStarred(true);
        if (!fid.isEmpty()) {
            entry->SetCloudMark(0);
            entry->SetCloudIcons(View()->GetCloudMark(), View()->GetCloudMark());
        }
    }
    if (CFileItemGroup* group = View()->GetGroup())
        group->SetItemGap(m_viewMode == CFileItemGroup::kGrid ? 20 : 1);
    RecalcLayout();
    update();
}

void CStarFileList::CalcHeaderLayout()
{
    const double d = logicalDpiX() / 96.0;
    // At 144 dpi d is 1.5, so the title starts at x 90 and runs from y 60 to 150, and the header
    // starts at 168.
    m_titleRect = CRect(RoundToInt(60 * d), RoundToInt(40 * d), width() - RoundToInt(60 * d),
                        RoundToInt(40 * d) + RoundToInt(60 * d));
    const int top = RoundToInt(m_titleRect.bottom + 12 * d);
    m_headerRect =
        CRect(m_titleRect.left, top, m_titleRect.right, RoundToInt(top + QFontMetrics(m_captionFont).height() + 4 * d));
}

void CStarFileList::RecalcLayout()
{
    // The base goes first, so that the view rectangle set below is the one that stands.
    CFileListWnd::RecalcLayout();
    // The entries keep to the title's width.
    m_viewRect = CRect(m_titleRect.left, m_headerRect.bottom + 1, m_titleRect.right, height());
    View()->setGeometry(m_viewRect.ToQt());
}

void CStarFileList::DrawExtra(QPainter& painter)
{
    const double d = logicalDpiX() / 96.0;
    painter.fillRect(QRect(0, 0, width(), RoundToInt(32 * d)), Qt::white);
    painter.fillRect(m_titleRect.ToQt(), QColor(244, 244, 244));
    painter.setFont(m_titleFont);
    painter.setPen(QColor(153, 153, 153));
    painter.drawText(m_titleRect.ToQt().adjusted(RoundToInt(40 * d), 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                     GetTitle());
    // The tools sit at the title's right end.
    if (CDrawButtonGroup* tools = ToolGroup()) {
        // The origin goes back to zero on each draw because the vertical shift below doesn't
        // subtract the group's own top. With the title's right at 740 and the group's at 100, the
        // shift is 628 and the tools end at 728, 12 short of the title's edge.
        tools->SetOrigin(CPoint(0, 0));
        tools->Layout();
        const CRect r = tools->GetRect();
        tools->Offset(m_titleRect.right - 12 - r.right, m_titleRect.top + (m_titleRect.Height() - r.Height()) / 2);
        CDC dc(&painter);
        tools->Draw(&dc);
    }
}

bool CStarFileList::OnEntryCommand(UINT command, CFileItem* target)
{
    switch (command) {
    case ID_HOME_ITEM_STAR:
    case ID_HOME_UNSTAR:
        // The star is cleared while the entry is still in the list; removal comes after.
        SetEntryStar(target, false);
        RemoveEntry(target);
        return true;
    default:
        return CFileListWnd::OnEntryCommand(command, target);
    }
}

void CStarFileList::OpenEntry(CFileItem* entry)
{
    if (!entry)
        return;
    const QString path = entry->GetFilePath();
    // A local copy wins even when the entry has a cloud id, so nothing is downloaded twice.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        CFileListWnd::OpenEntry(entry);
        return;
    }
    const QString fid = entry->GetCloudId();
    // A running transfer ends the call before the sign-in check is reached.
    if (fid.isEmpty() || Transfer().Busy() || !EnsureSignedIn())
        return;
    const QString folder = CloudFolderOrTell();
    if (folder.isEmpty())
        return;
    const QString name = entry->GetName();
    const QString target = online::CloudDownloadPath(folder, name);
    if (target.isEmpty())
        return;
    // The lambdas hold copies of the strings because they outlive this call. The entry is captured
    // as a bare pointer and may be stale by completion, so it is only passed on, not used here.
    Transfer().Start(
        m_cloudFiles,
        [target, fid](online::CCloudFileArray& array, CTransferCallback* cb) {
            return array.DownloadCloudFile(target, fid, cb);
        },
        [this, entry, target, fid, name](CCloudTransfer::Outcome outcome) {
            if (!outcome.result) {
                ShowMessage(LoadLangString(IDS_CLOUD_DOWNLOAD_FAILED));
                return;
            }
            OnDownloaded(entry, target, fid, name);
        },
        true, [this] { ShowMessage(LoadLangString(IDS_CLOUD_DOWNLOAD_FAILED)); });
}

void CStarFileList::OnDownloaded(CFileItem* entry, const QString& target, const QString& fid, const QString& name)
{
    // The entry may have gone meanwhile (a reload); the records and the file are what count.
    CFileItem* live = nullptr;
    // The address is compared first, so the entry is read only once the list is known to hold it.
    // The cloud id then rules out a new entry that was given the same address after a reload.
    for (int i = 0; i < GetEntryCount(); ++i)
        if (GetEntry(i) == entry && entry->GetCloudId() == fid)
            live = entry;
    if (live) {
        live->SetFile(target);
        live->InvalidateEntry();
    }
    const QFileInfo info(target);
    QString date, size;
    if (info.exists()) {
        date = fileitem::DateText(info.lastModified());
        size = fileitem::SizeText(info.size());
    }
    // Written even when the entry has gone, so the next Reload finds the local path. Date and size
    // stay empty if the file doesn't exist.
    CFileRecordStore().UpdateStarFile(name, target, fid, date, size);
    if (auto* app = GetVorelApp())
        app->OpenFiles({target});
}

#include "moc_StarFileList.cpp"
