#pragma once
// The description of one attachment, edited in a small drawn dialog that opens beside the
// attachment's row. The caller sets the anchor and the text, runs it and reads the text on IDOK.

#include "ui/controls/SkinnedDialogFrame.h"

class CAttachmentDescDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    explicit CAttachmentDescDlg(CWnd* parent);

    QString m_strDescription;
    // Screen rectangle of the attachment's row: the dialog's top-left goes to its top-right corner.
    CRect m_rcAnchor;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void PaintBody(QPainter& painter) override;
};
