#pragma once
// Clickable text of the account dialogs ("Back", "Logout", the terms line): its own background,
// an optional icon left of the text, colours for the normal, hovered and disabled states, an
// optional underline, and an optional split word that divides the text into two links. A click
// reaches the parent as BN_CLICKED; the label has no click logic of its own.

#include "ui/controls/SkinButton.h"

#include <QImage>

class CLinkLabel : public CSkinButton {
    Q_OBJECT
public:
    // Format flags: horizontally centred, right-aligned, vertically centred (0: left and top).
    enum { kCenter = 1, kRight = 2, kVCenter = 4 };

    explicit CLinkLabel(QWidget* parent = nullptr);

    void SetBkColors(COLORREF normal, COLORREF hover, COLORREF disabled);
    void SetTextColors(COLORREF normal, COLORREF hover, COLORREF disabled);
    CLinkLabel* SetAlignment(int flags);
    void SetUnderline(int on);
    void SetLinkFont(const QFont* font); // not owned; null: the window's font
    CLinkLabel* SetIcon(const QImage& icon);
    void SetSplitWord(const QString& word);
    // Whether the text shows whole on its one line.
    bool TextFits() const;
    // Where the two links around the split word were last drawn (label coordinates), for the
    // owner's hit tests; empty until a split word has divided the text.
    CRect FirstPartRect() const { return m_rcFirstPart; }
    CRect SecondPartRect() const { return m_rcSecondPart; }

protected:
    void DrawControl(QPainter& g, const CRect& rc) override;

private:
    COLORREF m_bk[3] = {RGB(255, 255, 255), RGB(255, 255, 255), 0};
    COLORREF m_text[3] = {RGB(255, 255, 255), RGB(255, 255, 255), 0};
    int m_format = kCenter;
    int m_underline = 0;
    const QFont* m_font = nullptr;
    QImage m_icon;
    QString m_splitWord;
    CRect m_rcFirstPart;
    CRect m_rcSecondPart;
};
