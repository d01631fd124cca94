#pragma once
// Offered after another interface language was chosen: restart now, or later.

#include "platform/Dialog.h"

#include <QFont>
#include <QImage>

// The restart prompt's close box for a DPI scale: 32 x 32 px at scale 1, 20 px from the right
// and 12 px from the top of the client rectangle.
CRect RestartDlgCloseBox(const CRect& client, double scale);

class CRestartDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CRestartDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;

private:
    QFont m_messageFont;
    QImage m_icon;
    CRect m_closeBox;
    bool m_pressedInClose = false;
    bool m_closeHover = false;
};
