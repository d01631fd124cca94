// The format of the entered paragraph: the format that typed text gets, and the format commands
// of the format bar applied to the selected text.

#include "edit/ParaEditSession.h"

#include "app/AppServices.h"
#include "app/fonts/BrxEdtFontManager.h"
#include "app/interfaces/IDocServices.h"

#include <algorithm>

namespace {

// Whether text of character set `there` may take a font made for `font` character set: the same
// set, or plain Latin text under a Chinese, Japanese or Korean font (those fonts carry Latin too).
bool CharsetSuits(int font, int there)
{
    // The rule works one way only: font 134 suits text of set 0, but font 0 does not suit text of
    // set 134, nor does font 134 suit text of set 128.
    if (font == there)
        return true;
    return there == 0 && (font == 128 || font == 129 || font == 134 || font == 136);
}

} // namespace

// Runs when the caret is moved or everything is selected, so the next typed text looks like the
// text at the caret. A format chosen without a range therefore lasts only until the caret is moved
// again; typing itself does not reload it.
void CParaEditSession::LoadFormat()
{
    IPdfEngineParagraph* para = Paragraph();
    if (!para)
        return;
    const int at = m_caret;
    EngineRef<IPdfEngineFont> font(para->GetFontAt(at));
    // An empty paragraph has no format of its own: what was chosen stays.
    if (font)
        m_format.font = std::move(font);
    // A size of 0 or less leaves the last size standing, since InsertPlain passes this value to
    // the engine.
    if (const float size = para->GetFontSizeAt(at); size > 0)
        m_format.size = size;
    if (para->GetCharCount() > 0) {
        m_format.argb = para->GetTextColorAt(at);
        m_format.bold = para->IsBoldAt(at);
        m_format.italic = para->IsItalicAt(at);
        m_format.underline = para->IsUnderlineAt(at);
        m_format.script = para->IsSuperscriptAt(at) ? 1 : para->IsSubscriptAt(at) ? 2 : 0;
    }
    m_format.alignment = para->GetAlignmentAt(at);
}

// Applies `change` to the selected text as an undo step of its own, apart from any typing run.
// `change` returns how much it changed; 0 or less means nothing is written or recorded, and the
// result is false.
bool CParaEditSession::Restyle(
    int kind, const QString& name,
    const std::function<int(IPdfEngineParagraph*, int lo, int hi, IPdfEngineParaUndo*)>& change)
{
    // The caret may stand before the anchor: caret 4 and anchor 9 give the same 4 to 9 as a
    // selection made the other way.
    const int lo = std::min(m_caret, m_anchor), hi = std::max(m_caret, m_anchor);
    // Makes Change keep caret and anchor instead of taking the paragraph's own caret, so the text
    // stays selected for the next format command. It must be reset afterwards, or typing would not
    // move the caret on.
    m_keepRange = true;
    const bool done = ChangeOnce(kind, name, [&](IPdfEngineParagraph* para, IPdfEngineParaUndo* record) {
        return change(para, lo, hi, record) > 0;
    });
    m_keepRange = false;
    return done;
}

bool CParaEditSession::SetBold(int on)
{
    // Stored before the range is looked at, so with a bare caret it still applies to the text
    // typed next. The result is then false, because no existing text changed.
    m_format.bold = on ? 1 : 0;
    return HasRange() && Restyle(kPdfParaUndoBold, QStringLiteral("Bold"), [&](auto* p, int lo, int hi, auto* r) {
               return p->SetBold(lo, hi, m_format.bold, r);
           });
}

bool CParaEditSession::SetItalic(int on)
{
    m_format.italic = on ? 1 : 0;
    return HasRange() && Restyle(kPdfParaUndoItalic, QStringLiteral("Italic"), [&](auto* p, int lo, int hi, auto* r) {
               return p->SetItalic(lo, hi, m_format.italic, r);
           });
}

bool CParaEditSession::SetUnderline(int on)
{
    m_format.underline = on ? 1 : 0;
    return HasRange() &&
           Restyle(kPdfParaUndoUnderline, QStringLiteral("Underline"),
                   [&](auto* p, int lo, int hi, auto* r) { return p->SetUnderline(lo, hi, m_format.underline, r); });
}

bool CParaEditSession::SetTextColor(std::uint32_t argb)
{
    // The colour is made opaque whatever alpha comes in: 0x00FF0000 is kept as 0xFFFF0000.
    m_format.argb = argb | 0xFF000000u;
    return HasRange() &&
           Restyle(kPdfParaUndoColour, QStringLiteral("Text Color"),
                   [&](auto* p, int lo, int hi, auto* r) { return p->SetTextColor(lo, hi, m_format.argb, r); });
}

bool CParaEditSession::SetScript(int script)
{
    // Selected text only: typed text keeps the script of the text at the caret.
    if (script < 0 || script > 2 || !HasRange())
        return false;
    const int kind = script == 1 ? kPdfParaUndoSuper : script == 2 ? kPdfParaUndoSub : kPdfParaUndoNormal;
    const QString name = script == 1   ? QStringLiteral("Superscript")
                         : script == 2 ? QStringLiteral("Subscript")
                                       : QStringLiteral("Normal Text");
    return Restyle(kind, name, [&](auto* p, int lo, int hi, auto* r) { return p->SetScript(lo, hi, script, r); });
}

bool CParaEditSession::SetFontSize(float size)
{
    // Written as a negation so that NaN is refused too. 1 and 1000 are both accepted.
    if (!(size >= 1.0f) || size > 1000.0f || !IsEntered())
        return false;
    m_format.size = size;
    return HasRange() && Restyle(kPdfParaUndoSize, QStringLiteral("Font Size"),
                                 [&](auto* p, int lo, int hi, auto* r) { return p->SetFontSize(lo, hi, size, r); });
}

bool CParaEditSession::SetFont(int index)
{
    m_format.fontIndex = index;
    IAppServices* app = GetAppServices();
    CBrxEdtFontManager* fonts = app ? app->GetFontManager() : nullptr;
    const LOGFONTW* info = fonts && index >= 0 ? fonts->GetFontInfo(index) : nullptr;
    IPdfEngineParagraph* para = Paragraph();
    if (!para || !info || !m_doc || !m_doc->GetEngineDocument())
        return false;
    // With a bare caret the face is loaded in the chosen bold and italic, and the last font stays
    // if loading fails. The answer is false either way, as the paragraph is unchanged.
    if (!HasRange()) {
        // The face for the text typed next.
        if (EngineRef<IPdfEngineFont> font(
                PDSDK_LoadSystemFont(m_doc->GetEngineDocument(), info->lfFaceName, m_format.bold, m_format.italic));
            font)
            m_format.font = std::move(font);
        return false;
    }
    const int lo = std::min(m_caret, m_anchor), hi = std::max(m_caret, m_anchor);
    // One suitable character is enough: a font of set 134 over characters of sets 128 and 0 passes
    // at the second one. Only a range with none is refused.
    bool suits = false;
    for (int i = lo; i < hi && !suits; ++i)
        suits = CharsetSuits(info->lfCharSet, para->GetCharsetAt(i));
    if (!suits)
        return false;
    EngineRef<IPdfEngineFont> font(PDSDK_LoadSystemFont(m_doc->GetEngineDocument(), info->lfFaceName, 0, 0));
    if (!font)
        return false;
    // The change runs before Restyle returns, so `font` outlives the bare pointer handed to the
    // engine.
    return Restyle(kPdfParaUndoFont, QStringLiteral("Font"),
                   [&](auto* p, int a, int b, auto* r) { return p->SetFont(a, b, font.get(), r); });
}

bool CParaEditSession::SetAlignment(int alignment)
{
    if (alignment < 0 || alignment > 3 || !IsEntered())
        return false;
    // Alignment needs no selected text: with a bare caret, lo and hi are equal and the engine
    // still gets the call.
    m_format.alignment = alignment;
    return Restyle(kPdfParaUndoAlign, QStringLiteral("Alignment"),
                   [&](auto* p, int lo, int hi, auto* r) { return p->SetAlignment(lo, hi, alignment, r); });
}
