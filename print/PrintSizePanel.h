#pragma once
// The Size panel of the print dialog: fit, actual size, shrink oversized pages or a custom scale,
// and the choice of paper by each page's size. Every change goes into the options record and the
// dialog is told to lay the sheet out again.

#include "platform/Dialog.h"

#include <functional>

class CPrintOptions;
class CPrintNumEdit;

class CPrintSizePanel : public CDialogEx {
    Q_OBJECT
public:
    CPrintSizePanel(CPrintOptions* options, std::function<void()> changed, CWnd* parent);

    // The radio of the options' layout, the scale and the paper choice.
    void ShowOptions();
    // Custom scale in percent, 1 to 800.
    double GetScalePercent() const;
    // The custom scale as typed is a number from 1 to 800.
    bool IsScaleValid() const;

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    // Enter does nothing here; Escape cancels the print dialog (a page's default).
    void OnOK() override {}

private:
    void OnSizeChoice(int id);
    void OnScaleChanged();

    CPrintOptions* m_options;
    std::function<void()> m_changed;
};
