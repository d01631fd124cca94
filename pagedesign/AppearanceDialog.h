#pragma once
// The page-design dialogs whose mark is a picture turned, scaled and faded (background and
// watermark) share these controls: the rotation buttons with a custom angle and its step buttons,
// the scale and opacity rows (slider, list, minus and plus), and the page box of a PDF source,
// which waits half a second after typing before the page is taken.

#include "pagedesign/PageDesignDialog.h"

class CBrxEdt_Slider;

class CPageDesignAppearanceDialog : public CPageDesignDialog {
    Q_OBJECT
public:
    using CPageDesignDialog::CPageDesignDialog;
    ~CPageDesignAppearanceDialog() override;

    static constexpr int kMaxScale = 500;

protected:
    // How long a typed field rests before the preview follows it.
    static constexpr UINT kTypingDelayMs = 500;

    // Creates the lists over their placeholders, sets up sliders and step buttons and
    // wires every control; the dialog's own combo handler passes list choices to
    // OnAppearanceCombo.
    void InitAppearanceControls();
    // Shows the values without handing them to the designer.
    void ShowAppearance(float scalePercent, float rotation, float opacityPercent);
    // Hands the shown values to the designer and restamps, once the dialog is ready.
    void PushAppearance();
    // True when the combo is one of the scale and opacity lists (and the choice was taken).
    bool OnAppearanceCombo(int id);
    int Rotation() const;
    int Scale() const { return m_scale; }
    int Opacity() const { return m_opacity; }

    // Pages of the PDF source (0 when none); the page box clamps to it.
    void SetPdfPageCount(int count);
    int PdfPageCount() const { return m_pdfPageCount; }
    // Takes a page number still waiting for its timer (Apply does this first).
    void TakePendingPdfPage();
    void OnTimer(UINT_PTR id) override;

private:
    void SetRotation(float degrees, bool custom);
    void StepRotation(int delta);
    void SetScale(int percent);
    void SetOpacity(int percent);
    void OnPdfPageTyped();
    void OnPdfPage();

    CBrxEdtComboBox* m_pScaleList = nullptr;
    CBrxEdtComboBox* m_pOpacityList = nullptr;
    CBrxEdt_Slider* m_pScaleSlider = nullptr;
    CBrxEdt_Slider* m_pOpacitySlider = nullptr;
    int m_scale = 100;   // percent, 1..kMaxScale
    int m_opacity = 100; // percent, 0..100
    int m_pdfPageCount = 0;
    bool m_pdfPagePending = false;
};
