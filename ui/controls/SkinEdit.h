#pragma once
// Base of the skinned edit fields: a single-line edit inside a window whose edge band the control
// paints itself (the bottom rule), with hooks for painting the client, filtering typed characters
// and reacting to changes and focus loss before the parent hears of them.

#include "platform/Controls.h"

#include <QLineEdit>

class CSkinEdit;

// The Qt edit inside a skinned field; hands painting, keys and focus to its field first.
class CSkinLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CSkinLineEdit(CSkinEdit* owner);
    // The owner is going away: its children are deleted after its own destructor has run, and
    // losing the focus then must not call into the half-destroyed owner.
    void DetachOwner() { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    CSkinEdit* m_owner;
};

class CSkinEdit : public CQtControl {
    Q_OBJECT
public:
    explicit CSkinEdit(CWnd* parent);
    ~CSkinEdit() override;

    QLineEdit* GetLineEdit() const { return m_line; }
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    bool HasEditFocus() const { return m_line->hasFocus(); }
    // Window-edge width (SM_CXEDGE) between the window and the text area.
    static constexpr int kEdge = 2;

protected:
    friend class CSkinLineEdit;
    // Paints the text area instead of the edit; FALSE lets the edit paint itself.
    virtual bool PaintClient(QPainter& g, const QRect& rc) { return false; }
    // Whether a typed character reaches the edit (Ctrl tells whether Ctrl is down).
    virtual bool AcceptChar(QChar ch, bool ctrl) { return true; }
    // Whether Enter is swallowed instead of reaching the dialog.
    virtual bool SwallowsEnter() const { return false; }
    // After a typed character has been handled by the edit.
    virtual void AfterChar(QChar ch) {}
    // The text changed (typed, pasted or set): the default tells the parent EN_CHANGE.
    virtual void OnTextChanged() { Notify(EN_CHANGE); }
    // Focus left the edit: the default tells the parent EN_KILLFOCUS.
    virtual void OnEditKillFocus() { Notify(EN_KILLFOCUS); }
    virtual void OnEditSetFocus() {}
    virtual void OnHoverChanged(bool hover) {}
    // The edge band around the text area.
    virtual void DrawFrame(QPainter& g, const CRect& window) {}

    void ApplyText(const QString& text) override;
    void OnPaint() override;
    // Sets the text without the change hook running (the control rewriting itself).
    void SetTextQuietly(const QString& text);

    CSkinLineEdit* m_line = nullptr;

private:
    bool m_quiet = false;
};
