#pragma once
// The drawn frame of the program's own dialogs: no system frame, rounded corners, the main window
// dimmed behind it, an optional caption bar with the title (dragging it moves the dialog) and an
// optional close cross; rounded group frames around an edit and the controls beside it, showing
// the edit's focus.

#include "platform/Dialog.h"
#include "ui/controls/CloseBox.h"
#include "ui/controls/HoverButton.h"

#include <QFont>
#include <memory>

class CBrxEdtOverlayWnd;
class CGroupFrames;

// Puts `control` where the dialog's template placeholder is, with the new id, and hides the
// placeholder (a list or button made at run time in the place the template keeps for it).
void PlaceOverPlaceholder(CDialog* dialog, CWnd* control, int newId, int placeholderId);

class CSkinnedDialogFrame : public CDialogEx {
    Q_OBJECT
public:
    CSkinnedDialogFrame(UINT templateId, CWnd* parent);
    ~CSkinnedDialogFrame() override;

    // The modal loop; the main window is clear again as soon as the dialog ends, not only when
    // the object goes (callers often work on after a prompt, e.g. save at once).
    INT_PTR DoModal() override;

    void SetCaption(const QString& caption);
    QString GetCaption() const { return m_caption; }
    // Height of the drawn caption bar in pixels (0: none; the dialog is then body only).
    static constexpr int kCaptionHeight = 40;
    void SetCaptionBar(bool shown) { m_captionBar = shown; }
    // A caption bar of another height and back (no rule under it when it has the body's back).
    void SetCaptionBarStyle(int height, QColor back)
    {
        m_captionHeight = height;
        m_captionBack = back;
    }
    int CaptionBarHeight() const { return m_captionBar ? m_captionHeight : 0; }
    // The close cross: its size and its distance from the right and top edges, in pixels.
    void SetCloseBox(bool shown, int size = 28, int rightGap = 12, int top = 6);
    void SetCornerRadius(qreal radius) { m_cornerRadius = radius; }
    void SetBackground(QColor color) { m_background = color; }
    QColor Background() const { return m_background; }
    // 1 (default): the main window is dimmed while the dialog is open.
    int m_bDimOwner = 1;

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
    // Moves the template's controls below the drawn caption bar and makes the dialog that much taller.
    void MoveBodyBelowCaption();
    // Puts `control` where the template's placeholder is, with the new id, and hides the placeholder.
    void PlaceOverPlaceholder(CWnd* control, int newId, int placeholderId)
    {
        ::PlaceOverPlaceholder(this, control, newId, placeholderId);
    }
    // Hover buttons for OK and Cancel (accent and light) unless a derived dialog makes its own.
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    // The light Cancel button's normal, hover and disabled backgrounds.
    virtual CancelButtonBacks CancelBacks() const
    {
        return {RGB(247, 247, 247), RGB(234, 234, 234), RGB(234, 234, 234)};
    }
    // Rounded white frames around an edit and its buttons, painted with the body.
    CGroupFrames* GroupFrames() const { return m_groupFrames; }

    QFont m_captionFont;
    QFont m_labelFont;

private:
    CRect CloseRect() const;
    void DestroyOverlay();
    QString m_caption;
    std::unique_ptr<CBrxEdtOverlayWnd> m_overlay;
    CCloseBox m_closeBox;
    bool m_captionBar = true;
    int m_captionHeight = kCaptionHeight;
    QColor m_captionBack = QColor(255, 255, 255);
    bool m_closeShown = true;
    int m_closeSize = 28, m_closeRightGap = 12, m_closeTop = 6;
    qreal m_cornerRadius = 6;
    QColor m_background = QColor(240, 240, 240);
    CGroupFrames* m_groupFrames; // owned by the dialog as its child object
    bool m_dragging = false;
    QPoint m_dragOffset;
};
