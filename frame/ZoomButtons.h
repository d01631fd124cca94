#pragma once
// Buttons that pop up a menu of choices: the zoom-mode button (its icon follows the chosen mode)
// and the zoom-percent box (shows the zoom as text).

#include "frame/ToolButton.h"

#include <vector>

class CZoomModeButton : public CToolButton {
public:
    // A mode: its command id and the pictures (normal, hover, pressed, disabled) of its icon.
    void AddMode(int commandId, const QString& iconPath);
    int GetCurrentMode() const { return m_current; }
    void Draw(CDC* dc) override;
    void OnLButtonDown(CPoint pt) override;
    void OnLButtonUp(CPoint pt) override;

private:
    struct Mode {
        int id;
        QImage images[4];
    };
    std::vector<Mode> m_modes;
    int m_current = 0;
};

class CZoomPercentBox : public CToolButton {
public:
    // The checked item of the menu; the owner sets it, a choice does not.
    void SetCurrentId(int id) { m_current = id; }
    int GetCurrentId() const { return m_current; }
    void CalcSize(int* width, int* height, BOOL withText) override;
    void OnLButtonDown(CPoint pt) override;
    void OnLButtonUp(CPoint pt) override;

private:
    int m_current = 0;
};
