#pragma once
// The header and footer dialog (IDD_HEADER_FOOTER): six texts with date and page tokens, one font, size and
// colour, four margins in a chosen unit, a page range, templates and a live preview. Every change
// goes to the document's page designer at once (kind 2); the document is stamped by the caller
// after "Apply", never by the dialog.

#include "pagedesign/HeaderFooterTemplate.h"
#include "pagedesign/PageDesignDialog.h"
#include "resources/ResourceIds.h"

#include <array>

class IPdfEnginePageDesigner;
class CDynamicPreviewWnd;
class CBrxEdtComboBox;
class CBrxEdtIconButton;
class CSelectPagePane;
class CEdit;

class CHeaderFooterDlg : public CPageDesignDialog {
    Q_OBJECT
public:
    // Position buttons: header left, centre, right, footer left, centre, right.
    static constexpr std::array<int, 6> kPositions = {IDC_HEADER_FOOTER_TOPLEFT,       IDC_HEADER_FOOTER_TOPCENTER,
                                                      IDC_HEADER_FOOTER_TOPRIGHT,      IDC_HEADER_FOOTER_BOTTOMLEFT,
                                                      IDC_HEADER_FOOTER_BOTTOM_CENTER, IDC_HEADER_FOOTER_BOTTOMRIGHT};

    CHeaderFooterDlg(IPdfEnginePageDesigner* designer, int currentPage, int update, CWnd* parent = nullptr);
    ~CHeaderFooterDlg() override;

    int m_nDateFormat = 0;
    int m_nPageNumberFormat = 0;
    int m_nStartPage = 0;
    int m_nUnit = IDS_LENGTH_INCHES;

    // The settings as a template, and a template applied to the dialog and the designer.
    HeaderFooterTemplate CurrentSettings() const;
    void ApplyTemplate(const HeaderFooterTemplate& t);

protected:
    // A dialog of another kind on the same layout of positions, font, colour and margins.
    CHeaderFooterDlg(UINT templateId, int kind, const Texts& texts, IPdfEnginePageDesigner* designer, int currentPage,
                     int update, CWnd* parent);
    void InitDesignControls() override;
    XmlRoot TemplateFromDialog() const override;
    void ApplyTemplateXml(const IPdfEngineXmlElement& root) override;
    void PaintBody(QPainter& painter) override;
    // One position at a time (the content box edits it), or each position on or off by itself.
    virtual bool ExclusivePositions() const { return true; }
    virtual void OnPositionButton(int slot);
    // A list of the derived dialog's own was changed.
    virtual void OnOtherList(int id) {}
    // The folder of the kind's templates.
    virtual QString TemplateKindFolder() const { return QStringLiteral("HeaderFooter"); }
    void InitControls();
    void LoadFromDesigner();
    void SetBoxes(const float values[4], const char* format);
    void PushMargins();
    void ApplyFontToDesigner();
    QString FontFace() const;
    int FontSize() const;

    CBrxEdtComboBox* m_pFontList = nullptr;
    CBrxEdtComboBox* m_pSizeList = nullptr;
    CBrxEdtComboBox* m_pUnitList = nullptr;

private:
    int CheckedPosition() const;
    void OnContentChanged();
    void InsertToken(bool isDate);
    void OnFontChanged();
    void OnPageRange();
    void OnMarginEdit(int id);
    void OnMarginSpin(int id, int step);
    void OnUnitChanged();

    bool m_writingBoxes = false;
};

// Runs the dialog of a page-design kind for the document view; 0 when the kind has none here.
int RunPageDesignDialog(int kind, IPdfEnginePageDesigner* designer, int currentPage, int* update);
int HasPageDesignDialog(int kind);
