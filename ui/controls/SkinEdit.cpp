/*
 * Joins a Qt line edit to a field window that decides how it paints and which keys it takes. The
 * inner edit asks its owner before handling a paint or key, and tells it about focus and hover
 * afterwards. Text changes pass through the textChanged connection to OnTextChanged, unless
 * SetTextQuietly has set m_quiet.
 */
#include "ui/controls/SkinEdit.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

CSkinLineEdit::CSkinLineEdit(CSkinEdit* owner) : QLineEdit(owner), m_owner(owner)
{
    setFrame(false);
    setAttribute(Qt::WA_Hover, true);
}

void CSkinLineEdit::paintEvent(QPaintEvent* e)
{
    {
        // The inner scope ends this painter before QLineEdit::paintEvent opens its own, since a
        // widget can have only one active painter at a time.
        QPainter g(this);
        g.setFont(font());
        if (m_owner && m_owner->PaintClient(g, rect()))
            return;
    }
    QLineEdit::paintEvent(e);
}

void CSkinLineEdit::keyPressEvent(QKeyEvent* e)
{
    if (!m_owner) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && m_owner->SwallowsEnter()) {
        e->accept();
        return;
    }
    const QString text = e->text();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    QChar ch;
    // Backspace is passed to the filter as character 8. Keys without text, such as the arrows,
    // leave ch null and skip both the filter and AfterChar.
    if (e->key() == Qt::Key_Backspace)
        ch = QChar(8);
    else if (!text.isEmpty() && (text.at(0).isPrint() || ctrl))
        ch = text.at(0);
    if (!ch.isNull() && !m_owner->AcceptChar(ch, ctrl)) {
        // Accepting the event stops a refused key from travelling on to the parent widget.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    if (!ch.isNull())
        m_owner->AfterChar(ch);
}

void CSkinLineEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (!m_owner)
        return;
    m_owner->OnEditSetFocus();
    m_owner->update();
}

void CSkinLineEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!m_owner)
        return;
    m_owner->OnEditKillFocus();
    m_owner->update();
}

void CSkinLineEdit::enterEvent(QEnterEvent* e)
{
    QLineEdit::enterEvent(e);
    if (m_owner)
        m_owner->OnHoverChanged(true);
}

void CSkinLineEdit::leaveEvent(QEvent* e)
{
    QLineEdit::leaveEvent(e);
    if (m_owner)
        m_owner->OnHoverChanged(false);
}

CSkinEdit::CSkinEdit(CWnd* parent) : CQtControl(parent)
{
    m_line = new CSkinLineEdit(this);
    SetInner(m_line);
    layout()->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
    QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& t) {
        TextChangedByWidget(t);
        // A quiet change skips only the hook; TextChangedByWidget still runs.
        if (!m_quiet)
            OnTextChanged();
    });
}

CSkinEdit::~CSkinEdit()
{
    m_line->DetachOwner();
    // The edit is a child that Qt deletes later, in the base destructor, so its signals must not
    // reach this object by then.
    QObject::disconnect(m_line, nullptr, this, nullptr);
}

void CSkinEdit::ApplyText(const QString& text)
{
    // Setting equal text again would still move the cursor to the end and clear the undo history.
    if (m_line->text() != text)
        m_line->setText(text);
}

void CSkinEdit::SetTextQuietly(const QString& text)
{
    // textChanged is emitted inside setText, so the flag needs to be up only during that call.
    m_quiet = true;
    m_line->setText(text);
    m_quiet = false;
}

void CSkinEdit::SetSel(int start, int end)
{
    const int len = int(m_line->text().size());
    if (start < 0) {
        m_line->deselect();
        return;
    }
    // A negative or too large end means the end of the text: for "abc", (0, -1) selects all 3
    // characters. A negative start removes the selection instead.
    if (end < 0 || end > len)
        end = len;
    m_line->setSelection(start, end - start);
}

void CSkinEdit::GetSel(int& start, int& end) const
{
    if (m_line->hasSelectedText()) {
        start = m_line->selectionStart();
        end = m_line->selectionEnd();
    } else {
        // Without a selection both ends report the cursor position.
        start = end = m_line->cursorPosition();
    }
}

void CSkinEdit::OnPaint()
{
    QPainter g(this);
    CRect rc;
    GetClientRect(&rc);
    DrawFrame(g, rc);
}

#include "moc_SkinEdit.cpp"
