/*
 * Skins a real QComboBox: the inner CMyComboWidget passes Qt events to its owner CMyComboBox,
 * which holds the state, paints the field and posts messages to the parent window. The delegate
 * draws the list rows and reports the hot one as it paints. User choices arrive through the
 * activated signal or ChooseByUser and meet in OnSelChange. m_bDropped is shared by the focus,
 * hover and paint code, which treat the control as active while the list is down.
 */
#include "ui/controls/MyComboBox.h"

#include "ui/controls/SkinPaint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {
constexpr int kItemHeight = 32;
constexpr int kButtonWidth = 20;
} // namespace

// Draws the list items: 32 pixels high, header rows, the hot item and the delete mark.
class CMyComboDelegate : public QStyledItemDelegate {
public:
    explicit CMyComboDelegate(CMyComboBox* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }

    void paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Negative user data marks a header row: red, turning white when hot, where an ordinary
        // row goes from white to grey.
        const int data = index.data(Qt::UserRole).toInt();
        QRect rc = option.rect;
        // The selected row counts as hot too, so moving with the keyboard highlights it as well.
        const bool hot = (option.state & QStyle::State_MouseOver) || (option.state & QStyle::State_Selected);
        if (hot) {
            g->fillRect(rc, data < 0 ? QColor(Qt::white) : ToQColor(RGB(238, 238, 238)));
            if (m_owner->m_bDeleteMark) {
                const QRect mark(rc.right() - 19, rc.top(), 20, rc.height());
                g->fillRect(mark, ToQColor(RGB(231, 17, 35)));
                g->save();
                g->setRenderHint(QPainter::Antialiasing, true);
                g->setPen(QPen(Qt::black, 2));
                const QRect x = mark.adjusted(5, 5, -5, -5);
                g->drawLine(x.topLeft(), x.bottomRight());
                g->drawLine(x.bottomLeft(), x.topRight());
                g->restore();
                rc.setRight(rc.right() - 20);
            }
            m_owner->PostHotItem(index.row());
        } else {
            g->fillRect(rc, data < 0 ? ToQColor(RGB(255, 0, 0)) : QColor(Qt::white));
        }
        g->setPen(Qt::black);
        g->setFont(m_owner->font());
        g->drawText(rc.adjusted(2, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
    }

private:
    CMyComboBox* m_owner;
};

CMyComboWidget::CMyComboWidget(CMyComboBox* owner) : QComboBox(owner), m_owner(owner)
{
    setAttribute(Qt::WA_Hover, true);
    // List clicks arrive at the viewport rather than the view; another view set later would need
    // the filter again.
    view()->viewport()->installEventFilter(this);
    view()->setMouseTracking(true);
}

void CMyComboWidget::showPopup()
{
    // The list width must be set before the popup is laid out, and m_bDropped before it opens,
    // because the popup takes the focus and focusOutEvent would otherwise run OnKillFocus.
    m_owner->OnDropDown();
    m_owner->m_bDropped = true;
    QComboBox::showPopup();
}

void CMyComboWidget::hidePopup()
{
    QComboBox::hidePopup();
    m_owner->m_bDropped = false;
    // Lets the same row be reported again the next time the list opens.
    m_owner->m_lastHotPosted = -1;
    // The pointer may have left while the list was down, when leaveEvent kept the hover look.
    if (!underMouse())
        m_owner->m_bHover = 0;
    update();
}

void CMyComboWidget::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    m_owner->PaintField(g, rect());
}

void CMyComboWidget::enterEvent(QEnterEvent* e)
{
    QComboBox::enterEvent(e);
    m_owner->m_bHover = 1;
    update();
}

void CMyComboWidget::leaveEvent(QEvent* e)
{
    QComboBox::leaveEvent(e);
    // The hover look stays while the list is down.
    if (!m_owner->m_bDropped)
        m_owner->m_bHover = 0;
    m_owner->m_bOverButton = 0;
    update();
}

void CMyComboWidget::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!m_owner->m_bDropped)
        m_owner->OnKillFocus();
}

bool CMyComboWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The release is caught as well as the press, since the combo box takes its choice on release.
    if (watched == view()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(me->position().toPoint());
        if (m_owner->RefusesClick(index.isValid() ? index.row() : -1))
            return true; // swallowed: the list stays open
    }
    return QComboBox::eventFilter(watched, event);
}

CMyComboBox::CMyComboBox(CWnd* parent, Style style) : CQtControl(parent)
{
    m_combo = new CMyComboWidget(this);
    // The line edit connected below exists only once the combo box is editable.
    m_combo->setEditable(style == kDropDown);
    m_bListStyle = style == kDropDownList ? 1 : 0;
    m_combo->setItemDelegate(new CMyComboDelegate(this));
    SetInner(m_combo);
    QFont f = QApplication::font();
    f.setWeight(QFont::Normal);
    setFont(f);
    // The activated signal reports user choices but not setCurrentIndex, so SetCurSelRedraw posts
    // nothing.
    QObject::connect(m_combo, &QComboBox::activated, this, [this](int) { OnSelChange(); });
    if (m_combo->lineEdit())
        QObject::connect(m_combo->lineEdit(), &QLineEdit::textEdited, this,
                         [this](const QString& t) { TextChangedByWidget(t); });
}

void CMyComboBox::SubclassParts()
{
    // The parts are watched through the inner combo box's events and its view's filter from the
    // start; what is left is the style flag the painting reads.
    m_bListStyle = m_combo->isEditable() ? 0 : 1;
}

int CMyComboBox::AddString(const QString& text)
{
    m_combo->addItem(text, 0);
    return m_combo->count() - 1;
}

int CMyComboBox::SetItemData(int index, int itemData)
{
    if (index < 0 || index >= m_combo->count())
        return CB_ERR;
    m_combo->setItemData(index, itemData, Qt::UserRole);
    // Header rows are shown but cannot be chosen with the keyboard either.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_combo->model()))
        if (QStandardItem* item = model->item(index))
            item->setFlags(itemData < 0 ? (item->flags() & ~Qt::ItemIsSelectable)
                                        : (item->flags() | Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    return 0;
}

int CMyComboBox::GetItemData(int index) const { return m_combo->itemData(index, Qt::UserRole).toInt(); }
int CMyComboBox::GetCount() const { return m_combo->count(); }
int CMyComboBox::GetCurSel() const { return m_combo->currentIndex(); }
QString CMyComboBox::GetLBText(int index) const { return m_combo->itemText(index); }

int CMyComboBox::SetCurSelRedraw(int index)
{
    if (index < -1 || index >= m_combo->count())
        return CB_ERR;
    m_combo->setCurrentIndex(index);
    m_combo->update();
    return index;
}

// Delete-mark mode refuses every click, even one that hits no row (index -1); otherwise only
// header rows are refused.
bool CMyComboBox::RefusesClick(int index) const
{
    if (m_bDeleteMark)
        return true;
    return index >= 0 && GetItemData(index) < 0;
}

bool CMyComboBox::ChooseByUser(int index)
{
    if (index < 0 || index >= GetCount() || RefusesClick(index))
        return false;
    // setCurrentIndex does not raise activated, so the notification is made by hand.
    m_combo->setCurrentIndex(index);
    OnSelChange();
    return true;
}

void CMyComboBox::OnSelChange()
{
    const int sel = m_combo->currentIndex();
    m_strSelected = sel >= 0 ? m_combo->itemText(sel) : QString();
    if (m_bListStyle)
        m_strDisplay = m_strSelected;
    TextChangedByWidget(m_combo->currentText());
    m_combo->update();
    // The new selection is stored before the message is posted, so the parent's handler, which
    // runs later, can read it.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_USER + 4660, WPARAM(GetDlgCtrlID()), 0);
}

// Typed text joins the list unless some item already starts with it: with "120" in the list, "12"
// is not added but "125" is.
void CMyComboBox::OnKillFocus()
{
    m_strSelected = m_combo->currentText();
    if (m_combo->isEditable() && !m_strSelected.isEmpty() && m_combo->findText(m_strSelected, Qt::MatchStartsWith) < 0)
        AddString(m_strSelected);
}

// The popup is at least as wide as the field: for a field of 100, a longest text of 140 gives 165
// and one of 60 gives 100.
void CMyComboBox::OnDropDown()
{
    const QFontMetrics fm(font());
    int widest = 10;
    for (int i = 0; i < m_combo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(m_combo->itemText(i)));
    m_combo->view()->setMinimumWidth(std::max(width(), widest + 25));
}

void CMyComboBox::PostHotItem(int index)
{
    // The delegate calls this at each paint of a hot row; the parent hears of a row once until
    // another becomes hot or the list closes.
    if (index == m_lastHotPosted)
        return;
    m_lastHotPosted = index;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_MYCOMBO_HOTITEM, WPARAM(GetDlgCtrlID()), LPARAM(index));
}

// In list style the text is just shown and need not match an item; the selection stays as it is.
void CMyComboBox::ApplyText(const QString& text)
{
    if (m_combo->isEditable())
        m_combo->setEditText(text);
    else
        m_strDisplay = text;
    m_combo->update();
}

void CMyComboBox::PaintField(QPainter& out, const QRect& rect)
{
    // Sized in device pixels while the drawing below stays in logical ones: at a ratio of 2 a
    // field of 100 by 32 gets an image of 200 by 64. Drawing into an image first lets the finished
    // field be blended as a whole.
    QImage image(rect.size() * out.device()->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(out.device()->devicePixelRatioF());
    image.fill(Qt::white);
    QPainter g(&image);
    const CRect client(QRect(QPoint(0, 0), rect.size()));
    const CRect button(client.right - 1 - kButtonWidth, client.top + 1, client.right - 1, client.bottom - 1);
    const bool enabled = isEnabled();
    COLORREF fill = RGB(238, 238, 238), text = RGB(0, 0, 0), outline = RGB(238, 238, 238);
    bool buttonFrame = false;
    if (!enabled) {
        fill = RGB(204, 204, 204);
        text = RGB(125, 109, 109);
        outline = RGB(191, 191, 191);
    } else if (m_bHover || m_bDropped) {
        const bool editFocused = m_combo->lineEdit() && m_combo->lineEdit()->hasFocus();
        outline = (m_bListStyle || editFocused || m_bDropped) ? RGB(213, 213, 213) : RGB(23, 23, 23);
        buttonFrame = m_bOverButton && !m_bListStyle;
    }
    CRect inner = client;
    inner.DeflateRect(1, 1);
    g.fillRect(inner.ToQt(), ToQColor(m_bListStyle || enabled ? fill : RGB(255, 255, 255)));
    if (!m_bListStyle && enabled && m_combo->lineEdit()) {
        // The edit paints its own field; only the band round it takes the fill.
        g.fillRect(m_combo->lineEdit()->geometry(), Qt::white);
    }
    if (buttonFrame)
        g.fillRect(button.ToQt(), ToQColor(RGB(213, 213, 213)));
    if (m_strDisplay.isEmpty())
        m_strDisplay = m_combo->currentText();
    // An enabled editable field shows its text through the line edit, so drawing it here too would
    // double it.
    if (m_bListStyle || !enabled) {
        g.setFont(font());
        g.setPen(ToQColor(text));
        CRect field(client.left + 1 + 1, client.top + 1, button.left, client.bottom - 1);
        g.drawText(field.ToQt(), Qt::AlignCenter | Qt::TextSingleLine, m_strDisplay);
    }
    // The V arrow, one pixel at a time.
    const int dx = (button.Width() - 8) / 2 - 1;
    const int dy = (button.Height() - 4) / 2 - 1;
    const int startX = button.left + dx, startY = button.top + dy;
    const int middleX = button.left + button.Width() / 2, endX = button.right - dx;
    const QColor arrow = ToQColor(RGB(86, 86, 86));
    int x = startX + 1, y = startY + 1;
    for (; x <= middleX - 1; ++x, ++y)
        g.fillRect(x, y, 1, 1, arrow);
    for (; x <= endX - 1; ++x, --y)
        g.fillRect(x, y, 1, 1, arrow);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(ToQColor(outline), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(1.5, 1.5, client.Width() - 3, client.Height() - 3), 5, 5);
    g.end();

    // An alpha up to 10 means no blending: white ground, opaque field. Above it, the piece of the
    // parent's picture behind the control is drawn first and the field over it, at about half
    // strength for an alpha of 128.
    if (m_nBlendAlpha > 10 && parentWidget()) {
        if (m_pParentBackground && !m_pParentBackground->isNull())
            out.drawImage(rect, *m_pParentBackground, QRect(mapTo(parentWidget(), QPoint(0, 0)), rect.size()));
        out.setOpacity(m_nBlendAlpha / 255.0);
    } else {
        out.fillRect(rect, Qt::white);
    }
    out.drawImage(rect.topLeft(), image);
}

#include "moc_MyComboBox.cpp"
