#pragma once
// The gallery page: rows of skinned controls, each shown in its states with a caption.

#include "platform/Wnd.h"

#include <QImage>
#include <QTemporaryDir>

class GalleryPage : public CWnd {
    Q_OBJECT
public:
    GalleryPage();
    // Puts the controls into their states (hover, pressed, focus) once the page is shown.
    void ApplyStates();
    // Renders the page and the popups shown beside it.
    QImage Render();
    // Controls whose area of the rendered page is one flat colour (drawn as nothing).
    QStringList BlankControls(const QImage& shot) const;

protected:
    void OnPaint() override;

private:
    int Row(const QString& title, int height);
    void Caption(int x, int y, int width, const QString& text);
    template <class T> T* Place(T* control, int x, int y, int w, int h, const QString& caption);

    QTemporaryDir m_pictures;
    int m_y = 12;
    CWnd* m_typed = nullptr; // the edit shown with the focus
    std::vector<std::function<void()>> m_states;
    std::vector<std::pair<QPoint, std::function<QImage()>>> m_popups;
    std::vector<std::pair<QRect, QString>> m_placed; // every control with its class and caption
};
