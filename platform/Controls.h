#pragma once
// The standard dialog controls over Qt widgets. Each is a CWnd (so GetDlgItem finds it by id)
// holding one Qt widget that fills it; the window text and the widget's text are kept in step.
// Notifications go to the parent window as WM_COMMAND (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE ...)
// or WM_HSCROLL / WM_VSCROLL for sliders, with the control as lParam.

#include "platform/Wnd.h"

#include <QVariant>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSlider;

constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
constexpr int CB_ERR = -1;
constexpr UINT TB_THUMBTRACK = 5, TB_THUMBPOSITION = 4, TB_ENDTRACK = 8;

// Base of the Qt-backed controls.
class CQtControl : public CWnd {
    Q_OBJECT
public:
    explicit CQtControl(CWnd* parent);
    QWidget* GetQtWidget() const { return m_inner; }

protected:
    void SetInner(QWidget* inner);
    // The window text changed: show it in the Qt widget.
    virtual void ApplyText(const QString& text) {}
    // The Qt widget's text changed by the user: keep the window text in step.
    void TextChangedByWidget(const QString& text);
    void Notify(UINT code);
    void changeEvent(QEvent* e) override;
    void OnPaint() override {}

private:
    QWidget* m_inner = nullptr;
    bool m_syncing = false;
};

class CButton : public CQtControl {
    Q_OBJECT
public:
    enum class Kind { Push, Check, Radio };
    // A check box that wraps (the template's "multiline") breaks its text at word breaks over the
    // lines its height holds, beside the mark.
    CButton(CWnd* parent, Kind kind, bool wrap = false);
    Kind GetKind() const { return m_kind; }
    bool WrapsText() const { return m_wrap; }
    void SetCheck(int state);
    int GetCheck() const;
    // As a user click: toggles a check box, checks a radio, and sends BN_CLICKED.
    void Click();
    QAbstractButton* GetQtButton() const { return m_button; }

protected:
    void ApplyText(const QString& text) override;

private:
    Kind m_kind;
    bool m_wrap;
    QAbstractButton* m_button = nullptr;
};

class CStatic : public CQtControl {
    Q_OBJECT
public:
    explicit CStatic(CWnd* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // How far below its top edge a top-aligned label starts its first line: the height by which
    // marks over capitals (Ö, É, İ) rise above the font's ascent, 0 for most texts.
    int TextTop() const;

protected:
    void ApplyText(const QString& text) override;
    void changeEvent(QEvent* e) override;

private:
    void KeepMarksInside();

    QLabel* m_label = nullptr;
};

class CEdit : public CQtControl {
    Q_OBJECT
public:
    struct Options {
        bool multiline = false;
        bool password = false;
        bool readOnly = false;
        bool numbersOnly = false;
        Qt::Alignment align = Qt::AlignLeft;
    };
    CEdit(CWnd* parent, const Options& options);
    void SetSel(int start, int end);
    QLineEdit* GetLineEdit() const { return m_line; }
    QPlainTextEdit* GetTextEdit() const { return m_text; }

protected:
    void ApplyText(const QString& text) override;

private:
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

class CComboBox : public CQtControl {
    Q_OBJECT
public:
    CComboBox(CWnd* parent, bool editable);
    int AddString(const QString& text);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index); // -1 clears the selection; no CBN_SELCHANGE
    QString GetLBText(int index) const;
    int FindStringExact(int startAfter, const QString& text) const;
    int SetItemData(int index, quintptr data);
    quintptr GetItemData(int index) const;
    // As a user choice: selects and sends CBN_SELCHANGE.
    void SelectByUser(int index);

protected:
    void ApplyText(const QString& text) override;

private:
    QComboBox* m_combo = nullptr;
};

class CSliderCtrl : public CQtControl {
    Q_OBJECT
public:
    CSliderCtrl(CWnd* parent, bool vertical);
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    void SetPos(int pos);
    int GetPos() const;

private:
    void SendScroll(UINT code);
    QSlider* m_slider = nullptr;
};

class CProgressCtrl : public CQtControl {
    Q_OBJECT
public:
    explicit CProgressCtrl(CWnd* parent);
    void SetRange32(int lower, int upper);
    void SetPos(int pos);
    int GetPos() const;

private:
    QProgressBar* m_bar = nullptr;
};

// Registers the classes above under button, defpushbutton, checkbox, radio, static, edit,
// combobox, slider and progress (the dialog registry calls it once).
void RegisterDefaultControlClasses();
