#pragma once
// The signed-in account's cloud files on the start page: the list with its commands (open,
// download, update either way, delete, star) and marks for local copies that differ from their
// cloud version, and the page around it with the upload area. Signed out, the list shows its
// empty picture and a Login button.

#include "home/FileListWnd.h"

#include <ctime>

class CBrxEdtHoverButton;
class CBrxEdtLoadingAnim;

// The mark of a cloud file whose local copy was examined: 0 the same content, 2 the local copy
// is newer, 1 the cloud version is newer (also 0 when the times are equal).
int CloudChangeMark(const QString& localMd5, std::time_t localModified, const QString& cloudMd5,
                    std::time_t cloudUpdated);

// An entry for a cloud file: its text is only the file's name; no local file is read.
class CCloudFileItem : public CFileItem {
public:
    void SetFile(const QString& name) override { m_text = name; }
    int GetCloudMark() const { return m_cloudMark; }
};

class CCloudFileList : public CFileListWnd {
    Q_OBJECT
public:
    explicit CCloudFileList(QWidget* parent = nullptr);
    ~CCloudFileList() override;

    void Reload(bool reset) override;
    void RecalcLayout() override;
    // Fetches the list again (signed in only); a fetch asked for while a job runs follows it.
    void Fetch();
    void OnUpload();
    void ClearCloudList();
    void RefreshStars();
    bool IsFetching() const { return m_fetching; }

protected:
    void OnShowWindow(BOOL show, UINT status) override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnEntryCommand(UINT command, CFileItem* target) override;
    bool OnListCommand(UINT command) override;
    void OpenEntry(CFileItem* entry) override;
    void AfterUpload(online::CCloudFileArray array) override;

private:
    void OnListReady(online::CCloudFileArray array);
    void MarkChangedCopies();
    void PlaceLogin();
    void ShowLoading(bool on);
    void OnLogin();
    void OnAccountChanged();
    void Download(const QString& id, const QString& target, bool reveal);
    void UpdateToCloud(CFileItem* entry);
    void UpdateFromCloud(CFileItem* entry);
    void Delete(CFileItem* entry);
    void AfterJob();
    bool SignedIn() const;

    CBrxEdtHoverButton* m_login;
    CBrxEdtLoadingAnim* m_loading = nullptr;
    bool m_fetching = false;
    bool m_fetchPending = false;
};

// Page 3 of the start page: an upload area across the top and the cloud list below it.
class CCloudFilePage : public CWnd {
    Q_OBJECT
public:
    explicit CCloudFilePage(QWidget* parent = nullptr);
    void ClearCloudList();
    void RefreshStars();
    CCloudFileList* List() const { return m_list; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    QFont m_titleFont, m_hintFont;
    CRect m_area;
    bool m_hover = false, m_pressed = false;
    QImage m_picture;
    std::unique_ptr<CDrawButtonGroup> m_arrow;
    CCloudFileList* m_list;
};
