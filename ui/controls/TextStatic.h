#pragma once
// Selectable tile with an icon, a title and a description (the choices of the encryption chooser,
// the protection and properties dialogs and the updater).

#include "ui/controls/SkinButton.h"

#include <QImage>

class CBrxEdtTextStatic : public CSkinButton {
    Q_OBJECT
public:
    explicit CBrxEdtTextStatic(QWidget* parent = nullptr);

    void SetColors(COLORREF background, COLORREF normal, COLORREF hover, COLORREF selected, COLORREF fifth);
    void SetTexts(const QString& title, const QString& description);
    void SetFonts(const QFont* title, const QFont* description);
    void SetIcon(const QString& path);
    void SetIconImage(const QImage& icon);
    void SetSelected(int selected);
    // Whether the title shows whole in its font beside the icon (a longer one ends in "…").
    bool TitleFits() const;
    // Whether the description shows whole: it wraps at word breaks, and every line is drawn inside
    // the tile.
    bool DescriptionFits() const;
    int GetSelected() const { return m_bSelected; }

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;

private:
    struct Layout {
        QRect title, description; // description empty without one
        int descriptionFlags = 0;
    };
    int TextLeft() const;
    QString Title() const;
    QFont TitleFont() const;
    QFont DescriptionFont() const;
    Layout Arrange(const CRect& rc) const;
    QImage m_icon;
    COLORREF m_crBack = RGB(240, 240, 240);
    COLORREF m_crTile = RGB(240, 240, 240);
    COLORREF m_crHover = RGB(240, 240, 240);
    COLORREF m_crSelected = RGB(240, 240, 240);
    COLORREF m_crFifth = RGB(240, 240, 240);
    QString m_strTitle;
    QString m_strDescription;
    const QFont* m_pTitleFont = nullptr;
    const QFont* m_pDescriptionFont = nullptr;
    int m_bHover = 0;
    int m_bSelected = 0;
};
