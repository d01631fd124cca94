/*
 * Draws the white ground, bottom line and cue of an edit box. A client paint first makes sure the
 * cue is loaded, then either covers the field with it or returns false and leaves real text to the
 * edit. The key and focus handlers only request repaints.
 */
#include "ui/controls/BorderEdit.h"

#include "ui/controls/ControlText.h"

#include <QPainter>

CBrxEdtBorderEdit::CBrxEdtBorderEdit(CWnd* parent) : CSkinEdit(parent) {}

void CBrxEdtBorderEdit::LoadCue()
{
    // A cue assigned beforehand wins; the id is looked up only while the string is empty.
    if (m_strCue.isEmpty())
        m_strCue = ControlText(m_nCueId);
}

bool CBrxEdtBorderEdit::ShowsCue() const
{
    const QString t = m_line->text().trimmed();
    return t.isEmpty() || t == m_strCue;
}

bool CBrxEdtBorderEdit::PaintClient(QPainter& g, const QRect& rc)
{
    LoadCue();
    if (!ShowsCue())
        return false;
    g.fillRect(rc, Qt::white);
    g.setPen(ToQColor(RGB(125, 125, 125)));
    g.drawText(rc, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strCue);
    return true;
}

void CBrxEdtBorderEdit::AfterChar(QChar ch)
{
    if ((ch == QChar(8) || ch == u'.') && m_line->text().trimmed().isEmpty()) {
        m_line->update();
        update();
    }
}

void CBrxEdtBorderEdit::OnEditKillFocus()
{
    update();
    CSkinEdit::OnEditKillFocus();
}

void CBrxEdtBorderEdit::DrawFrame(QPainter& g, const CRect& w)
{
    g.fillRect(w.ToQt(), Qt::white);
    g.fillRect(QRect(w.left, w.bottom - 1, w.Width(), 1),
               ToQColor(HasEditFocus() ? RGB(148, 64, 255) : RGB(125, 125, 125)));
}

#include "moc_BorderEdit.cpp"
