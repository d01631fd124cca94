#pragma once
// One entry of the skinned combo box and drop list: text, data, colours, hot/chosen/enabled
// states and optional sub-items that open a cascading sub-list.

#include "platform/WinTypes.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

class CBrxEdtComboItem {
public:
    CBrxEdtComboItem() = default;
    explicit CBrxEdtComboItem(const QString& text) : m_strText(text) {}
    virtual ~CBrxEdtComboItem() = default;

    // Draws the item moved down by the list's scroll offset.
    virtual void Draw(QPainter& g, int scrollOffset) const;

    bool HasSubItems() const { return !m_subTexts.isEmpty(); }
    void AddSubItem(const QString& text, int data)
    {
        m_subTexts << text;
        m_subData.push_back(data);
    }

    int m_bHot = 0;
    int m_bChosen = 0;
    int m_bEnabled = 1;
    const QFont* m_pFont = nullptr; // not owned
    COLORREF m_crNormal = RGB(255, 255, 255);
    COLORREF m_crHot = RGB(255, 255, 255);
    COLORREF m_crChosen = RGB(255, 255, 255);
    // Carried unchanged to the items of a sub-list; only the chosen-text colour is drawn.
    void* m_pCarried = nullptr;
    COLORREF m_crCarried = RGB(152, 152, 152);
    int m_nCarried = 0;
    COLORREF m_crChosenText = 0;
    CRect m_rect; // content coordinates of the list
    QString m_strText;
    int m_nData = 0;
    int m_bOwned = 1;
    QStringList m_subTexts;
    std::vector<int> m_subData;
};
