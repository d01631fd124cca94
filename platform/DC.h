#pragma once
// Drawing surfaces: a CDC draws through a QPainter onto a window, an image or a printer.
// Pens, brushes and fonts are Qt values selected into the DC; text follows the DT_* flags.

#include "platform/WinTypes.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <memory>

class CWnd;

constexpr UINT DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002, DT_VCENTER = 0x0004, DT_BOTTOM = 0x0008,
               DT_WORDBREAK = 0x0010, DT_SINGLELINE = 0x0020, DT_NOCLIP = 0x0100, DT_CALCRECT = 0x0400,
               DT_NOPREFIX = 0x0800, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000;
constexpr int TRANSPARENT = 1, OPAQUE = 2;

class CDC {
public:
    explicit CDC(QPainter* painter = nullptr) : m_painter(painter) {}
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* GetPainter() const { return m_painter; }
    bool IsValid() const { return m_painter && m_painter->isActive(); }

    void FillSolidRect(const CRect& rc, COLORREF color);
    void FrameRect(const CRect& rc, COLORREF color, int width = 1);
    void Rectangle(const CRect& rc); // current pen outline, current brush fill
    void Ellipse(const CRect& rc);

    const QFont& GetFont() const { return m_font; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);

    // Draws text in rc by the DT_* format; with DT_CALCRECT only measures and adjusts rc.
    // Returns the text height.
    int DrawText(const QString& text, CRect* rc, UINT format);

    void DrawImage(const CRect& dest, const QImage& image);
    void DrawImage(int x, int y, const QImage& image);

protected:
    void Attach(QPainter* p)
    {
        m_painter = p;
        ApplyState();
    }
    void ApplyState();

    QPainter* m_painter = nullptr;
    QPen m_pen{Qt::black};
    QBrush m_brush{Qt::white};
    QFont m_font;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

// Draws onto a window; valid only inside its OnPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    std::unique_ptr<QPainter> m_own;
};

// Off-screen surface of a given size for double-buffered painting.
class CMemoryDC : public CDC {
public:
    CMemoryDC(int cx, int cy, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    ~CMemoryDC() override;
    const QImage& GetImage() const { return m_image; }
    QImage& GetImage() { return m_image; }
    void End(); // finishes painting so the image can be read

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_own;
};
