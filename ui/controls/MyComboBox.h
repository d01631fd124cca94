#pragma once
// The skin over a real combo box (editable field or system list, keyboard and all): the field is
// painted flat with a V arrow and rounded outline, list items are 32 pixels high, items with
// negative data are header rows that cannot be chosen, and selection changes are posted to the
// parent as WM_COMBO_SELCHANGED.

#include "platform/Controls.h"

#include <QComboBox>

class CMyComboBox;

constexpr UINT WM_MYCOMBO_HOTITEM = WM_USER + 771;

class CMyComboWidget : public QComboBox {
    Q_OBJECT
public:
    explicit CMyComboWidget(CMyComboBox* owner);
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMyComboBox* m_owner;
};

class CMyComboBox : public CQtControl {
    Q_OBJECT
public:
    enum Style { kDropDown, kDropDownList };
    CMyComboBox(CWnd* parent, Style style = kDropDownList);

    // Called by the owner once the control exists (kept for the owners' start-up order).
    void SubclassParts();
    int AddString(const QString& text);
    int SetItemData(int index, int data);
    int GetItemData(int index) const;
    int GetCount() const;
    int GetCurSel() const;
    QString GetLBText(int index) const;
    // Selects without notifying and repaints; the index, or CB_ERR when it is out of range.
    int SetCurSelRedraw(int index);
    // As a user choice from the list (header rows and delete-mark mode refuse it).
    bool ChooseByUser(int index);
    bool IsDroppedDown() const { return m_bDropped; }
    CMyComboWidget* GetCombo() const { return m_combo; }

    QString m_strDisplay;
    QString m_strSelected;
    const QImage* m_pParentBackground = nullptr; // not owned
    int m_nBlendAlpha = 0;
    int m_bListStyle = 1;
    int m_bDeleteMark = 0;
    int m_bHover = 0;
    int m_bOverButton = 0;

protected:
    friend class CMyComboWidget;
    friend class CMyComboDelegate;
    void PaintField(QPainter& g, const QRect& rc);
    void OnSelChange();
    using CWnd::OnKillFocus;
    void OnKillFocus();
    void OnDropDown();
    void PostHotItem(int index);
    void ApplyText(const QString& text) override;
    // Whether a click on list item index is refused (header rows, delete-mark mode).
    bool RefusesClick(int index) const;

    CMyComboWidget* m_combo = nullptr;
    bool m_bDropped = false;
    int m_lastHotPosted = -1;
};
