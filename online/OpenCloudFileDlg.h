#pragma once
// The question asked when a cloud file's local copy and cloud version differ: the local copy was
// changed ("Update to Cloud", "Open Local", "Open Cloud") or the cloud version was ("Download",
// "Open Local", "Open Cloud"). It returns the button's id (1725, 1726, 1727) or IDCANCEL.
#include "ui/controls/SkinnedDialogFrame.h"

class COpenCloudFileDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    explicit COpenCloudFileDlg(CWnd* parent = nullptr);
    // Set before DoModal: the cloud version changed.
    int m_bChangedInCloud = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PaintBody(QPainter& painter) override;
};
