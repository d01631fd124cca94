#pragma once
// The check-control family: the exclusive round mark (CBrxEdtCheckBox, a click never unchecks
// it), the independent square check box (CBrxEdtRadioButton) and the picture option button
// (CBrxEdtOptionButton). Members of a group uncheck each other.

#include "ui/controls/SkinButton.h"

#include <QImage>
#include <QPointer>
#include <vector>

class CBrxEdtCheckBox : public CSkinButton {
    Q_OBJECT
public:
    explicit CBrxEdtCheckBox(QWidget* parent = nullptr);

    void SetCheck(int check);
    int GetCheck() const { return m_nCheck; }
    void AddToGroup(CBrxEdtCheckBox* other);
    bool IsPushButton() const override { return false; }
    // Whether the label shows whole on its one line beside the mark.
    virtual bool LabelFits() const;

    COLORREF m_crBack = RGB(255, 255, 255);

    static constexpr COLORREF kAccent = RGB(235, 146, 219);

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    // What a completed click does to the check state.
    virtual void ApplyClick() { SetCheck(1); }
    // The mark at the left, vertically centred: its square.
    CRect MarkRect(const CRect& item) const;
    static QRect LabelRect(const CRect& item, const CRect& mark);
    void DrawLabel(QPainter& g, const CRect& item, const CRect& mark);

    std::vector<QPointer<CBrxEdtCheckBox>> m_group;
    int m_nCheck = 0;
    int m_bPressed = 0;
};

class CBrxEdtRadioButton : public CBrxEdtCheckBox {
    Q_OBJECT
public:
    using CBrxEdtCheckBox::CBrxEdtCheckBox;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void ApplyClick() override { SetCheck(m_nCheck == 1 ? 0 : 1); }
};

class CBrxEdtOptionButton : public CBrxEdtRadioButton {
    Q_OBJECT
public:
    enum Picture { kNormal, kHover, kPressed, kDisabled };
    using CBrxEdtRadioButton::CBrxEdtRadioButton;

    bool LoadIcon(const QString& path, int width, int height);
    void SetImage(Picture which, const QImage& image);
    bool LabelFits() const override;

    COLORREF m_crCheckedBack = RGB(220, 220, 220);

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void ApplyClick() override;

private:
    QImage m_images[4];
};
