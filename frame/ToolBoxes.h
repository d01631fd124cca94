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

class CPageNumberBox : public CToolButton {
public:
    CPageNumberBox();
    ~CPageNumberBox() override;
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
    void SetRect(const CRect& rc) override;
    void Draw(CDC* dc) override;
    void SetVisible(BOOL on) override;
    void LockUpdate() override;
    void UnlockUpdate() override;

    void SetPage(int page, int count);
    int GetPageNumber() const { return m_page; }
    int GetPageCount() const { return m_count; }
    // Whether the edit must change its width to show n.
    BOOL NeedsResize(int n) const;
    CBoxEdit* GetEdit() const { return m_edit; }

private:
    QFont BoxFont() const;
    int TextWidth(const QString& s) const;
    void AfterKey(QKeyEvent* e);
    void GoTo(int n);

    QPointer<CBoxEdit> m_edit;
    int m_page = 0;
    int m_count = 0;
};

class CPageRangeBox : public CToolButton {
public:
    CPageRangeBox();
    ~CPageRangeBox() override;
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
    void SetRangeText(const QString& text);
    // The edit, made when the box is first shown or given a text; null before.
    CBoxEdit* GetEdit() const { return m_edit; }
    // Whether a typed character is taken, given the text before it.
    static bool AcceptsChar(const QString& current, QChar ch);

private:
    QFont BoxFont() const;
    CBoxEdit* Edit(); // made on first use
    void PlaceEdit();
    QPointer<CBoxEdit> m_edit;
};

class CToolEditBox : public CToolButton {
public:
    CToolEditBox();
    ~CToolEditBox() override;
    BOOL Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                const QString& iconPath, int commandId) override;
    void CalcSize(int* width, int* height, BOOL withText) override;
    void Draw(CDC*) override {}
    void SetVisible(BOOL on) override;
    void LockUpdate() override;
    void UnlockUpdate() override;

    void SetText(const QString& text, BOOL updateWindow);
    void GetText(QString* text) const { *text = m_boxText; }
    void SetClearButton(CDrawButton* button) { m_clear = button; }
    // The edit, made when a text is first put in it; null before.
    CBoxEdit* GetEdit() const { return m_edit; }

private:
    QFont BoxFont() const;
    CBoxEdit* Edit(); // made on first use
    QPointer<CBoxEdit> m_edit;
    CDrawButton* m_clear = nullptr;
    QString m_boxText;
};
