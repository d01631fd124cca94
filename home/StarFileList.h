#pragma once
// The start page's "Starred Files": the starred local files and cloud files. A cloud file without
// a local copy is downloaded into the documents folder's "VorelPDF Cloud" under a safe name of
// its own, then opened; unstarring takes an entry out of the list.

#include "home/FileListWnd.h"

class CStarFileList : public CFileListWnd {
    Q_OBJECT
public:
    explicit CStarFileList(QWidget* parent = nullptr);
    void Reload(bool reset) override;
    void RecalcLayout() override;

protected:
    void CalcHeaderLayout() override;
    void DrawExtra(QPainter& painter) override;
    bool OnEntryCommand(UINT command, CFileItem* target) override;
    void OpenEntry(CFileItem* entry) override;

private:
    void OnDownloaded(CFileItem* entry, const QString& target, const QString& fid, const QString& name);
};
