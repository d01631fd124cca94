#pragma once
// The image bar: a small floating bar beside the image being worked on in the touch-up tool, with
// rotate left and right, export, crop, replace and delete, the image's width and height in points
// and a keep-proportions toggle that the corner handles follow.
// Filling the size fields from the image changes nothing; a typed size is applied 300 ms after the
// last key (or at once with Enter), with undo; sizes that are not above zero are refused.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <QTimer>

#include <functional>

class CBrxEdtPage;
class IPdfEnginePageObject;

class CImageEditPane : public CDialogEx {
    Q_OBJECT
public:
    explicit CImageEditPane(CWnd* parent);

    void SetTarget(CBrxEdtPage* page, IPdfEnginePageObject* image);
    // Shows the image's size in the fields without applying it back.
    void UpdateSizeFields();
    int GetKeepRatio() const { return m_keepRatio; }
    // Applies the typed width and height; false when they are not both above zero.
    bool ApplySize();
    // Places the bar above the image frame (view pixels), or below it near the view's top; tall
    // images get the bar beside the release point.
    void PlaceFor(const CRect& frame, CPoint release);
    // What the crop button starts (the touch-up tool's crop mode).
    void SetCropHandler(std::function<void(CBrxEdtPage*, IPdfEnginePageObject*)> crop) { m_crop = std::move(crop); }

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    void OnPaint() override;
    void OnOK() override { ApplySize(); }
    void OnCancel() override { ShowWindow(SW_HIDE); }

private:
    void SizeEdited();
    void Run(UINT command);

    CBrxEdtPage* m_page = nullptr;
    IPdfEnginePageObject* m_image = nullptr;
    int m_keepRatio = 0;
    bool m_filling = false;
    QTimer m_apply;
    std::function<void(CBrxEdtPage*, IPdfEnginePageObject*)> m_crop;
};
