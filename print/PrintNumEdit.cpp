/*
 * Runs a number field that holds either a whole number or a decimal shown as a percentage or in a
 * unit. The range setters choose the mode and limits, and m_bDecimal and a negative or
 * non-negative m_nUnit then steer reading, showing and stepping. The Show methods store the value,
 * rewrite the text and send EN_CHANGE. Typing goes through Validate, which corrects only values
 * above the maximum, while losing focus goes through Commit, which takes a value only when it is
 * in range.
 */
#include "print/PrintNumEdit.h"

#include "docview/ViewHost.h"
#include "platform/ScrollBarCodes.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QWheelEvent>

namespace {

// Slack for comparing with the limits, as repeated steps of 0.1 or 0.01 do not add up exactly in
// binary.
constexpr double kEpsilon = 0.00001;

// The leading decimal number of a text (0 without one), as the C library reads it.
double LeadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

int LeadingInt(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const long long v = m.captured(0).trimmed().toLongLong(&ok);
    // A number past int is clamped to its limit, but one too long for 64 bits fails the conversion
    // and reads as 0.
    return ok ? int(std::clamp<long long>(v, INT_MIN, INT_MAX)) : 0;
}

} // namespace

CPrintNumEdit::CPrintNumEdit(CWnd* parent) : CSkinEdit(parent)
{
    // Wheel and key events of the inner line edit reach eventFilter before the line edit itself.
    m_line->installEventFilter(this);
    m_line->setContextMenuPolicy(Qt::NoContextMenu); // no pasting around the typing filter
}

// The text must have a decimal point: "12.50" becomes "12.5" and "100.00" becomes "100", but a
// plain "100" would shrink to "1".
QString CPrintNumEdit::TrimTrailingZeros(QString text)
{
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The decimals of units 0 to 4 match the steps in SetStepForUnit, so that a step shows in the
// text: unit 1 has three places and steps by 0.001. An unknown unit gives an empty text.
QString CPrintNumEdit::Format(double value) const
{
    if (!m_bDecimal)
        return QString::number(int(value));
    switch (m_nUnit) {
    case -1:
        return TrimTrailingZeros(QString::asprintf("%.2f", value));
    case 1:
        return QString::asprintf("%.3f", value);
    case 2:
    case 3:
        return QString::asprintf("%.2f", value);
    case 0:
    case 4:
        return QString::asprintf("%.1f", value);
    default:
        return QString();
    }
}

void CPrintNumEdit::ShowText(const QString& text, bool keepCaret)
{
    // Read before the text is replaced, then limited to the new length, which may be shorter.
    const int caret = m_line->cursorPosition();
    SetTextQuietly(text);
    m_line->setCursorPosition(keepCaret ? std::min<int>(caret, int(text.size())) : int(text.size()));
    Notify(EN_CHANGE);
}

void CPrintNumEdit::SetIntRange(int minimum, int maximum, int value, int tag)
{
    m_bDecimal = 0;
    m_nMin = minimum;
    m_nMax = maximum;
    m_nTag = tag;
    // A start value outside the range becomes the minimum, not the nearer limit: 500 in 1 to 100
    // shows 1.
    ShowInt(value < minimum || value > maximum ? minimum : value);
}

void CPrintNumEdit::SetDecimalRange(double minimum, double maximum, double value, int tag)
{
    m_bDecimal = 1;
    m_dMin = minimum;
    m_dMax = maximum;
    m_nTag = tag;
    const double v = value < minimum || value > maximum ? minimum : value;
    if (m_nUnit < 0)
        ShowPercent(v);
    else
        ShowUnit(v);
}

void CPrintNumEdit::SetUnitRange(double minimum, double maximum, double value, int unit, int tag)
{
    // Set before the range, because SetDecimalRange picks the display and its format by the unit.
    m_nUnit = unit;
    SetDecimalRange(minimum, maximum, value, tag);
}

// The given step holds only for units outside 0 to 4, such as the percentage; the others replace
// it.
void CPrintNumEdit::SetStepForUnit(double step)
{
    m_dStep = step;
    switch (m_nUnit) {
    case 1:
        m_dStep = 0.001;
        break;
    case 2:
    case 3:
        m_dStep = 0.01;
        break;
    case 0:
    case 4:
        m_dStep = 0.1;
        break;
    default:
        break;
    }
}

void CPrintNumEdit::ShowInt(int value)
{
    m_nValue = m_nCurrent = value;
    ShowText(QString::number(value), false);
}

void CPrintNumEdit::ShowPercent(double value)
{
    m_dValue = m_dCurrent = value;
    ShowText(Format(value), true);
}

void CPrintNumEdit::ShowUnit(double value)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    value = std::clamp(value, m_dMin, std::max(m_dMin, m_dMax));
    m_dValue = m_dCurrent = value;
    ShowText(Format(value), true);
}

// Fails only on an empty field; text without a leading number succeeds with 0.
bool CPrintNumEdit::ReadInt(int* out) const
{
    const QString text = m_line->text().left(260);
    if (text.isEmpty())
        return false;
    *out = LeadingInt(text);
    return true;
}

bool CPrintNumEdit::ReadDecimal(double* out) const
{
    QString text = m_line->text();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    QString suffix = QStringLiteral("%");
    if (m_nUnit >= 0) {
        GetUnitName(&suffix, m_nUnit);
    }
    // The unit must end the text: with "%", "50%" reads as 50 and "5%0" is refused. Once Commit
    // has set m_bFocusLost, these checks are skipped and the leading number counts.
    if (!m_bFocusLost && !suffix.isEmpty()) {
        const qsizetype at = text.indexOf(suffix);
        if (at >= 0) {
            if (at + suffix.size() != text.size())
                return false;
            text.chop(suffix.size());
        } else if (m_nUnit >= 0) {
            // Something other than a number before more digits is no number.
            static const QRegularExpression stray(QStringLiteral("[^0-9.].*[0-9]"));
            if (stray.match(text).hasMatch())
                return false;
        }
    }
    *out = LeadingNumber(text);
    return true;
}

// Leaves values below the minimum alone, since with a minimum of 10 a user typing 15 passes
// through 1. An empty whole-number field stays empty, and a decimal that cannot be read goes back
// to m_dValue.
void CPrintNumEdit::Validate()
{
    if (!m_bDecimal) {
        int v = 0;
        if (!ReadInt(&v))
            return;
        v = std::min(v, m_nMax);
        ShowInt(v);
        return;
    }
    double v = 0;
    if (!ReadDecimal(&v)) {
        m_nUnit < 0 ? ShowPercent(m_dValue) : ShowUnit(m_dValue);
        return;
    }
    // Only m_dCurrent follows the typing, so Step starts from the typed number while m_dValue
    // keeps the last one shown.
    m_dCurrent = v;
    if (v - m_dMax >= kEpsilon)
        m_nUnit < 0 ? ShowPercent(m_dMax) : ShowUnit(m_dMax);
}

void CPrintNumEdit::Commit()
{
    m_bFocusLost = 1;
    if (!m_bDecimal) {
        int v = 0;
        if (!ReadInt(&v))
            v = 0;
        if (v >= m_nMin && v <= m_nMax)
            ShowInt(v);
        return;
    }
    double v = 0;
    if (!ReadDecimal(&v))
        v = 0;
    // The slack lets a value that misses a limit by rounding alone still be accepted.
    if (v - m_dMin >= -kEpsilon && v - m_dMax < kEpsilon)
        m_nUnit < 0 ? ShowPercent(v) : ShowUnit(v);
}

void CPrintNumEdit::OnEditKillFocus()
{
    Commit();
    CSkinEdit::OnEditKillFocus();
}

void CPrintNumEdit::Step(bool up)
{
    if (!m_bDecimal) {
        if (up && m_nCurrent < m_nMax)
            ShowInt(m_nCurrent + m_nStep);
        else if (!up && m_nMin < m_nCurrent)
            ShowInt(m_nCurrent - m_nStep);
        return;
    }
    double next;
    // A step that would pass the limit is dropped, not shortened. From 0.9 with step 0.1 and
    // maximum 1.0 the sum is about 0, so the step is taken; from 0.95 it is 0.05 and nothing
    // happens.
    if (up && m_dCurrent - m_dMax + m_dStep <= kEpsilon)
        next = m_dCurrent + m_dStep;
    else if (!up && m_dCurrent - m_dMin - m_dStep >= -kEpsilon)
        next = m_dCurrent - m_dStep;
    else
        return;
    m_nUnit < 0 ? ShowPercent(next) : ShowUnit(next);
}

void CPrintNumEdit::OnMouseWheel(int delta)
{
    if (delta != 0)
        Step(delta > 0);
}

void CPrintNumEdit::OnVScroll(UINT code)
{
    if (code == SB_LINEUP)
        Step(true);
    else if (code == SB_LINEDOWN)
        Step(false);
}

// Lets through digits, one point and backspace, so neither a sign nor a unit can be typed. The
// point passes in whole-number mode too, where LeadingInt stops at it and "3.5" reads as 3.
bool CPrintNumEdit::AcceptChar(QChar ch, bool)
{
    const bool point = ch == QLatin1Char('.');
    if (point && m_line->text().contains(QLatin1Char('.')))
        return false;
    if (point || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QChar(8)) {
        Validate();
        return true;
    }
    return false;
}

bool CPrintNumEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_line)
        return CSkinEdit::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel) {
        OnMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Swallowed on press and release alike, so these keys neither move the caret nor reach
            // the base class.
            return true;
        case Qt::Key_Escape:
            // Checked on the press only, as the release would repeat it; the key itself is passed
            // on.
            if (event->type() == QEvent::KeyPress)
                Validate();
            return false;
        case Qt::Key_Right:
            // Swallowed only when the caret is already at the end of the text.
            return m_line->cursorPosition() >= m_line->text().size();
        default:
            break;
        }
        // Pasting goes around the typing filter: refused.
        if (key->matches(QKeySequence::Paste))
            return true;
    }
    return CSkinEdit::eventFilter(watched, event);
}

#include "moc_PrintNumEdit.cpp"
