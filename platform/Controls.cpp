/*
 * Puts Win32-style dialog controls on top of Qt widgets and lets them report to their parent
 * through window messages. A control's constructor builds its widget, hands it to SetInner and,
 * where there is something to report, connects the widget's signals to Notify or SendScroll. Text
 * runs both ways: a new window title reaches the widget through changeEvent and ApplyText, and the
 * widget's own change returns through TextChangedByWidget, with m_syncing keeping the second from
 * setting off the first. RegisterDefaultControlClasses ties template class names to factories that
 * read the styles and build the controls.
 */
#include "platform/Controls.h"

#include "platform/Dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStylePainter>

CQtControl::CQtControl(CWnd* parent) : CWnd(parent) {}

// Called once per control, from its constructor, because a widget holds only one layout.
void CQtControl::SetInner(QWidget* inner)
{
    m_inner = inner;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    // Focus given to the control goes on to the widget that handles the keys.
    setFocusProxy(inner);
}

void CQtControl::TextChangedByWidget(const QString& text)
{
    // setWindowTitle delivers its change event before it returns, so the flag is up while
    // changeEvent runs. Without it the text would be written back into the widget that has just
    // reported it.
    m_syncing = true;
    setWindowTitle(text);
    m_syncing = false;
}

void CQtControl::Notify(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(this));
}

void CQtControl::changeEvent(QEvent* e)
{
    CWnd::changeEvent(e);
    // For an edit, ApplyText makes the widget emit textChanged, so text set from code also ends in
    // EN_CHANGE. The loop stops there, since TextChangedByWidget raises m_syncing.
    if (e->type() == QEvent::WindowTitleChange && !m_syncing)
        ApplyText(windowTitle());
}

// ---- CButton

namespace {

// The toolkit's check box draws its text on one line: this one draws the mark as the style does
// and the text wrapped in the room beside it, and takes a click anywhere on itself.
class WrappingCheckBox : public QCheckBox {
public:
    explicit WrappingCheckBox(QWidget* parent) : QCheckBox(parent)
    {
        // The whole height of the control, not one line's.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The text is kept aside before it is cleared from the option: the style then draws the
        // mark alone, and the text is not painted twice.
        const QString text = option.text;
        const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        option.text.clear();
        painter.drawControl(QStyle::CE_CheckBox, option);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // TextShowMnemonic turns "&Save" into "Save" with the S underlined, as the style would
        // have done.
        painter.drawText(contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

// Wrapping is kept for check boxes alone, so WrapsText is false for the other kinds even when wrap
// is passed as true.
CButton::CButton(CWnd* parent, Kind kind, bool wrap)
    : CQtControl(parent), m_kind(kind), m_wrap(wrap && kind == Kind::Check)
{
    switch (kind) {
    case Kind::Push:
        m_button = new QPushButton(this);
        break;
    case Kind::Check:
        m_button = m_wrap ? new WrappingCheckBox(this) : new QCheckBox(this);
        break;
    case Kind::Radio:
        m_button = new QRadioButton(this);
        break;
    }
    SetInner(m_button);
    // Qt emits clicked for a user's click and for click(), but not for setChecked or
    // setCheckState, so SetCheck sends no BN_CLICKED.
    QObject::connect(m_button, &QAbstractButton::clicked, this, [this] { Notify(BN_CLICKED); });
}

void CButton::ApplyText(const QString& text) { m_button->setText(text); }

void CButton::SetCheck(int state)
{
    if (auto* box = qobject_cast<QCheckBox*>(m_button)) {
        // The third state is open to the user only after code has set it; setting checked or
        // unchecked brings back a two-state box.
        box->setTristate(state == int(BST_INDETERMINATE));
        // The numbers differ between the two sides, so a cast would swap them: BST_CHECKED is 1
        // and BST_INDETERMINATE 2, while Qt::PartiallyChecked is 1 and Qt::Checked 2. A state
        // outside the three unchecks the box.
        box->setCheckState(state == int(BST_CHECKED)         ? Qt::Checked
                           : state == int(BST_INDETERMINATE) ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
    } else if (m_button->isCheckable()) {
        // Reached by radios; a push button is not checkable and ignores the call. Each radio is
        // alone inside its own control, so Qt's grouping by parent does not clear its neighbours.
        m_button->setChecked(state == int(BST_CHECKED));
    }
}

int CButton::GetCheck() const
{
    if (auto* box = qobject_cast<QCheckBox*>(m_button))
        return box->checkState() == Qt::Checked            ? int(BST_CHECKED)
               : box->checkState() == Qt::PartiallyChecked ? int(BST_INDETERMINATE)
                                                           : int(BST_UNCHECKED);
    return m_button->isChecked() ? int(BST_CHECKED) : int(BST_UNCHECKED);
}

// The notification comes from the clicked connection made in the constructor, so nothing is sent
// here directly.
void CButton::Click()
{
    if (isEnabled())
        m_button->click();
}

// ---- CStatic

CStatic::CStatic(CWnd* parent, Qt::Alignment align) : CQtControl(parent)
{
    m_label = new QLabel(this);
    m_label->setAlignment(align);
    m_label->setWordWrap(true);
    // Plain text keeps Qt from guessing at markup: a caption holding "<b>" shows those characters.
    m_label->setTextFormat(Qt::PlainText);
    SetInner(m_label);
}

void CStatic::ApplyText(const QString& text)
{
    m_label->setText(text);
    // The top margin depends on the first line, so it is worked out again for each new text.
    KeepMarksInside();
}

int CStatic::TextTop() const { return m_label->contentsMargins().top(); }

void CStatic::changeEvent(QEvent* e)
{
    CQtControl::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        KeepMarksInside();
}

// A top-aligned label draws its first line from its top edge, which would cut the marks that rise
// above the font's ascent: such a text starts lower by that much (its control has the room below).
void CStatic::KeepMarksInside()
{
    int rise = 0;
    // Only the text before the first line break matters, as later lines have the line above them
    // for room.
    const QString first = m_label->text().section(QLatin1Char('\n'), 0, 0);
    if ((m_label->alignment() & Qt::AlignTop) && !first.isEmpty()) {
        const QFontMetrics fm(font());
        // The rectangle's top is measured from the baseline and is negative above it. With a top
        // of -17 and an ascent of 14 the rise is 3; with a top of -10 it would be -4, which
        // becomes 0.
        rise = std::max(0, -fm.tightBoundingRect(first).top() - fm.ascent());
    }
    // Set even when the rise is 0, so that a margin left by an earlier text goes away.
    m_label->setContentsMargins(0, rise, 0, 0);
}

// ---- CEdit

CEdit::CEdit(CWnd* parent, const Options& o) : CQtControl(parent)
{
    if (o.multiline) {
        m_text = new QPlainTextEdit(this);
        m_text->setReadOnly(o.readOnly);
        SetInner(m_text);
        QObject::connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
            // The window text is updated before EN_CHANGE goes out, so a parent that reads it in
            // its handler gets the new text.
            TextChangedByWidget(m_text->toPlainText());
            Notify(EN_CHANGE);
        });
    } else {
        m_line = new QLineEdit(this);
        m_line->setReadOnly(o.readOnly);
        m_line->setAlignment(o.align | Qt::AlignVCenter);
        if (o.password) {
            m_line->setEchoMode(QLineEdit::Password);
            // Hidden characters show as a medium black circle (U+26AB), as everywhere in the skin.
            m_line->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 9899; }"));
        }
        if (o.numbersOnly)
            m_line->setValidator(new QIntValidator(0, INT_MAX, m_line));
        SetInner(m_line);
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& t) {
            TextChangedByWidget(t);
            Notify(EN_CHANGE);
        });
        // The signal comes on Enter as well as on loss of focus, so either can bring EN_KILLFOCUS.
        QObject::connect(m_line, &QLineEdit::editingFinished, this, [this] { Notify(EN_KILLFOCUS); });
    }
}

void CEdit::ApplyText(const QString& text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_text->setPlainText(text);
}

void CEdit::SetSel(int start, int end)
{
    if (m_line) {
        const int len = int(m_line->text().size());
        if (start < 0) {
            m_line->deselect();
            return;
        }
        // A negative end means the end of the text: with 5 characters, (0, -1) selects all 5, and
        // (2, 4) selects the 2 characters from position 2.
        if (end < 0 || end > len)
            end = len;
        m_line->setSelection(start, end - start);
    } else {
        QTextCursor c = m_text->textCursor();
        // characterCount includes the closing paragraph mark, so an empty document counts 1 and
        // the last cursor position is one less.
        const int len = m_text->document()->characterCount() - 1;
        c.setPosition(std::clamp(start, 0, len));
        // The first setPosition moves anchor and caret together; this one moves the caret alone
        // and so spans the selection. The cursor is a copy and takes effect only through
        // setTextCursor.
        c.setPosition(end < 0 ? len : std::clamp(end, 0, len), QTextCursor::KeepAnchor);
        m_text->setTextCursor(c);
    }
}

// ---- CComboBox

CComboBox::CComboBox(CWnd* parent, bool editable) : CQtControl(parent)
{
    m_combo = new QComboBox(this);
    m_combo->setEditable(editable);
    SetInner(m_combo);
    // activated is emitted for a user's choice and not for setCurrentIndex, which is why SetCurSel
    // stays silent and SelectByUser has to notify by itself.
    QObject::connect(m_combo, &QComboBox::activated, this, [this](int) {
        TextChangedByWidget(m_combo->currentText());
        Notify(CBN_SELCHANGE);
    });
    // Typing into the edit field updates the window text but sends the parent no message.
    if (editable)
        QObject::connect(m_combo, &QComboBox::editTextChanged, this,
                         [this](const QString& t) { TextChangedByWidget(t); });
}

void CComboBox::ApplyText(const QString& text)
{
    if (m_combo->isEditable())
        m_combo->setEditText(text);
    else if (const int i = m_combo->findText(text); i >= 0)
        m_combo->setCurrentIndex(i);
}

int CComboBox::AddString(const QString& text)
{
    m_combo->addItem(text);
    return m_combo->count() - 1;
}

void CComboBox::ResetContent() { m_combo->clear(); }
int CComboBox::GetCount() const { return m_combo->count(); }
int CComboBox::GetCurSel() const { return m_combo->currentIndex(); }

int CComboBox::SetCurSel(int index)
{
    // -1 passes this test and clears the selection. It is then returned as -1, which equals
    // CB_ERR, so the result does not tell a clear from a bad index.
    if (index < -1 || index >= m_combo->count()) {
        m_combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    m_combo->setCurrentIndex(index);
    TextChangedByWidget(m_combo->currentText());
    return index;
}

QString CComboBox::GetLBText(int index) const { return m_combo->itemText(index); }

// Searches in a ring and ignores case: with 4 entries and startAfter 2 the order is 3, 0, 1, 2, so
// the starting entry comes last. Passing -1 starts at entry 0. An empty list skips the loop, and
// with it the division by n.
int CComboBox::FindStringExact(int startAfter, const QString& text) const
{
    const int n = m_combo->count();
    for (int k = 0; k < n; ++k) {
        const int i = (startAfter + 1 + k) % n;
        if (m_combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return CB_ERR;
}

int CComboBox::SetItemData(int index, quintptr itemData)
{
    if (index < 0 || index >= m_combo->count())
        return CB_ERR;
    // Stored as quintptr so that GetItemData can take the same type out again.
    m_combo->setItemData(index, QVariant::fromValue<quintptr>(itemData));
    return 0;
}

// An entry without data, or an index outside the list, gives an invalid QVariant and so 0, the
// same as a stored 0.
quintptr CComboBox::GetItemData(int index) const { return m_combo->itemData(index).value<quintptr>(); }

void CComboBox::SelectByUser(int index)
{
    if (index < 0 || index >= m_combo->count())
        return;
    // Follows the order of a real choice: index, window text, then the message. An index outside
    // the list changes and sends nothing.
    m_combo->setCurrentIndex(index);
    TextChangedByWidget(m_combo->currentText());
    Notify(CBN_SELCHANGE);
}

// ---- CSliderCtrl

CSliderCtrl::CSliderCtrl(CWnd* parent, bool vertical) : CQtControl(parent)
{
    m_slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, this);
    SetInner(m_slider);
    QObject::connect(m_slider, &QSlider::sliderMoved, this, [this](int) { SendScroll(TB_THUMBTRACK); });
    QObject::connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Qt emits actionTriggered for key and page steps before value() has taken the new
        // position, so the message is queued and reads the value afterwards. SliderMove is left
        // out because drags have the other two signals. With this as context, a queued call is
        // dropped if the control is destroyed first.
        if (action != QAbstractSlider::SliderMove)
            QMetaObject::invokeMethod(
                this, [this] { SendScroll(TB_ENDTRACK); }, Qt::QueuedConnection);
    });
    QObject::connect(m_slider, &QSlider::sliderReleased, this, [this] { SendScroll(TB_ENDTRACK); });
}

void CSliderCtrl::SendScroll(UINT code)
{
    if (CWnd* parent = GetParent()) {
        const UINT msg = m_slider->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        parent->SendMessage(msg, MAKEWPARAM(int(code), m_slider->value()), LPARAM(this));
    }
}

void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL) { m_slider->setRange(minPos, maxPos); }
// setValue triggers no slider action, so a position set from code sends the parent nothing while
// the thumb is not held.
void CSliderCtrl::SetPos(int pos) { m_slider->setValue(pos); }
int CSliderCtrl::GetPos() const { return m_slider->value(); }

// ---- CProgressCtrl

CProgressCtrl::CProgressCtrl(CWnd* parent) : CQtControl(parent)
{
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    SetInner(m_bar);
}

// An upper end below the lower one collapses the range: (10, 5) becomes 10 to 10.
void CProgressCtrl::SetRange32(int lower, int upper) { m_bar->setRange(lower, std::max(lower, upper)); }
// QProgressBar ignores a value outside its range instead of limiting it, hence the clamp: 150 on a
// 0 to 100 bar shows 100.
void CProgressCtrl::SetPos(int pos) { m_bar->setValue(std::clamp(pos, m_bar->minimum(), m_bar->maximum())); }
int CProgressCtrl::GetPos() const { return m_bar->value(); }

// ---- registration

void RegisterDefaultControlClasses()
{
    RegisterControlClass(QStringLiteral("button"),
                         [](const DialogControlTemplate&, CWnd* p) { return new CButton(p, CButton::Kind::Push); });
    RegisterControlClass(QStringLiteral("defpushbutton"),
                         [](const DialogControlTemplate&, CWnd* p) { return new CButton(p, CButton::Kind::Push); });
    RegisterControlClass(QStringLiteral("checkbox"), [](const DialogControlTemplate& t, CWnd* p) {
        return new CButton(p, CButton::Kind::Check, t.HasStyle(QStringLiteral("multiline")));
    });
    RegisterControlClass(QStringLiteral("radio"),
                         [](const DialogControlTemplate&, CWnd* p) { return new CButton(p, CButton::Kind::Radio); });
    RegisterControlClass(QStringLiteral("static"), [](const DialogControlTemplate& t, CWnd* p) {
        Qt::Alignment a = Qt::AlignTop;
        // "center" wins when a template gives both "center" and "right".
        a |= t.HasStyle(QStringLiteral("center"))  ? Qt::AlignHCenter
             : t.HasStyle(QStringLiteral("right")) ? Qt::AlignRight
                                                   : Qt::AlignLeft;
        // AlignTop must be taken out, not just joined by AlignVCenter: the two conflict, and
        // KeepMarksInside tests for AlignTop to decide whether the label needs a top margin.
        if (t.HasStyle(QStringLiteral("vcenter")))
            a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
        return new CStatic(p, a);
    });
    RegisterControlClass(QStringLiteral("edit"), [](const DialogControlTemplate& t, CWnd* p) {
        CEdit::Options o;
        o.multiline = t.HasStyle(QStringLiteral("multiline"));
        o.password = t.HasStyle(QStringLiteral("password"));
        o.readOnly = t.HasStyle(QStringLiteral("readonly"));
        o.numbersOnly = t.HasStyle(QStringLiteral("number"));
        // Only the horizontal part is chosen here; CEdit adds the vertical centring itself.
        o.align = t.HasStyle(QStringLiteral("center"))  ? Qt::AlignHCenter
                  : t.HasStyle(QStringLiteral("right")) ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        return new CEdit(p, o);
    });
    RegisterControlClass(QStringLiteral("combobox"), [](const DialogControlTemplate& t, CWnd* p) {
        return new CComboBox(p, t.HasStyle(QStringLiteral("editable")));
    });
    RegisterControlClass(QStringLiteral("slider"), [](const DialogControlTemplate& t, CWnd* p) {
        return new CSliderCtrl(p, t.HasStyle(QStringLiteral("vertical")));
    });
    RegisterControlClass(QStringLiteral("progress"),
                         [](const DialogControlTemplate&, CWnd* p) { return new CProgressCtrl(p); });
}

#include "moc_Controls.cpp"
