#pragma once
// The background dialog (553): a colour, an image file or a page of a PDF file under the page
// content, turned, scaled to a share of the size that fits the page and faded, on a page range,
// with a live preview and templates. Every change goes to the page designer (kind 0) at once; the
// caller stamps after "Apply".

#include "pagedesign/PageDesignDialog.h"

class CBrxEdtComboBox;
class CBrxEdt_Slider;
struct BackgroundTemplate;

class CBackgroundDlg : public CPageDesignDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 553;
    enum ControlId : int {
        kSourceColor = 1552,
        kSourceImage = 1553,
        kSourcePdf = 1554,
        kColorLabel = 1557,
        kColor = 1564,
        kImagePath = 1558,
        kImageBrowse = 1559,
        kPdfPath = 1560,
        kPdfBrowse = 1561,
        kPdfPage = 1166,
        kPdfPageCount = 1174,
        kCustomRotation = 1167,
        kCustom = 1312,
        kRotateUp = 1569,
        kRotateDown = 1571,
        kScaleSlider = 1565,
        kScaleList = 1164,
        kScaleMinus = 1566,
        kScalePlus = 1556,
        kOpacitySlider = 1310,
        kOpacityList = 1165,
        kOpacityMinus = 1570,
        kOpacityPlus = 1567,
        kPageRange = 1550,
    };

    CBackgroundDlg(IPdfEnginePageDesigner* designer, int currentPage, int update, CWnd* parent = nullptr);
    ~CBackgroundDlg() override;

protected:
    void InitDesignControls() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id) override;
    XmlRoot TemplateFromDialog() const override;
    void ApplyTemplateXml(const IPdfEngineXmlElement& root) override;
    void ResetToDefaults() override;

private:
    void InitControls();
    void LoadFromDesigner();
    // Shows settings in the controls; with `push` the designer follows.
    void ShowSettings(const BackgroundTemplate& t, bool push);
    void ShowSourcePanel(int type);
    int CheckedType() const;
    void OnSourceType(int type);
    void OnBrowse();
    // Typing in the page box waits half a second before the page is taken, so that "12" does not
    // first show page 1; Apply takes a page still waiting.
    void OnPdfPageTyped();
    void OnPdfPage();
    void SetRotation(float degrees, bool custom);
    void StepRotation(int delta);
    void SetScale(int percent);
    void SetOpacity(int percent);
    void PushAppearance();
    int Rotation() const;

    CBrxEdtComboBox* m_pScaleList = nullptr;
    CBrxEdtComboBox* m_pOpacityList = nullptr;
    CBrxEdt_Slider* m_pScaleSlider = nullptr;
    CBrxEdt_Slider* m_pOpacitySlider = nullptr;
    // A colour was chosen (the colour source has something to draw).
    bool m_hasColor = false;
    int m_pdfPageCount = 0;
    bool m_pdfPagePending = false;
    int m_scale = 100;   // percent of the fitting size, 1..500
    int m_opacity = 100; // percent, 0..100
};
