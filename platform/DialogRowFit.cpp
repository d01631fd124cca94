#include "platform/DialogRowFit.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QFontMetrics>

#include <algorithm>

namespace {

// Another control stands on the row of `r`: its vertical middle lies within r's height.
bool OnRow(const QRect& r, const QRect& other)
{
    const int middle = other.center().y();
    return middle >= r.top() && middle <= r.bottom();
}

// Controls after `r` on its row (starting at or right of its right edge, less a pixel of overlap).
QList<CWnd*> AfterOnRow(const QList<CWnd*>& controls, CWnd* self, const QRect& r)
{
    QList<CWnd*> after;
    for (CWnd* c : controls)
        if (c != self && c->geometry().left() >= r.right() - 1 && OnRow(r, c->geometry()))
            after << c;
    return after;
}

// The width the control's one line of text needs; 0 when it shows none of its own on one line.
int NeededWidth(CWnd* control, bool fieldLabel)
{
    const QString text = control->GetWindowText();
    if (text.trimmed().isEmpty())
        return 0;
    if (auto* label = dynamic_cast<CStatic*>(control)) {
        // Placeholders a dialog covers, and labels of two lines or more, which wrap as laid out.
        if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('{')) || text.contains(QLatin1Char('\n')))
            return 0;
        const QFontMetrics fm(label->font());
        if (label->height() - label->TextTop() >= 2 * fm.lineSpacing())
            return 0;
        // A file name or a note on its own is shortened or wrapped by its dialog; a field's label
        // (a control after it, or a closing colon) is not.
        const bool colon = text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A));
        if (!fieldLabel && !colon)
            return 0;
        return fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text).width() + 1;
    }
    if (auto* button = dynamic_cast<CButton*>(control)) {
        if (button->GetKind() == CButton::Kind::Push || button->WrapsText())
            return 0;
        return button->GetQtButton()->sizeHint().width();
    }
    return 0;
}

} // namespace

void FitRowTexts(CDialog* dialog)
{
    QList<CWnd*> controls;
    for (CWnd* c : dialog->findChildren<CWnd*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(dialog))
            controls << c;
    if (controls.isEmpty())
        return;
    int rightMost = 0;
    for (CWnd* c : controls)
        rightMost = std::max(rightMost, c->geometry().right() + 1);
    const int margin = std::max(0, dialog->width() - rightMost);
    bool changed = false;
    // Left to right, so that a control moved by one before it is judged where it now stands.
    std::sort(controls.begin(), controls.end(), [](CWnd* a, CWnd* b) { return a->x() < b->x(); });
    for (CWnd* c : controls) {
        const QRect r = c->geometry();
        const QList<CWnd*> after = AfterOnRow(controls, c, r);
        const int grow = NeededWidth(c, !after.isEmpty()) - r.width();
        if (grow <= 0)
            continue;
        c->resize(r.width() + grow, r.height());
        for (CWnd* next : after)
            next->move(next->x() + grow, next->y());
        changed = true;
    }
    if (!changed)
        return;
    int reach = 0;
    for (CWnd* c : controls)
        reach = std::max(reach, c->geometry().right() + 1);
    const int widen = reach + margin - dialog->width();
    if (widen <= 0)
        return;
    const int oldWidth = dialog->width();
    const auto isPush = [](CWnd* c) {
        auto* button = dynamic_cast<CButton*>(c);
        return button && button->GetKind() == CButton::Kind::Push;
    };
    // The row of push buttons that ended at the right edge (OK, Cancel) keeps to it.
    QList<CWnd*> edgeRow;
    for (CWnd* c : controls)
        if (isPush(c) && c->geometry().right() + 1 + margin + 2 >= oldWidth)
            for (CWnd* other : controls)
                if (isPush(other) && OnRow(c->geometry(), other->geometry()) && !edgeRow.contains(other))
                    edgeRow << other;
    for (CWnd* c : edgeRow)
        c->move(c->x() + widen, c->y());
    if (dialog->minimumWidth() == dialog->maximumWidth())
        dialog->setFixedWidth(oldWidth + widen);
    else
        dialog->resize(oldWidth + widen, dialog->height());
}
