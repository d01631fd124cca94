#pragma once
// The number fields of printing: copies and grid sizes (whole numbers), scales (percent) and the
// poster overlap (a length unit). The field keeps one number within a range, lets only digits and
// one point be typed, steps with the mouse wheel and the spin arrows, and formats by its mode.
// The owner sets the range and reads the accepted value.

#include "ui/controls/SkinEdit.h"

class CPrintNumEdit : public CSkinEdit {
    Q_OBJECT
public:
    explicit CPrintNumEdit(CWnd* parent);

    void SetIntRange(int minimum, int maximum, int value, int tag = 0);
    void SetDecimalRange(double minimum, double maximum, double value, int tag = 0);
    // unit: 0 px, 1 in, 2 cm, 3 pica, 4 mm.
    void SetUnitRange(double minimum, double maximum, double value, int unit, int tag = 0);
    void SetStep(double step) { m_dStep = step; }
    // The unit's own step: 0.001 in, 0.01 cm and pica, 0.1 px and mm.
    void SetStepForUnit(double step);
    int GetIntValue() const { return m_nValue; }
    double GetDecimalValue() const { return m_dValue; }

    void ShowInt(int value);
    void ShowPercent(double value);
    void ShowUnit(double value);

    // A wheel turn (positive: up) and the spin arrows (SB_LINEUP, SB_LINEDOWN).
    using CWnd::OnMouseWheel;
    void OnMouseWheel(int delta);
    void OnVScroll(UINT code);
    // Leaving the field: a number within the range becomes the value.
    void Commit();

    static QString TrimTrailingZeros(QString text);

protected:
    bool AcceptChar(QChar ch, bool ctrl) override;
    void OnEditKillFocus() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ReadInt(int* out) const;
    bool ReadDecimal(double* out) const;
    // The typed text against the range, before a typed character and on Escape.
    void Validate();
    QString Format(double value) const;
    void ShowText(const QString& text, bool keepCaret);
    void Step(bool up);

    int m_nMin = 0, m_nMax = 0, m_nValue = 0, m_nCurrent = 0, m_nStep = 1;
    double m_dMin = 0, m_dMax = 0, m_dValue = 0, m_dCurrent = 0, m_dStep = 1.0;
    int m_nTag = 0;
    int m_bDecimal = 0;
    int m_nUnit = -1;
    int m_bFocusLost = 0;
};
