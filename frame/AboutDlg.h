#pragma once
// The About box: a borderless white window with the banner, the product name, the program's
// version, the notice line and a drawn close box; the main window is dimmed while it is open.

#include "platform/Dialog.h"

#include <QFont>
#include <QImage>
#include <QPointer>

class CBrxEdtOverlayWnd;

class CAboutDlg : public CDialogEx {
    Q_OBJECT
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    ~CAboutDlg() override;

    // The notice line with its year brought up to the current one (only ever forward).
    static QString UpdateNoticeYear(const QString& notice, int currentYear);
    const CRect& GetCloseBox() const { return m_closeBox; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    QImage m_banner;
    CRect m_closeBox;
    bool m_closeHover = false;
    QFont m_titleFont;
    QFont m_versionFont;
    QPointer<CBrxEdtOverlayWnd> m_overlay;
};
