/*
 * Keeps sets of controls that share one drawn frame. Add records a group and watches its edit, and
 * the owner calls Paint while painting itself. A focus change only invalidates the frame's area;
 * Paint then reads the focus afresh. The controls are held by QPointer, so a group whose end
 * control was destroyed is skipped.
 */
#include "ui/controls/GroupFrames.h"

#include "ui/controls/SkinPaint.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

// The owner is also the QObject parent, so it deletes this helper and outlives it.
CGroupFrames::CGroupFrames(QWidget* owner) : QObject(owner), m_owner(owner) {}

void CGroupFrames::Add(QWidget* first, QWidget* last, QWidget* focus)
{
    if (!first || !last)
        return;
    m_groups.push_back({first, last, focus});
    if (focus) {
        focus->installEventFilter(this);
        // The frame is the edit's border now.
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->setFrame(false);
    }
}

QRect CGroupFrames::FrameRect(const QWidget* first, const QWidget* last)
{
    const QRect a = first->geometry(), b = last->geometry();
    // first must lie left of last. Controls spanning rows 10 to 30 and 12 to 32 give a frame from
    // 8 to 34.
    return QRect(QPoint(a.left(), std::min(a.top(), b.top())), QPoint(b.right(), std::max(a.bottom(), b.bottom())))
        .adjusted(-2, -2, 2, 2);
}

bool CGroupFrames::IsFocusShown(const QWidget* focus) const
{
    for (const Group& g : m_groups)
        if (g.focus == focus)
            return g.focus && g.focus->hasFocus();
    return false;
}

void CGroupFrames::Paint(QPainter& painter, QColor around) const
{
    for (const Group& g : m_groups)
        if (g.first && g.last && !g.first->isHidden())
            DrawRoundedGroupFrame(painter, FrameRect(g.first, g.last), around, g.focus && g.focus->hasFocus());
}

bool CGroupFrames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        for (const Group& g : m_groups)
            if (g.focus == watched && g.first && g.last)
                m_owner->update(FrameRect(g.first, g.last).adjusted(-1, -1, 1, 1));
    return QObject::eventFilter(watched, event);
}

#include "moc_GroupFrames.cpp"
