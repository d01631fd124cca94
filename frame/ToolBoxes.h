#pragma once
// Drawn boxes that host a real edit window: the page number box (go to page), the page range box
// of the Organize page and the search text box.

#include "frame/ToolButton.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

// The child edit of a box: filters typed characters before the edit sees them and reports
// after it did.
class CBoxEdit : public QLineEdit {
public:
    using Filter = std::function<bool(QKeyEvent*)>; // FALSE drops the key
    using After = std::function<void(QKeyEvent*)>;  // runs after the edit handled the key
    explicit CBoxEdit(QWidget* parent);
    void SetFilter(Filter f) { m_filter = std::move(f); }
    void SetAfter(After f) { m_after = std::move(f); }
    void SetColors(const QColor& text, const QColor& background);
    std::function<void(bool)> onFocus;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    Filter m_filter;
    After m_after;
};

// A tool button that hosts a child edit: owns it, gives it the button's font and keeps its
// painting in step with the button's.
class CEditHostButton : public CToolButton {
public:
    ~CEditHostButton() override;
    void LockUpdate() override;
    void UnlockUpdate() override;
    CBoxEdit* GetEdit() const { return m_edit; }

protected:
    QFont BoxFont() const;
    // Makes the edit on the host window, in the box font, black on `background`; null without a host.
    CBoxEdit* MakeEdit(const QColor& background);
    QPointer<CBoxEdit> m_edit;
};

class CPageNumberBox : public CEditHostButton {
public:
    CPageNumberBox();
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
    void SetRect(const CRect& rc) override;
    void Draw(CDC* dc) override;
    void SetVisible(BOOL on) override;

    void SetPage(int page, int count);
    int GetPageNumber() const { return m_page; }
    int GetPageCount() const { return m_count; }
    // Whether the edit must change its width to show n.
    BOOL NeedsResize(int n) const;

private:
    int TextWidth(const QString& s) const;
    void AfterKey(QKeyEvent* e);
    void GoTo(int n);

    int m_page = 0;
    int m_count = 0;
};

class CPageRangeBox : public CEditHostButton {
public:
    CPageRangeBox();
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
    void SetRect(const CRect& rc) override;
    void Draw(CDC* dc) override;
    void SetVisible(BOOL on) override;
    bool HasOwnWindow() const override { return true; }

    // The typed range with "-" trimmed at both ends and a closing ",".
    void GetRangeText(QString* text) const;
    // Shows the text up to its last "," (all of it without a comma after the first character).
    // The edit is made when the box is first shown or given a text; GetEdit() is null before.
    void SetRangeText(const QString& text);
    // Whether a typed character is taken, given the text before it.
    static bool AcceptsChar(const QString& current, QChar ch);

private:
    CBoxEdit* Edit(); // made on first use
    void PlaceEdit();
};

class CToolEditBox : public CEditHostButton {
public:
    CToolEditBox();
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
    void Draw(CDC*) override {}
    void SetVisible(BOOL on) override;

    // The edit is made when a text is first put in it; GetEdit() is null before.
    void SetText(const QString& text, BOOL updateWindow);
    void GetText(QString* text) const { *text = m_boxText; }
    void SetClearButton(CDrawButton* button) { m_clear = button; }

private:
    CBoxEdit* Edit(); // made on first use
    CDrawButton* m_clear = nullptr;
    QString m_boxText;
};
