#pragma once
// The text format bar: a small floating bar beside the caret while a paragraph is edited with the
// touch-up tool, with a font box, a size box, bold, italic, underline, text colour, four
// alignments, superscript and subscript. It holds no editing logic: each control raises one of the
// application's text-format notices, which reach the touch-up tool; the tool fills the bar with
// the format at the caret (SetFormat). A key pressed while the bar has the focus hides the bar and
// goes on to the page view, so typing never stops at the bar.

#include "platform/Dialog.h"
#include "resources/ResourceIds.h"

#include <QImage>

#include <cstdint>

class CBrxEdtIconButton;
class CMyComboBox;
class IPdfEngineFont;

class CTextEditPane : public CDialogEx {
    Q_OBJECT
public:
    // The sizes the size box offers, in points.
    static constexpr float kSizes[] = {5,  5.5f, 6.5f, 7.5f, 8,  9,  10, 10.5f, 11, 12, 14,
                                       16, 18,   20,   22,   24, 26, 28, 36,    48, 72};

    // `view` is the page view: the bar floats over it and hands it the keys.
    explicit CTextEditPane(CWnd* view);

    // Shows a format: the font at the caret (may be null), size, alignment, italic, bold,
    // underline; the script and colour are kept for the buttons that change them.
    void SetFormat(const IPdfEngineFont* font, float size, int alignment, int italic, int bold, int underline,
                   int script, std::uint32_t argb);
    void SetFontSize(float size);
    void SetAlignment(int alignment);
    void SetBold(int on);
    void SetItalic(int on);
    void SetUnderline(int on);

    std::uint32_t GetColor() const { return m_argb; }
    CMyComboBox* FontBox() const { return m_fontBox; }
    CMyComboBox* SizeBox() const { return m_sizeBox; }
    CBrxEdtIconButton* Button(int id) const;
    // Size box text for a size: "%.1f", or the whole number when that ends in 0.
    static QString SizeText(float size);

protected:
    BOOL OnInitDialog() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint pt) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnMouseLeave() override;
    void OnCancel() override { ShowWindow(SW_HIDE); }
    void OnOK() override {}

private:
    CMyComboBox* MakeBox(int placeholder, int id);
    void FillFontBox();
    void FillSizeBox();
    void SetAlignmentButtons(int alignment);
    void ShowScript();
    void ComboChanged(int id);
    void PickColor();

    QWidget* m_view;
    CMyComboBox* m_fontBox = nullptr;
    CMyComboBox* m_sizeBox = nullptr;
    QImage m_tip;
    CRect m_tipRect;
    bool m_tipHot = false;
    float m_size = 0;
    std::uint32_t m_argb = 0;
    int m_bold = 0, m_italic = 0, m_underline = 0, m_script = 0, m_alignment = -1;
};
