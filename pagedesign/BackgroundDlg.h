#pragma once
// The background dialog (IDD_BACKGROUND): a colour, an image file or a page of a PDF file under the page
// content, turned, scaled to a share of the size that fits the page and faded, on a page range,
// with a live preview and templates. Every change goes to the page designer (kind 0) at once; the
// caller stamps after "Apply".

#include "pagedesign/AppearanceDialog.h"

struct BackgroundTemplate;

class CBackgroundDlg : public CPageDesignAppearanceDialog {
    Q_OBJECT
public:
    CBackgroundDlg(IPdfEnginePageDesigner* designer, int currentPage, int update, CWnd* parent = nullptr);
    ~CBackgroundDlg() override;

protected:
    void InitDesignControls() override;
    void OnOK() override;
    XmlRoot TemplateFromDialog() const override;
    void ApplyTemplateXml(const IPdfEngineXmlElement& root) override;

private:
    void InitControls();
    void LoadFromDesigner();
    // Shows settings in the controls; with `push` the designer follows.
    void ShowSettings(const BackgroundTemplate& t, bool push);
    void ShowSourcePanel(int type);
    int CheckedType() const;
    void OnSourceType(int type);
    void OnBrowse();

    // A colour was chosen (the colour source has something to draw).
    bool m_hasColor = false;
};
