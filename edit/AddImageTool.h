#pragma once
// The "AddImage" tool: on activation it asks for a picture file; a small preview then follows the
// pointer, and a press places the picture with its upper left corner at the pressed point, its
// larger side at most 200 points (one point per pixel below that), selected, with undo. The
// touch-up tool then takes over so the new image can be moved at once.

#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QString>

class IPdfEnginePageObject;

class CAddImageTool : public IPDFTool {
public:
    const char* GetName() const override { return "AddImage"; }
    void SetHost(IAppServices* host) override { m_host = host; }
    void Release() override { delete this; }
    int Activate(int flag) override;
    void Deactivate(IPDFTool* next) override { DropPreview(); }
    IViewEventSink* GetEventSink() override { return nullptr; }
    int OnLButtonDown(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    int OnLButtonUp(CBrxEdtPage* page, UINT flags, CPoint pt) override { return 1; }
    int OnMouseMove(CBrxEdtPage* page, UINT flags, CPoint pt) override;
    void Draw(CBrxEdtPage* page, CDC* dc) override;

    // The size in points an image of w x h pixels is placed at.
    static QSizeF PlacedSize(int w, int h);
    // The picture file the user chooses; empty when cancelled.
    static QString AskImageFile();
    // Places a picture of `pixels` with its upper left corner at pt (view pixels of the page), at
    // its placed size and with undo; null when the engine could not place it.
    static IPdfEnginePageObject* PlaceAt(CBrxEdtPage* page, const QString& path, QSize pixels, CPoint pt);
    // Loads a picture as the preview; false when it cannot be read.
    bool LoadPreview(const QString& path);

protected:
    ~CAddImageTool() override = default;

private:
    void DropPreview();

    IAppServices* m_host = nullptr;
    QImage m_preview;
    QString m_path;
    QSize m_pixels;
    CPoint m_pointer;
    CBrxEdtPage* m_pointerPage = nullptr; // not owned; only to repaint its view
};
