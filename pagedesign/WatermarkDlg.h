#pragma once
// The watermark dialog (IDD_WATERMARK): a text, an image file or a page of a PDF file, turned, scaled and
// faded, in front of or behind the page content, placed by alignment and offsets, on a page range,
// with a live preview. Every change goes to the page designer (kind 1) at once; the caller stamps
// after "Apply".

#include "pagedesign/AppearanceDialog.h"

#include <QByteArray>
#include <QString>

class IPdfEnginePageDesigner;
class CDynamicPreviewWnd;
class CBrxEdtComboBox;
class CSelectPagePane;
struct WatermarkTemplate;

class CwatermarksettinDlg : public CPageDesignAppearanceDialog {
    Q_OBJECT
public:
    CwatermarksettinDlg(IPdfEnginePageDesigner* designer, int update, CWnd* parent = nullptr);
    ~CwatermarksettinDlg() override;

protected:
    void InitDesignControls() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id) override;
    XmlRoot TemplateFromDialog() const override;
    void ApplyTemplateXml(const IPdfEngineXmlElement& root) override;

private:
    void InitControls();
    void LoadFromDesigner();
    // Shows a template's settings in the controls (nothing reaches the designer yet).
    void ShowSettings(const WatermarkTemplate& t);
    void PushSource();
    void OnBrowse(bool pdf);
    void PushPosition();
    // Typing in an offset box waits half a second; the step buttons move by one.
    void OnOffsetTyped(int timer);
    void StepOffset(int box, int delta);
    void ShowSourceControls();
    int SourceType() const;

    CBrxEdtComboBox* m_pFontList = nullptr;
    CBrxEdtComboBox* m_pSizeList = nullptr;
    CBrxEdtComboBox* m_pUnitList = nullptr;
    CBrxEdtComboBox* m_pHAlignList = nullptr;
    CBrxEdtComboBox* m_pVAlignList = nullptr;
    // The protected PDF chosen before the text source, with the password it was opened with: a
    // switch back to it does not ask again.
    QString m_keptSourcePath;
    QByteArray m_keptSourcePassword;
};
