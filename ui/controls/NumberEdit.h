#pragma once
// Edit field for whole or decimal numbers: a number of decimals, optional limits and unit
// character, a typing filter, and validation when the field loses the focus.

#include "ui/controls/NumberText.h"
#include "ui/controls/SkinEdit.h"

#include <optional>

class CBrxEdtNumberEdit : public CSkinEdit {
    Q_OBJECT
public:
    explicit CBrxEdtNumberEdit(CWnd* parent);

    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    void SetDecimals(int decimals) { m_nDecimals = std::clamp(decimals, 0, 6); }
    void SetUnit(QChar unit) { m_chUnit = unit; }
    void SetStep(double step) { m_dStep = step; }
    void SetRange(double minimum, double maximum);
    void SetIntRange(int minimum, int maximum);
    int SetValue(double value);
    int SetIntValue(int value);
    float GetValue();
    int GetIntValue();

    // What leaving the field does: decimal values are rounded and clamped, integers outside the
    // limits are refused with message 34051 and the previous value comes back.
    void CommitText();

protected:
    bool AcceptChar(QChar ch, bool ctrl) override;
    void OnTextChanged() override;
    void OnEditKillFocus() override;
    void DrawFrame(QPainter& g, const CRect& window) override;

private:
    bool HasLimits() const { return m_dMin.has_value() && m_dMax.has_value(); }
    bool WithinInt(long long v) const { return !HasLimits() || (v >= *m_dMin && v <= *m_dMax); }

    int m_nDecimals = 2;
    int m_bTrim = 1;
    std::optional<double> m_dMin;
    std::optional<double> m_dMax;
    double m_dValue = 0;
    int m_nValue = 0;
    double m_dStep = 0.01;
    int m_nMode = NumberText::kInteger;
    QChar m_chUnit;
    bool m_bCommitting = false;
};
