#pragma once
// What every page-design dialog is besides its own controls: it edits one kind of the document's
// page designer, scans for existing marks before it opens, shows a live preview of the current
// page with a page navigator, and paints its group areas and separators.

#include "engine/EngineXml.h"
#include "pagedesign/TemplateStore.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <initializer_list>
#include <vector>

class IPdfEnginePageDesigner;
class CDynamicPreviewWnd;
class CSourceThumbnail;
class CSelectPagePane;
class CBrxEdtComboBox;

class CPageDesignDialog : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    struct Texts {
        UINT caption;  // the frame's title
        UINT finding;  // the scan's progress text
        UINT kindName; // the kind in the update-or-add prompt
    };
    CPageDesignDialog(UINT templateId, IPdfEnginePageDesigner* designer, int kind, const Texts& texts, int update,
                      int currentPage, CWnd* parent);
    ~CPageDesignDialog() override;

    // The scan for existing marks with its prompt (add mode), then the dialog; 0 without a designer.
    INT_PTR DoModal() override;
    CDynamicPreviewWnd* GetPreview() const { return m_pPreview; }
    // The folder templates go to (the kind's folder of the application data unless set).
    void SetTemplateFolder(const QString& folder) { m_templateFolder = folder; }

    // 1 when the caller replaces the marks already on the pages.
    int m_bUpdate;
    int m_nCurrentPage;
    // The colour of the kind's text (COLORREF).
    COLORREF m_crColor = 0;

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    // The preview over the template's "Dynamic Preview" control.
    virtual CDynamicPreviewWnd* MakePreview();
    void OnDestroy() override;
    void PaintBody(QPainter& painter) override;
    // The dialog's own set-up, after the frame and before the first stamp of the preview.
    virtual void InitDesignControls() = 0;
    // Stamps the preview again (restamp 1) or only repaints it (0), once the dialog is ready.
    void Restamp(int restamp = 1);
    // Templates of the kind in "<app data>/PageDesign/<kindFolder>": the list over its placeholder,
    // and the save (1028) and delete (1313) buttons.
    void InitTemplates(const QString& kindFolder, int placeholderId);
    // The dialog's settings as a template element, and a template applied to dialog and designer.
    virtual XmlRoot TemplateFromDialog() const { return nullptr; }
    virtual void ApplyTemplateXml(const IPdfEngineXmlElement& root) {}
    void FillTemplateList(const QString& select = QString());
    void OnTemplateSelected();
    void OnSaveTemplate();
    void OnDeleteTemplate();

    // The colour popup under the colour button; on a choice the designer, the button and the
    // preview follow.
    void PickColor(int buttonId);
    // Areas the dialog paints in the group colour, and separator lines (hidden template statics).
    void SetPaintedAreas(std::initializer_list<int> areas, std::initializer_list<int> separators);

    IPdfEnginePageDesigner* m_pDesigner;
    int m_nKind;
    CSourceThumbnail* m_pSourceThumbnail = nullptr;
    int m_bReady = 0;

private:
    void InitApplyToMultiple();
    Texts m_texts;
    CDynamicPreviewWnd* m_pPreview = nullptr;
    CSelectPagePane* m_pSelectPagePane = nullptr;
    std::vector<int> m_areas, m_separators;
    CBrxEdtComboBox* m_pTemplateList = nullptr;
    QString m_templateFolder;
};
