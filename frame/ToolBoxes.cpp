/*
 * Lets the user type into three drawn boxes by laying a child line edit over each of them on the
 * host window. A key goes through the edit's filter, then QLineEdit itself, then the after
 * callback, where a box can react to the new text. The page number box makes its edit in Create
 * and reports pages as WM_GOTO_PAGE while the user types; the other two make theirs on first need,
 * so m_edit has to be tested before use. Sizes and edit positions are worked out from the same
 * font and margins, so they must change together.
 */
#include "frame/ToolBoxes.h"

#include "frame/FrameMessages.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "resources/ResourceIds.h"
#include "ui/UiText.h"

#include <QFontMetrics>
#include <QKeyEvent>

namespace {

bool IsDigitChar(QChar c) { return c >= '0' && c <= '9'; }

// Keys that are not characters (arrows, Home, Delete...) pass every filter.
bool IsCharKey(const QKeyEvent* e) { return !e->text().isEmpty() && e->text().at(0).isPrint(); }

bool IsKey(const QKeyEvent* e, int key) { return e->key() == key; }

// Qt gives the main Enter key and the one on the keypad different codes.
bool IsEnter(const QKeyEvent* e) { return IsKey(e, Qt::Key_Return) || IsKey(e, Qt::Key_Enter); }

} // namespace

CBoxEdit::CBoxEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
}

void CBoxEdit::SetColors(const QColor& text, const QColor& background)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, background);
    setPalette(pal);
    setAutoFillBackground(true);
}

void CBoxEdit::keyPressEvent(QKeyEvent* e)
{
    // A dropped key is accepted here so that it does not travel on to the parent widget; the after
    // callback does not run for it.
    if (m_filter && !m_filter(e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    if (m_after)
        m_after(e);
}

void CBoxEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (onFocus)
        onFocus(true);
}

void CBoxEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (onFocus)
        onFocus(false);
}

// ---------------------------------------------------------------------------------------------

CEditHostButton::~CEditHostButton() { delete m_edit.data(); }

// Falls back from the button's own font to the host's, then to the application default.
QFont CEditHostButton::BoxFont() const { return m_font.value_or(m_host ? m_host->font() : QFont()); }

CBoxEdit* CEditHostButton::MakeEdit(const QColor& background)
{
    if (!m_host)
        return nullptr;
    // The host is the Qt parent and may delete the edit first; m_edit then turns null by itself
    // and the destructor's delete does nothing.
    m_edit = new CBoxEdit(m_host);
    m_edit->setFont(BoxFont());
    m_edit->SetColors(Qt::black, background);
    return m_edit;
}

void CEditHostButton::LockUpdate()
{
    if (m_edit)
        m_edit->setUpdatesEnabled(false);
}

void CEditHostButton::UnlockUpdate()
{
    if (m_edit)
        m_edit->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------

CPageNumberBox::CPageNumberBox() { m_id = int(WM_GOTO_PAGE); }

int CPageNumberBox::TextWidth(const QString& s) const { return QFontMetrics(BoxFont()).horizontalAdvance(s); }

BOOL CPageNumberBox::Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                            const QString& iconPath, int commandId)
{
    CToolButton::Create(text, tooltip, rect, host, notify, iconPath, commandId);
    if (!MakeEdit(QColor(217, 237, 253)))
        return FALSE;
    m_edit->SetFilter([](QKeyEvent* e) {
        if (!IsCharKey(e))
            return true;
        const QChar c = e->text().at(0);
        return IsDigitChar(c) || c == '.';
    });
    m_edit->SetAfter([this](QKeyEvent* e) { AfterKey(e); });
    m_edit->setText(QString::number(m_page));
    m_edit->show();
    return TRUE;
}

// The page goes to the notify window, or to the main window when none is set.
void CPageNumberBox::GoTo(int n)
{
    CWnd* target = m_notify ? m_notify.data() : AfxGetMainWnd();
    if (target)
        target->SendMessage(WM_GOTO_PAGE, WPARAM(n), LPARAM(n));
}

// Turns the edited text into a page: clamps it to 0..m_count, reports it, writes it back and then
// checks whether the edit has room for one more digit. With 120 pages, typing 250 gives n = 120,
// and the edit shows 120.
void CPageNumberBox::AfterKey(QKeyEvent* e)
{
    // Backspace and Enter carry no printable text, so they are tested by key; arrows and the like
    // leave the page alone.
    const bool backspace = IsKey(e, Qt::Key_Backspace);
    const bool enter = IsEnter(e);
    const bool typed = IsCharKey(e);
    if (!backspace && !enter && !typed)
        return;
    const QString text = m_edit->text();
    // An emptied edit is left as it is, so that the user can delete the old number and type a new
    // one without a jump to page 0.
    if (text.isEmpty())
        return;
    const int value = text.toInt();
    // The inner max keeps the upper bound at or above the lower one, as std::clamp requires, even
    // for a negative count.
    const int n = std::clamp(value, 0, std::max(0, m_count));
    const bool clamped = n != value;
    GoTo(n);
    SetPage(n, m_count);
    if (enter)
        return;
    // After a deletion the toolbar is laid out again just for pages above 99: 1234 cut to 123 asks
    // for it, 123 cut to 12 does not.
    if (backspace) {
        m_edit->end(false);
        if (n > 99 && m_host)
            m_host->SendMessage(WM_RELAYOUT_TOOLBAR, WPARAM(n), LPARAM(n));
        return;
    }
    // The added 0 stands for the next digit: typing 12 measures "120", and if that is wider than
    // the edit, the host is asked for a new layout before the digit comes. A clamped entry
    // measures the page count instead.
    const QString probe = (clamped ? QString::number(m_count) : text) + "0";
    if (TextWidth(probe) > m_edit->width()) {
        SetPage(n, m_count);
        if (m_host)
            m_host->SendMessage(WM_RELAYOUT_TOOLBAR, WPARAM(n), LPARAM(n));
        if (m_edit)
            m_edit->setText(QString::number(n));
    } else {
        const int again = m_edit->text().toInt();
        SetPage(again, m_count);
        GoTo(again);
    }
    if (m_edit)
        m_edit->end(false);
}

void CPageNumberBox::SetPage(int page, int count)
{
    m_page = page;
    m_count = count;
    // The text is replaced just when it differs, since setText moves the cursor to the end and
    // clears the selection and the undo history. A typed 012 differs from 12 and is rewritten.
    if (m_edit && m_edit->text() != QString::number(page))
        m_edit->setText(QString::number(page));
}

BOOL CPageNumberBox::NeedsResize(int n) const
{
    if (!m_edit)
        return FALSE;
    // The 8 has to match the margin SetRect adds to the text width; a number that needs less width
    // counts as well as one that needs more.
    return TextWidth(QString::number(n)) + 8 != m_edit->width();
}

void CPageNumberBox::CalcSize(int* width, int* height, BOOL)
{
    // A page or count of 0 is measured as 99, which keeps room for two digits. With 7 px digits
    // and a 4 px slash, page 12 of 300 needs 14 + 8 + 8 + 4 + 10 + 21 + 30 = 95 px.
    const int p = m_page ? m_page : 99, c = m_count ? m_count : 99;
    QFontMetrics fm(BoxFont());
    *width = TextWidth(QString::number(p)) + 8 + 2 * 4 + TextWidth("/") + 10 + TextWidth(QString::number(c)) + 30;
    *height = fm.height() + 2 * 4;
}

void CPageNumberBox::SetRect(const CRect& rc)
{
    CToolButton::SetRect(rc);
    if (!m_edit)
        return;
    const int w = TextWidth(QString::number(m_page ? m_page : 99)) + 8;
    const int h = QFontMetrics(BoxFont()).height();
    // Half the spare height goes below the edit and an odd pixel above it: 5 spare pixels give 3
    // above and 2 below.
    const int spare = rc.Height() - h;
    m_edit->setGeometry(rc.left + 4, rc.bottom - h - spare / 2, w, h);
}

void CPageNumberBox::Draw(CDC* dc)
{
    if (!m_visible || !m_edit || !dc->GetPainter())
        return;
    QPainter* p = dc->GetPainter();
    const QRect er = m_edit->geometry();
    p->save();
    p->setPen(QPen(Qt::black, 1));
    p->drawLine(er.left() - 2, er.bottom() + 1, er.right() + 2, er.bottom() + 1);
    p->setFont(BoxFont());
    // QRect::right() is left + width - 1, so the 1 leads to the true edge before the gap of 18.
    const int slashX = er.right() + 1 + 18;
    p->drawText(QRect(slashX, er.top(), TextWidth("/") + 2, er.height()), Qt::AlignLeft | Qt::AlignVCenter, "/");
    const int countX = slashX + 18;
    // At the width CalcSize asks for, the space left here is the count's width plus the slash's;
    // the max keeps a narrower box from giving a negative width.
    p->drawText(QRect(countX, er.top(), std::max(0, m_rect.right - 8 - countX), er.height()),
                Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_count));
    p->restore();
}

void CPageNumberBox::SetVisible(BOOL on)
{
    CToolButton::SetVisible(on);
    // The edit is a widget of its own and would stay on screen if the button alone were hidden.
    if (m_edit)
        m_edit->setVisible(on);
}

// ---------------------------------------------------------------------------------------------

CPageRangeBox::CPageRangeBox() { m_id = ID_PAGES_RANGE_BOX; }

bool CPageRangeBox::AcceptsChar(const QString& current, QChar ch)
{
    if (ch == QChar(0xFF0C))
        ch = ',';
    // A separator is refused at the start and right after another one: after "1-" neither is
    // taken, after "1-3" both are.
    if (ch == '-' || ch == ',')
        return !current.isEmpty() && !current.endsWith('-') && !current.endsWith(',');
    // Anything else shows as typed: a character dropped here would leave the old text (the
    // selection's pages) for the page commands, which refuse what is not a page range by name.
    return ch.isPrint();
}

BOOL CPageRangeBox::Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                           const QString& iconPath, int commandId)
{
    CToolButton::Create(text, tooltip, rect, host, notify, iconPath, commandId);
    // The edit is made when the box is first shown: its page is not the first one shown.
    return host ? TRUE : FALSE;
}

// Returns the existing edit or makes it; the result is null without a host, so callers test it.
CBoxEdit* CPageRangeBox::Edit()
{
    if (m_edit || !MakeEdit(QColor(217, 237, 253)))
        return m_edit;
    // The box is a real edit: screen readers reach it by itself, under this name.
    m_edit->setAccessibleName(LoadUiText(IDS_PAGE_RANGE));
    QPointer<CBoxEdit> edit = m_edit;
    m_edit->SetFilter([edit](QKeyEvent* e) {
        if (!IsCharKey(e))
            return true;
        QChar c = e->text().at(0);
        if (!AcceptsChar(edit->text().left(edit->cursorPosition()), c))
            return false;
        // A full-width comma goes in as an ASCII one by hand, and false keeps the original
        // character from being added too.
        if (c == QChar(0xFF0C)) {
            edit->insert(",");
            return false;
        }
        return true;
    });
    // SetRect may have run before the edit existed, so the new edit takes over the rectangle and
    // shown state kept by the button.
    PlaceEdit();
    m_edit->setVisible(m_visible);
    return m_edit;
}

void CPageRangeBox::CalcSize(int* width, int* height, BOOL)
{
    QFontMetrics fm(BoxFont());
    *width = fm.horizontalAdvance("0123456789");
    *height = fm.height();
}

void CPageRangeBox::SetRect(const CRect& rc)
{
    CToolButton::SetRect(rc);
    PlaceEdit();
}

void CPageRangeBox::PlaceEdit()
{
    if (!m_edit)
        return;
    QFontMetrics fm(m_edit->font());
    // The edit is 32 px high whatever the font, centred on the button: in a 40 px rectangle it
    // starts 4 px below the top, in a 24 px one 4 px above it.
    m_edit->setGeometry(m_rect.left + 4, m_rect.top + (m_rect.Height() - 32) / 2, fm.horizontalAdvance("0123456789"),
                        32);
}

void CPageRangeBox::Draw(CDC* dc)
{
    if (!m_visible || !m_edit || !dc->GetPainter())
        return;
    const QRect er = m_edit->geometry();
    QPainter* p = dc->GetPainter();
    p->save();
    p->setPen(QPen(Qt::black, 1));
    p->drawLine(er.left() - 2, er.bottom() + 1, er.right() + 2, er.bottom() + 1);
    p->restore();
}

void CPageRangeBox::SetVisible(BOOL on)
{
    CToolButton::SetVisible(on);
    // Showing makes the edit if needed; hiding takes the existing one, so that it does not create
    // a widget just to hide it.
    if (CBoxEdit* edit = on ? Edit() : m_edit.data())
        edit->setVisible(on);
}

void CPageRangeBox::GetRangeText(QString* text) const
{
    // The dashes go before the comma is added: "-2-5-" becomes "2-5,". An empty edit gives a lone
    // ",", so the result is never empty.
    QString t = m_edit ? m_edit->text() : QString();
    while (t.startsWith('-'))
        t.remove(0, 1);
    while (t.endsWith('-'))
        t.chop(1);
    if (!t.endsWith(','))
        t += ',';
    *text = t;
}

void CPageRangeBox::SetRangeText(const QString& text)
{
    CBoxEdit* edit = Edit();
    if (!edit)
        return;
    // Text in the form GetRangeText gives loses its closing comma: "1-3,5," is shown as "1-3,5".
    const int comma = text.lastIndexOf(',');
    edit->setText(comma > 0 ? text.left(comma) : text);
}

// ---------------------------------------------------------------------------------------------

CToolEditBox::CToolEditBox() { m_id = ID_SEARCH_BOX; }

BOOL CToolEditBox::Create(const QString* text, const QString* tooltip, const CRect& rect, CWnd* host, CWnd* notify,
                          const QString& iconPath, int commandId)
{
    CToolButton::Create(text, tooltip, rect, host, notify, iconPath, commandId);
    // The edit is made when a text is first put in it: the pane keeps the field hidden.
    return host ? TRUE : FALSE;
}

CBoxEdit* CToolEditBox::Edit()
{
    if (m_edit || !MakeEdit(QColor(237, 237, 237)))
        return m_edit;
    m_edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit->onFocus = [this](bool in) { m_edit->SetColors(Qt::black, in ? QColor(Qt::white) : QColor(237, 237, 237)); };
    // Enter is handled here and then dropped, so neither QLineEdit nor the after callback sees it.
    m_edit->SetFilter([this](QKeyEvent* e) {
        if (!IsEnter(e))
            return true;
        // Stored before the command goes out, so that GetText gives the receiver the typed text;
        // FALSE leaves the edit untouched.
        SetText(m_edit->text(), FALSE);
        CWnd* target = m_notify ? m_notify.data() : AfxGetMainWnd();
        if (target)
            target->SendMessage(WM_COMMAND, WPARAM(ID_SEARCH_BOX), 0);
        return false;
    });
    // Keeps the clear button, which this box does not own, visible while there is text, and
    // repaints 4 px around it on each side.
    m_edit->SetAfter([this](QKeyEvent*) {
        if (!m_clear)
            return;
        m_clear->SetVisible(!m_edit->text().isEmpty());
        if (m_host) {
            CRect rc = m_clear->GetRect();
            rc.InflateRect(4, 4);
            m_host->InvalidateRect(&rc, FALSE);
        }
    });
    m_edit->hide();
    return m_edit;
}

void CToolEditBox::CalcSize(int* width, int* height, BOOL)
{
    // A sample phrase sets the width, so it does not change with the text in the field.
    QFontMetrics fm(m_edit ? m_edit->font() : BoxFont());
    *width = fm.horizontalAdvance("Input your text");
    *height = fm.height();
}

void CToolEditBox::SetVisible(BOOL on)
{
    CToolButton::SetVisible(on);
    // The search field stays hidden: the pane hides its group after every layout.
    if (m_edit)
        m_edit->hide();
}

void CToolEditBox::SetText(const QString& text, BOOL updateWindow)
{
    // Typing alone does not reach m_boxText; Enter stores it through this call.
    m_boxText = text;
    if (CBoxEdit* edit = updateWindow ? Edit() : nullptr)
        edit->setText(text);
}
