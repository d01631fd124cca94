#pragma once
// Link-style label showing a file path (its window text) shortened in the middle, so the start of
// the path and the file name stay visible; underlined while the pointer is over it.

#include "ui/controls/SkinButton.h"

class CFilePathStatic : public CSkinButton {
    Q_OBJECT
public:
    explicit CFilePathStatic(QWidget* parent = nullptr);

    // The text as it fits in width pixels with font: the middle replaced by an ellipsis.
    static QString ElidePath(const QString& path, const QFont& font, int width);

    COLORREF m_crBack = RGB(255, 255, 255);

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
};
