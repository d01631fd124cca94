#pragma once
// The frame every page-design dialog shares: no system frame, a drawn caption bar with the
// dialog's title and a close cross, rounded corners, the main window dimmed behind it, and a
// caption that drags the dialog.

#include "platform/Dialog.h"
#include "ui/controls/CloseBox.h"

#include <QFont>

#include <memory>

class CBrxEdtOverlayWnd;

class CPageDesignDlgFrame : public CDialogEx {
    Q_OBJECT
public:
    CPageDesignDlgFrame(UINT templateId, CWnd* parent);
    ~CPageDesignDlgFrame() override;

    void SetCaption(const QString& caption);
    QString GetCaption() const { return m_caption; }
    // Height of the drawn caption bar in pixels.
    static constexpr int kCaptionHeight = 40;

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnDestroy() override;
    // Paints the body under the controls (after the caption bar); derived dialogs add their areas.
    virtual void PaintBody(QPainter& painter) {}
    // Puts `control` where the template's placeholder is, with the new id, and hides the placeholder.
    void PlaceOverPlaceholder(CWnd* control, int newId, int placeholderId);

    QFont m_captionFont;
    QFont m_labelFont;

private:
    CRect CloseRect() const;
    void DestroyOverlay();

    QString m_caption;
    std::unique_ptr<CBrxEdtOverlayWnd> m_overlay;
    CCloseBox m_closeBox;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
