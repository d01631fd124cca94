#pragma once
// Two-line information tile with an icon at the left and an optional picture at the right (the
// account popups).

#include "ui/controls/SkinButton.h"

#include <QImage>

class CBrxEdtIconTile : public CSkinButton {
    Q_OBJECT
public:
    explicit CBrxEdtIconTile(QWidget* parent = nullptr);

    void SetContent(const QImage& icon, const QImage& rightPicture, const QString& title, const QString& description);

    COLORREF m_crNormal = RGB(255, 255, 255);
    COLORREF m_crHover = RGB(255, 255, 255);
    COLORREF m_crDisabled = 0;
    int m_bShowRight = 0;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;

private:
    QImage m_icon;
    QImage m_right;
    QString m_strTitle;
    QString m_strDescription;
    QFont m_titleFont;
    QFont m_descriptionFont;
};
