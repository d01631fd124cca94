/*
 * Joins the line edit to the rules of NumberText: keys are filtered, changed text is cleaned, and
 * leaving the field commits it. The last accepted number is kept in m_nValue in integer mode and
 * m_dValue in decimal mode. Set the decimals before the range and the value, since both are
 * rounded with the count in force at that moment.
 */
#include "ui/controls/NumberEdit.h"

#include "platform/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/controls/ControlText.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

using namespace NumberText;

CBrxEdtNumberEdit::CBrxEdtNumberEdit(CWnd* parent) : CSkinEdit(parent) {}

void CBrxEdtNumberEdit::SetRange(double minimum, double maximum)
{
    m_dMin = Round(minimum, m_nDecimals);
    m_dMax = Round(maximum, m_nDecimals);
}

void CBrxEdtNumberEdit::SetIntRange(int minimum, int maximum)
{
    m_dMin = minimum;
    m_dMax = maximum;
}

int CBrxEdtNumberEdit::SetIntValue(int value)
{
    if (!WithinInt(value))
        return 0;
    m_nValue = value;
    m_line->setText(FormatInteger(value, m_chUnit));
    return 1;
}

int CBrxEdtNumberEdit::SetValue(double value)
{
    // The tolerance lets a value on the limit pass despite binary rounding error.
    if (HasLimits() && (value > *m_dMax + 1e-6 || value < *m_dMin - 1e-6))
        return 0;
    m_dValue = Round(value, m_nDecimals);
    m_line->setText(FormatDecimal(m_dValue, m_bTrim != 0, m_chUnit));
    return 1;
}

// Text outside the limits is left standing and the last accepted value is returned; GetIntValue
// also puts that value back into the field.
float CBrxEdtNumberEdit::GetValue()
{
    const double v = Round(ParseDecimal(m_line->text()), m_nDecimals);
    if (!HasLimits() || (v >= *m_dMin - 1e-6 && v <= *m_dMax + 1e-6))
        m_dValue = v;
    return float(m_dValue);
}

int CBrxEdtNumberEdit::GetIntValue()
{
    const int v = ParseInteger(m_line->text());
    if (WithinInt(v))
        m_nValue = v;
    else
        SetTextQuietly(FormatInteger(m_nValue, m_chUnit));
    return m_nValue;
}

bool CBrxEdtNumberEdit::AcceptChar(QChar ch, bool ctrl) { return AcceptsChar(ch, ctrl, m_nMode); }

void CBrxEdtNumberEdit::OnTextChanged()
{
    const QString text = m_line->text();
    const QString cleaned = Clean(text, m_nMode, m_chUnit);
    if (cleaned != text) {
        SetTextQuietly(cleaned);
        return;
    }
    Notify(EN_CHANGE);
}

void CBrxEdtNumberEdit::CommitText()
{
    // Focus can move while the message box is up, which would start a second commit.
    if (m_bCommitting)
        return;
    m_bCommitting = true;
    if (m_nMode == kDecimal) {
        double v = Round(ParseDecimal(m_line->text()), m_nDecimals);
        // Clamping comes first because SetValue refuses a value outside the limits: with a maximum
        // of 10, 12.5 becomes 10.
        if (m_dMax && v > *m_dMax + 1e-6)
            v = *m_dMax;
        if (m_dMin && v < *m_dMin)
            v = *m_dMin;
        SetValue(v);
    } else if (m_nMode == kInteger) {
        const int v = ParseInteger(m_line->text());
        if (!WithinInt(v)) {
            int start = 0, end = 0;
            GetSel(start, end);
            QString filled = ControlText(IDS_VALUE_OUT_OF_RANGE);
            // WithinInt can fail only when both limits are set, so both can be read here.
            filled.replace(filled.indexOf(QLatin1String("%d")), 2, QString::number(int(*m_dMin)));
            const qsizetype second = filled.indexOf(QLatin1String("%d"));
            if (second >= 0)
                filled.replace(second, 2, QString::number(int(*m_dMax)));
            MessageBox(this, filled, QString(), MB_OK | MB_ICONSTOP);
            SetTextQuietly(FormatInteger(m_nValue, m_chUnit));
            QPointer<QLineEdit> line(m_line);
            // Waits until the current focus change is over before taking the focus back; the line
            // edit may be gone by then.
            QTimer::singleShot(0, this, [line, start, end] {
                if (!line)
                    return;
                line->setFocus(Qt::OtherFocusReason);
                line->setSelection(start, end - start);
            });
        } else {
            SetIntValue(v);
        }
    }
    m_bCommitting = false;
}

void CBrxEdtNumberEdit::OnEditKillFocus()
{
    // Committing first lets the handler of EN_KILLFOCUS read the settled value.
    CommitText();
    Notify(EN_KILLFOCUS);
}

void CBrxEdtNumberEdit::DrawFrame(QPainter& g, const CRect& w)
{
    g.fillRect(w.ToQt(), Qt::white);
    g.fillRect(QRect(w.left, w.bottom - 1, w.Width(), 1),
               ToQColor(HasEditFocus() ? RGB(148, 64, 255) : RGB(190, 190, 190)));
}

#include "moc_NumberEdit.cpp"
