#pragma once
// The drop-down under the protect button (IDD_ENCRYPT_CHOOSER): three tiles, "Document Open", "Permission" and
// "Security Properties". DoModal answers the clicked tile's id, or IDCANCEL when a click outside
// the panel closed it.

#include "platform/Dialog.h"

#include <QFont>

class CEncryptChooserDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CEncryptChooserDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    // Screen point under which the panel is centred.
    CPoint m_ptAnchor;
    // Whether the "Security Properties" tile can be chosen (its dialog may not be built).
    bool m_bPropertiesAvailable = false;

protected:
    void OnPaint() override;

private:
    QFont m_titleFont, m_tileTitleFont, m_tileTextFont;
};
