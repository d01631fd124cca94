#pragma once
// Static control that shows a picture file stretched over its client area.

#include "ui/controls/SkinControl.h"

#include <QImage>

class CBrxEdtImageStatic : public CSkinControl {
    Q_OBJECT
public:
    explicit CBrxEdtImageStatic(QWidget* parent = nullptr);

    // Loads the picture once: 0 on success (or when one is already shown), else an error code.
    int LoadImage(const QString& path);
    bool HasImage() const { return !m_image.isNull(); }

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    bool ShowsHover() const override { return false; }

private:
    QImage m_image;
};
