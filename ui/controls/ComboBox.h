#pragma once
// The skinned combo box: a rounded field with a drop arrow that opens a CBrxEdtDropList of its
// items; a chosen item becomes the selection and WM_COMBO_SELCHANGED is posted to the parent.

#include "ui/controls/ComboItem.h"
#include "ui/controls/SkinControl.h"

#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

class CBrxEdtComboBox : public CSkinControl {
    Q_OBJECT
public:
    explicit CBrxEdtComboBox(QWidget* parent = nullptr);
    ~CBrxEdtComboBox() override;

    CBrxEdtComboItem* AddString(const QString& text);
    void SetItemData(CBrxEdtComboItem* item, int data);
    int GetItemData(const CBrxEdtComboItem* item) const;
    int GetCount() const { return int(m_items.size()); }
    CBrxEdtComboItem* GetItem(int index) const;
    void GetItemText(int index, QString& text) const;
    int FindString(const QString& text) const;
    void SetCurSel(int index);
    int GetCurSel() const { return m_nCurSel; }
    CBrxEdtComboItem* GetSelectedItem() const;
    // Selects the item (when it is one of ours) and posts WM_COMBO_SELCHANGED in every case.
    void SelectItem(CBrxEdtComboItem* item);
    void SetText(const QString& text);
    void DeleteItem(CBrxEdtComboItem* item);
    void ResetContent();
    // Opens the list below (or above) the field and runs it until it closes.
    void ShowDropList();

    QPointer<CWnd> m_pEdit; // embedded edit over the text: texts go there and clicks on it do not open the list
    int m_bDropUp = 0;
    int m_bHover = 0;
    CRect m_rcArrow;

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    void OnMouseHover(UINT flags, CPoint pt) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

private:
    std::vector<std::unique_ptr<CBrxEdtComboItem>> m_items;
    int m_nCurSel = -1;
    QImage m_arrow;
};
