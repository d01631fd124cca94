#pragma once
// The Bates numbering dialog (IDD_BATES): prefix, start number and suffix, stamped at any of the six
// header and footer positions with one font, size, colour, opacity and margins over a page range,
// with templates and a live preview. It edits the designer's kind 3 at once; the caller stamps
// after "Apply". A document that carries Bates numbers opens it with the numbers' own settings.

#include "pagedesign/HeaderFooterDlg.h"

#include <array>

class CBrxEdt_Slider;
struct BatesTemplate;

class CBatesDlg : public CHeaderFooterDlg {
    Q_OBJECT
public:
    CBatesDlg(IPdfEnginePageDesigner* designer, int currentPage, CWnd* parent = nullptr);
    ~CBatesDlg() override;

    // Looks for numbers already stamped (their settings fill the dialog), without the update-or-add
    // question: Bates numbers are always replaced.
    INT_PTR DoModal() override;
    // Which of the six positions carry the number.
    const std::array<int, 6>& Positions() const { return m_positions; }

protected:
    void InitDesignControls() override;
    CDynamicPreviewWnd* MakePreview() override;
    bool ExclusivePositions() const override { return false; }
    void OnPositionButton(int slot) override;
    QString TemplateKindFolder() const override { return QStringLiteral("BatesNumbering"); }
    XmlRoot TemplateFromDialog() const override;
    void ApplyTemplateXml(const IPdfEngineXmlElement& root) override;
    void OnOK() override;
    void OnOtherList(int id) override;

private:
    void RestoreFromStamps();
    void ShowNumber(const QString& prefix, const QString& startText, const QString& suffix);
    void OnNumberEdit();
    void ApplyNumberToPositions();
    void SetOpacity(int percent);
    void ShowPositions();
    void ShowTemplate(const BatesTemplate& t);

    std::array<int, 6> m_positions = {1, 0, 0, 0, 0, 0};
    bool m_hasStamps = false;
    int m_opacity = 100;
    CBrxEdtComboBox* m_pOpacityList = nullptr;
    CBrxEdt_Slider* m_pOpacitySlider = nullptr;
};
