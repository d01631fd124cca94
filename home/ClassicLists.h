#pragma once
// The start page's classifications: named groups of PDF files kept in the "ClassicMgr" records.
// The group list shows one tile per group with "New Classification"; opening a group covers it
// with the group's file list, which has "Back" and "Add File".

#include "home/FileListWnd.h"

#include <QPointer>

// A group's tile: folder picture and name, no buttons, no date or size.
class CClassicGroupItem : public CFileItem {
public:
    void SetFile(const QString& name) override { m_text = name; }
    void Draw(CDC* dc) override;
};

class CClassicFileList;

// The header band's button ("+" and a label) or, while the list is empty, the link under the
// empty-state texts; both act on a press and release inside them.
struct CClassicHeaderButton {
    CRect rect;
    bool hover = false;
    bool asLink = false;
    bool Clicked(CPoint press, CPoint release) const { return rect.PtInRect(press) && rect.PtInRect(release); }
    // Follows the pointer; repaints the button on host when its hover changes. True over it.
    bool Track(QWidget* host, CPoint pt);
};

class CClassicGroupList : public CFileListWnd {
    Q_OBJECT
public:
    explicit CClassicGroupList(QWidget* parent = nullptr);
    ~CClassicGroupList() override;

    void Reload(bool reset) override;
    void RecalcLayout() override;
    void OpenGroup(const QString& name);
    void CloseGroup();
    CClassicFileList* OpenFileList() const { return m_files; }
    // Runs the dialog and adds the group; the dialog's answer is taken from runDialog in tests.
    void OnNewClassification();

    bool FindShownButton(UINT command, CWnd** host, CRect* rect) const override;

protected:
    void CalcHeaderLayout() override;
    void DrawExtra(QPainter& painter) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnEntryCommand(UINT command, CFileItem* target) override;
    void OpenEntry(CFileItem* entry) override;

private:
    void AddGroupEntry(const QString& name, int id);

    CRect m_band;
    CClassicHeaderButton m_button;
    CPoint m_pressPoint;
    QPointer<CClassicFileList> m_files;
};

class CClassicFileList : public CFileListWnd {
    Q_OBJECT
public:
    CClassicFileList(CClassicGroupList* groups, const QString& group, QWidget* parent);

    void Reload(bool reset) override;
    void RecalcLayout() override;
    void AddFiles(const QStringList& paths);
    void OnAddFiles();
    bool FindShownButton(UINT command, CWnd** host, CRect* rect) const override;

protected:
    void CalcHeaderLayout() override;
    void DrawExtra(QPainter& painter) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    bool OnEntryCommand(UINT command, CFileItem* target) override;

private:
    CClassicGroupList* m_groups;
    QString m_group;
    CRect m_back;
    bool m_backHover = false;
    CClassicHeaderButton m_button;
    CPoint m_pressPoint;
    QImage m_backIcon, m_folderIcon;
};
