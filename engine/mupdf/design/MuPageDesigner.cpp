/*
 * Draws backgrounds, watermarks, headers and footers, and Bates numbers on PDF pages, and finds,
 * reads back and removes such marks. The setters fill one settings record per kind plus a record
 * common to the kinds, and raise a serial number that makes cached objects stale. ApplyToPage
 * hands a page to Stamp, which builds a form object in an upright page space through the Draw
 * methods, embeds the settings in it and registers it with AddMark. PageHas and FindMarkedPage go
 * the other way, from a mark on a page back to the settings. CopyForPreview runs the same Stamp on
 * a one-page scratch document, so a preview leaves the real document unchanged. The caches hold
 * MuPDF references and have to be released by Shutdown while the library's base context still
 * exists.
 */
#include "engine/mupdf/design/MuPageDesigner.h"

#include "engine/PageDesignCopy.h"
#include "engine/PageDesignTokens.h"
#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuGraft.h"
#include "engine/mupdf/MuOpenPassword.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/MuStoppableDevice.h"
#include "engine/mupdf/MuStore.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

// LoadSettingsOf spells this key again inside its "PieceInfo/VorelPDF/Private" path, so the two
// must change together or stored settings are no longer found.
constexpr const char* kPieceKey = "VorelPDF";

// Goes before each std::clamp on a float: comparisons with NaN are false, so clamp alone would let
// a NaN through into the page content.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A margin that is not finite becomes 0, and a negative one is raised to 0; unlike the position
// offsets, margins cannot be negative.
float ClampMargin(float v) { return std::clamp(Finite(v, 0.0f), 0.0f, kMaxDesignMargin); }

// Returns a new object that the caller owns, hence its use with the _drop calls. The text is
// passed as a C string, so it ends at an embedded null character.
pdf_obj* NewTextString(fz_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return pdf_new_text_string(ctx, utf8.constData());
}

// A missing key and a value that is not a string both give an empty QString, so a damaged entry
// reads like an unset one.
QString ReadText(fz_context* ctx, pdf_obj* dict, const char* key)
{
    pdf_obj* v = pdf_dict_gets(ctx, dict, key);
    return pdf_is_string(ctx, v) ? QString::fromUtf8(pdf_to_text_string(ctx, v)) : QString();
}

// The caller owns the returned array. The readers pick the values by index, so the order in each
// call is part of the stored format.
pdf_obj* NewFloats(fz_context* ctx, pdf_document* doc, std::initializer_list<float> values)
{
    pdf_obj* a = pdf_new_array(ctx, doc, int(values.size()));
    for (float v : values)
        pdf_array_push_real(ctx, a, v);
    return a;
}

// Settings as stored in a mark: every value unexpanded; the source password is never written.
pdf_obj* WriteSettings(fz_context* ctx, pdf_document* doc, int kind, const PageDesignSettings& s,
                       const PageDesignCommon& c)
{
    // The caller owns the dictionary: SettingsObject turns it into an indirect object and drops
    // it, while Stamp puts it straight into a preview's mark.
    pdf_obj* d = pdf_new_dict(ctx, doc, 24);
    pdf_dict_puts_drop(ctx, d, "Kind", pdf_new_int(ctx, kind));
    pdf_dict_puts_drop(ctx, d, "Version", pdf_new_int(ctx, 1));
    pdf_obj* texts = pdf_new_array(ctx, doc, 6);
    // The dictionary takes over the array here, before it is filled; the pointer stays usable
    // because the dictionary now holds the reference.
    pdf_dict_puts_drop(ctx, d, "Texts", texts);
    for (const QString& t : s.texts)
        pdf_array_push_drop(ctx, texts, NewTextString(ctx, t));
    pdf_dict_puts_drop(ctx, d, "HasFont", s.hasFont ? PDF_TRUE : PDF_FALSE);
    pdf_dict_puts_drop(ctx, d, "Font", NewTextString(ctx, s.face));
    pdf_dict_puts_drop(ctx, d, "FontSize", pdf_new_real(ctx, s.fontSize));
    pdf_dict_puts_drop(ctx, d, "Charset", pdf_new_int(ctx, s.charset));
    pdf_dict_puts_drop(ctx, d, "FontFlags", pdf_new_int(ctx, s.fontFlags));
    pdf_dict_puts_drop(ctx, d, "Color", pdf_new_int(ctx, s.color));
    pdf_dict_puts_drop(ctx, d, "Margins", NewFloats(ctx, doc, {s.left, s.right, s.top, s.bottom}));
    pdf_obj* range = pdf_new_array(ctx, doc, 4);
    pdf_dict_puts_drop(ctx, d, "Range", range);
    // The order start, end, odd, even is what ReadSettings expects at indexes 0 to 3.
    for (int v : {s.rangeStart, s.rangeEnd, s.odd, s.even})
        pdf_array_push_int(ctx, range, v);
    pdf_dict_puts_drop(ctx, d, "Source", pdf_new_int(ctx, s.sourceType));
    pdf_dict_puts_drop(ctx, d, "SourceText", NewTextString(ctx, s.sourceText));
    pdf_dict_puts_drop(ctx, d, "SourcePath", NewTextString(ctx, s.sourcePath));
    pdf_dict_puts_drop(ctx, d, "SourcePage", pdf_new_int(ctx, s.sourcePage));
    pdf_dict_puts_drop(ctx, d, "Appearance", NewFloats(ctx, doc, {s.scale, s.rotation, s.opacity}));
    // Whole numbers and offsets share one array of reals, in the order front, unit, horizontal
    // alignment and offset, vertical alignment and offset. ReadSettings takes the whole ones back
    // with pdf_array_get_int.
    pdf_dict_puts_drop(
        ctx, d, "Position",
        NewFloats(ctx, doc,
                  {float(s.front), float(s.positionUnit), float(s.hAlign), s.hOffset, float(s.vAlign), s.vOffset}));
    pdf_dict_puts_drop(ctx, d, "Visibility",
                       NewFloats(ctx, doc, {float(s.onScreen), float(s.onPrint), float(s.fixedPrint)}));
    pdf_dict_puts_drop(ctx, d, "DateFormat", pdf_new_int(ctx, c.dateFormat));
    pdf_dict_puts_drop(ctx, d, "StartPage", pdf_new_int(ctx, c.startPage));
    pdf_dict_puts_drop(ctx, d, "PageNumberFormat", pdf_new_int(ctx, c.pageNumberFormat));
    pdf_dict_puts_drop(ctx, d, "BatesDigits", pdf_new_int(ctx, c.batesDigits));
    // Kept as decimal text so that a 64-bit start survives: 5000000000 comes back whole through
    // toLongLong, whereas the other whole numbers pass through an int.
    pdf_dict_puts_drop(ctx, d, "BatesStart", NewTextString(ctx, QString::number(c.batesStart)));
    pdf_dict_puts_drop(ctx, d, "BatesPrefix", NewTextString(ctx, c.batesPrefix));
    pdf_dict_puts_drop(ctx, d, "BatesSuffix", NewTextString(ctx, c.batesSuffix));
    return d;
}

// Reads what WriteSettings wrote; values out of their ranges (a damaged or foreign file) are
// brought back into them.
void ReadSettings(fz_context* ctx, pdf_obj* d, PageDesignSettings* s, PageDesignCommon* c)
{
    // A missing or short array is harmless here: an absent item is not a string, so its slot
    // becomes empty. The loop fills all six slots and leaves no text of the earlier settings
    // behind.
    pdf_obj* texts = pdf_dict_gets(ctx, d, "Texts");
    for (int i = 0; i < 6; ++i) {
        pdf_obj* t = pdf_array_get(ctx, texts, i);
        s->texts[i] = pdf_is_string(ctx, t) ? QString::fromUtf8(pdf_to_text_string(ctx, t)) : QString();
    }
    s->hasFont = pdf_to_bool(ctx, pdf_dict_gets(ctx, d, "HasFont"));
    s->face = ReadText(ctx, d, "Font");
    // The fallback 11 replaces only a number that is not finite. A missing entry reads as 0 and is
    // then clamped, which gives 1.
    s->fontSize = std::clamp(Finite(pdf_to_real(ctx, pdf_dict_gets(ctx, d, "FontSize")), 11.0f), 1.0f, 1000.0f);
    s->charset = pdf_to_int(ctx, pdf_dict_gets(ctx, d, "Charset"));
    s->fontFlags = pdf_to_int(ctx, pdf_dict_gets(ctx, d, "FontFlags"));
    s->color = pdf_to_int(ctx, pdf_dict_gets(ctx, d, "Color"));
    // -1 is kept because it stands for no colour, which HasContent tests for a background; other
    // values outside 24 bits become black.
    if (s->color < -1 || s->color > 0xFFFFFF)
        s->color = 0;
    pdf_obj* m = pdf_dict_gets(ctx, d, "Margins");
    s->left = ClampMargin(pdf_array_get_real(ctx, m, 0));
    s->right = ClampMargin(pdf_array_get_real(ctx, m, 1));
    s->top = ClampMargin(pdf_array_get_real(ctx, m, 2));
    s->bottom = ClampMargin(pdf_array_get_real(ctx, m, 3));
    pdf_obj* r = pdf_dict_gets(ctx, d, "Range");
    s->rangeStart = std::max(-1, pdf_array_get_int(ctx, r, 0));
    s->rangeEnd = std::max(-1, pdf_array_get_int(ctx, r, 1));
    s->odd = pdf_array_get_int(ctx, r, 2) ? 1 : 0;
    s->even = pdf_array_get_int(ctx, r, 3) ? 1 : 0;
    s->sourceType = std::clamp(pdf_to_int(ctx, pdf_dict_gets(ctx, d, "Source")), -1, 3);
    s->sourceText = ReadText(ctx, d, "SourceText");
    s->sourcePath = ReadText(ctx, d, "SourcePath");
    s->sourcePage = std::max(0, pdf_to_int(ctx, pdf_dict_gets(ctx, d, "SourcePage")));
    pdf_obj* a = pdf_dict_gets(ctx, d, "Appearance");
    // The sign is dropped and the floor of 0.001 keeps the scale above zero, so the drawing matrix
    // does not collapse. SetAppearance applies the same limits.
    s->scale = std::clamp(std::abs(Finite(pdf_array_get_real(ctx, a, 0), 1.0f)), 0.001f, 100.0f);
    s->rotation = Finite(pdf_array_get_real(ctx, a, 1), 0.0f);
    s->opacity = std::clamp(Finite(pdf_array_get_real(ctx, a, 2), 1.0f), 0.0f, 1.0f);
    pdf_obj* p = pdf_dict_gets(ctx, d, "Position");
    // Without this array the position already in *s stays as it is, which for LoadSettingsOf means
    // the designer's current values.
    if (pdf_is_array(ctx, p)) {
        s->front = pdf_array_get_int(ctx, p, 0) ? 1 : 0;
        s->positionUnit = std::clamp(pdf_array_get_int(ctx, p, 1), 0, 5);
        s->hAlign = std::clamp(pdf_array_get_int(ctx, p, 2), 0, 2);
        s->hOffset = std::clamp(Finite(pdf_array_get_real(ctx, p, 3), 0.0f), -kMaxDesignMargin, kMaxDesignMargin);
        s->vAlign = std::clamp(pdf_array_get_int(ctx, p, 4), 0, 2);
        s->vOffset = std::clamp(Finite(pdf_array_get_real(ctx, p, 5), 0.0f), -kMaxDesignMargin, kMaxDesignMargin);
    }
    // Marks of earlier versions carry no visibility: they showed everywhere.
    pdf_obj* v = pdf_dict_gets(ctx, d, "Visibility");
    // Only an array of exactly three values counts. Without one the mark shows on screen and in
    // print, and fixedPrint is 0, because the conditions below test this flag first.
    const bool hasVisibility = pdf_array_len(ctx, v) == 3;
    s->onScreen = !hasVisibility || pdf_array_get_int(ctx, v, 0) ? 1 : 0;
    s->onPrint = !hasVisibility || pdf_array_get_int(ctx, v, 1) ? 1 : 0;
    s->fixedPrint = hasVisibility && pdf_array_get_int(ctx, v, 2) ? 1 : 0;
    c->dateFormat = std::clamp(pdf_to_int(ctx, pdf_dict_gets(ctx, d, "DateFormat")), 0, 20);
    c->startPage = pdf_to_int(ctx, pdf_dict_gets(ctx, d, "StartPage"));
    c->pageNumberFormat = std::clamp(pdf_to_int(ctx, pdf_dict_gets(ctx, d, "PageNumberFormat")), 0, 5);
    c->batesDigits = std::clamp(pdf_to_int(ctx, pdf_dict_gets(ctx, d, "BatesDigits")), 1, 20);
    // Text that does not parse gives 0, and a negative number is raised to 0, so a loaded start
    // passes the check that HasContent makes for Bates numbers.
    c->batesStart = std::max<qint64>(0, ReadText(ctx, d, "BatesStart").toLongLong());
    c->batesPrefix = ReadText(ctx, d, "BatesPrefix");
    c->batesSuffix = ReadText(ctx, d, "BatesSuffix");
}

// Pairs of \r\n are replaced first; otherwise each would count as two breaks. "a\r\nb\rc" gives
// three lines. An empty text still gives one empty line, and a closing break adds an empty last
// line that takes up height.
QStringList SplitLines(const QString& text)
{
    QString t = text;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t.split('\n');
}

} // namespace

// The defaults are written directly and not through Edit, so no kind counts as touched and the
// settings of a mark found in the document can still replace them.
MuPageDesigner::MuPageDesigner(MuDocument& doc) : m_doc(doc)
{
    m_kinds[kDesignHeaderFooter].color = 0;
    // A watermark starts as large grey text.
    m_kinds[kDesignWatermark].color = 0x808080;
    m_kinds[kDesignWatermark].fontSize = 48;
}

MuPageDesigner::~MuPageDesigner() { Shutdown(); }

// Safe to run more than once, as the destructor does after an explicit call: the first run leaves
// the caches empty.
void MuPageDesigner::Shutdown()
{
    // With the base context gone there is nothing left to drop the references with, so the caches
    // are left alone.
    if (!mu::BaseContext())
        return;
    fz_context* ctx = mu::Ctx();
    m_fonts.Clear(ctx);
    m_streams.Clear(ctx);
    m_sources.Clear(ctx);
    for (auto& [key, made] : m_sharedForms)
        pdf_drop_obj(ctx, made.ref); // by hand: the cache drops with its caller's context
    m_sharedForms.clear();
    for (SettingsCache& c : m_settingsObjects) {
        pdf_drop_obj(ctx, c.ref); // by hand: the cache drops with its caller's context
        c = SettingsCache{};
    }
}

IPdfEngineDocument* MuPageDesigner::GetDocument() const { return &m_doc; }

// The entry for changes to one kind. It raises the serial, which retires the cached settings
// object and shared forms, and sets touched, which stops LoadSettingsOf from overwriting the
// caller's values. Both happen even when the new value equals the old one. An invalid kind gives
// null and changes nothing.
PageDesignSettings* MuPageDesigner::Edit(int kind)
{
    if (!ValidKind(kind))
        return nullptr;
    ++m_serial;
    m_kinds[kind].touched = true;
    return &m_kinds[kind];
}

// Only stores the values; the file is not opened here. CheckSource tells whether it can be used,
// and the password stays in memory because WriteSettings leaves it out.
void MuPageDesigner::SetSource(int kind, int type, const QString& text, const QString& path, const QByteArray& password,
                               int pageIndex)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->sourceType = std::clamp(type, -1, 3);
        s->sourceText = text;
        s->sourcePath = path;
        s->sourcePassword = password;
        s->sourcePage = std::max(0, pageIndex);
    }
}

// Copies the whole record, source password included, and the common record too, so the target's
// date, page number and Bates settings are replaced whichever kind is copied.
void MuPageDesigner::CopyDesignOf(const MuPageDesigner& other, int kind)
{
    if (PageDesignSettings* s = Edit(kind)) {
        *s = other.m_kinds[kind];
        // The copied record brings the other designer's flag with it, which may be false; it is
        // set again so that a later load does not undo the copy.
        s->touched = true;
        m_common = other.m_common;
    }
}

int PDSDK_CopyPageDesign(const IPdfEnginePageDesigner* from, IPdfEnginePageDesigner* to, int kind)
{
    // The casts give null for a null pointer and for a designer of another engine, and both cases
    // end in 0.
    const auto* source = dynamic_cast<const MuPageDesigner*>(from);
    auto* target = dynamic_cast<MuPageDesigner*>(to);
    if (!source || !target || kind < 0 || kind >= kDesignKindCount)
        return 0;
    // Copying a designer onto itself would change nothing but the serial, so it is skipped and
    // still reported as a success.
    if (source != target)
        target->CopyDesignOf(*source, kind);
    return 1;
}

int MuPageDesigner::GetSourceType(int kind) const { return ValidKind(kind) ? m_kinds[kind].sourceType : -1; }
QString MuPageDesigner::GetFileName(int kind) const { return ValidKind(kind) ? m_kinds[kind].sourcePath : QString(); }
int MuPageDesigner::GetPageIndex(int kind) const { return ValidKind(kind) ? m_kinds[kind].sourcePage : 0; }
QByteArray MuPageDesigner::GetSourcePassword(int kind) const
{
    return ValidKind(kind) ? m_kinds[kind].sourcePassword : QByteArray();
}

// A negative colour is stored as -1. Otherwise only the low 24 bits are kept, so 0x1FF0000 becomes
// 0xFF0000.
void MuPageDesigner::SetColor(int kind, int color)
{
    if (PageDesignSettings* s = Edit(kind))
        s->color = color < 0 ? -1 : (color & 0xFFFFFF);
}

int MuPageDesigner::GetColor(int kind) const { return ValidKind(kind) ? m_kinds[kind].color : -1; }

void MuPageDesigner::SetAppearance(int kind, float scale, float rotation, float opacity)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->scale = std::clamp(std::abs(Finite(scale, 1.0f)), 0.001f, 100.0f);
        s->rotation = Finite(rotation, 0.0f);
        s->opacity = std::clamp(Finite(opacity, 1.0f), 0.0f, 1.0f);
    }
}

// The unit decides how the two offsets are read when a watermark is drawn: with unit 1 they are
// fractions of the page's width and height, otherwise they are used as points.
void MuPageDesigner::SetPosition(int kind, int front, int unit, int hAlign, float hValue, int vAlign, float vValue)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->front = front ? 1 : 0;
        s->positionUnit = std::clamp(unit, 0, 5);
        s->hAlign = std::clamp(hAlign, 0, 2);
        s->vAlign = std::clamp(vAlign, 0, 2);
        s->hOffset = std::clamp(Finite(hValue, 0.0f), -kMaxDesignMargin, kMaxDesignMargin);
        s->vOffset = std::clamp(Finite(vValue, 0.0f), -kMaxDesignMargin, kMaxDesignMargin);
    }
}

// Each output pointer may be null. For an invalid kind the outputs keep what the caller put in
// them, so callers should set them first; the other getters with output pointers do the same.
void MuPageDesigner::GetPosition(int kind, int* front, int* unit, int* hAlign, float* hValue, int* vAlign,
                                 float* vValue) const
{
    if (!ValidKind(kind))
        return;
    const PageDesignSettings& s = m_kinds[kind];
    if (front)
        *front = s.front;
    if (unit)
        *unit = s.positionUnit;
    if (hAlign)
        *hAlign = s.hAlign;
    if (hValue)
        *hValue = s.hOffset;
    if (vAlign)
        *vAlign = s.vAlign;
    if (vValue)
        *vValue = s.vOffset;
}

void MuPageDesigner::GetAppearance(int kind, float* scale, float* rotation, float* opacity) const
{
    if (!ValidKind(kind))
        return;
    if (scale)
        *scale = m_kinds[kind].scale;
    if (rotation)
        *rotation = m_kinds[kind].rotation;
    if (opacity)
        *opacity = m_kinds[kind].opacity;
}

void MuPageDesigner::SetVisibility(int kind, int onScreen, int onPrint)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->onScreen = onScreen ? 1 : 0;
        s->onPrint = onPrint ? 1 : 0;
    }
}

void MuPageDesigner::GetVisibility(int kind, int* onScreen, int* onPrint) const
{
    if (!ValidKind(kind))
        return;
    if (onScreen)
        *onScreen = m_kinds[kind].onScreen;
    if (onPrint)
        *onPrint = m_kinds[kind].onPrint;
}

void MuPageDesigner::SetFixedPrint(int kind, int fixed)
{
    if (PageDesignSettings* s = Edit(kind))
        s->fixedPrint = fixed ? 1 : 0;
}

// The range is stored, not enforced: ApplyToPage stamps the page it is given. Its use while
// drawing is to work out a page's place in the Bates count.
void MuPageDesigner::SetPageRange(int kind, int start, int end, int odd, int even)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->rangeStart = std::max(-1, start);
        s->rangeEnd = std::max(-1, end);
        s->odd = odd ? 1 : 0;
        s->even = even ? 1 : 0;
    }
}

void MuPageDesigner::GetPageRange(int kind, int* start, int* end, int* odd, int* even) const
{
    if (!ValidKind(kind))
        return;
    const PageDesignSettings& s = m_kinds[kind];
    if (start)
        *start = s.rangeStart;
    if (end)
        *end = s.rangeEnd;
    if (odd)
        *odd = s.odd;
    if (even)
        *even = s.even;
}

void MuPageDesigner::SetMargins(int kind, float left, float right, float top, float bottom)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->left = ClampMargin(left);
        s->right = ClampMargin(right);
        s->top = ClampMargin(top);
        s->bottom = ClampMargin(bottom);
    }
}

void MuPageDesigner::GetMargins(int kind, float* left, float* right, float* top, float* bottom) const
{
    if (!ValidKind(kind))
        return;
    const PageDesignSettings& s = m_kinds[kind];
    if (left)
        *left = s.left;
    if (right)
        *right = s.right;
    if (top)
        *top = s.top;
    if (bottom)
        *bottom = s.bottom;
}

// Sets hasFont, without which the drawing code ignores the stored face and size and falls back to
// 11 points for header, footer and Bates text and 48 for a watermark.
void MuPageDesigner::SetFont(int kind, const QString& face, float size, int charset, int flags)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->hasFont = true;
        s->face = face;
        s->fontSize = std::clamp(Finite(size, 11.0f), 1.0f, 1000.0f);
        s->charset = charset;
        s->fontFlags = flags;
    }
}

// Returns 0 and writes nothing when no font was chosen, so a caller can tell the built-in default
// from an explicit font.
int MuPageDesigner::GetFont(int kind, float* size, int* charset, int* flags) const
{
    if (!ValidKind(kind) || !m_kinds[kind].hasFont)
        return 0;
    const PageDesignSettings& s = m_kinds[kind];
    if (size)
        *size = s.fontSize;
    if (charset)
        *charset = s.charset;
    if (flags)
        *flags = s.fontFlags;
    return 1;
}

QString MuPageDesigner::GetFontName(int kind) const { return ValidKind(kind) ? m_kinds[kind].face : QString(); }

// Header texts take slots 0 to 2 and footer texts 3 to 5. DrawHeaderFooter derives the place from
// the number: below 3 is the top, and the remainder by 3 picks left, centre or right.
void MuPageDesigner::SetHeaderTexts(int kind, const QString& left, const QString& center, const QString& right)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->texts[0] = left;
        s->texts[1] = center;
        s->texts[2] = right;
    }
}

void MuPageDesigner::SetFooterTexts(int kind, const QString& left, const QString& center, const QString& right)
{
    if (PageDesignSettings* s = Edit(kind)) {
        s->texts[3] = left;
        s->texts[4] = center;
        s->texts[5] = right;
    }
}

// Changes the common record, so the serial is raised by hand, and no kind becomes touched. The
// start is stored unchecked; a negative one makes HasContent report that there is no Bates number
// to draw.
void MuPageDesigner::SetBatesNumber(int digits, qint64 start, const QString& prefix, const QString& suffix)
{
    ++m_serial;
    m_common.batesDigits = std::clamp(digits, 1, 20);
    m_common.batesStart = start;
    m_common.batesPrefix = prefix;
    m_common.batesSuffix = suffix;
}

// The date is not written into marks, so loading a mark's settings never changes it.
void MuPageDesigner::SetDate(int year, int month, int day)
{
    ++m_serial;
    m_common.year = year;
    m_common.month = month;
    m_common.day = day;
}

void MuPageDesigner::SetDateFormat(int format)
{
    ++m_serial;
    m_common.dateFormat = std::clamp(format, 0, 20);
}

void MuPageDesigner::SetPageNumberFormat(int startPage, int format)
{
    ++m_serial;
    m_common.startPage = startPage;
    m_common.pageNumberFormat = std::clamp(format, 0, 5);
}

int MuPageDesigner::CanStamp(int kind) const { return ValidKind(kind) ? 1 : 0; }

// Tells whether stamping would draw something, and ApplyToPage refuses to stamp when it returns 0.
// It looks at the settings only: a path that is set counts even if the file does not open.
int MuPageDesigner::HasContent(int kind) const
{
    if (!ValidKind(kind))
        return 0;
    const PageDesignSettings& s = m_kinds[kind];
    switch (kind) {
    case kDesignBackground:
        return s.color != -1 || !s.sourcePath.isEmpty();
    case kDesignBates:
        if (m_common.batesDigits < 1 || m_common.batesStart < 0)
            return 0;
        // Valid numbers are not enough: a Bates design also needs a text slot that is not empty,
        // because the slots decide where the number goes.
        [[fallthrough]];
    case kDesignHeaderFooter:
        return std::any_of(s.texts.begin(), s.texts.end(), [](const QString& t) { return !t.isEmpty(); });
    default:
        // A watermark text of spaces alone counts as empty, and a picture source counts only
        // together with a path.
        return (s.sourceType == kDesignSourceText && !s.sourceText.trimmed().isEmpty()) ||
               ((s.sourceType == kDesignSourcePdf || s.sourceType == kDesignSourceImage) && !s.sourcePath.isEmpty());
    }
}

// Tries the source by really loading it into a throwaway document, so that the user's document
// gains no objects. Source types other than image and PDF have no file to check and pass. A
// failure to make the scratch document returns 0 without a reason.
int MuPageDesigner::CheckSource(int kind, QString* reason)
{
    if (!ValidKind(kind))
        return 0;
    const PageDesignSettings& s = m_kinds[kind];
    if (s.sourceType != kDesignSourceImage && s.sourceType != kDesignSourcePdf)
        return 1;
    fz_context* ctx = mu::Ctx();
    mu::Owned<pdf_document> scratch(ctx);
    QString why;
    mu::TryCall(ctx, [&] { scratch.reset(pdf_create_document(ctx)); });
    if (!scratch)
        return 0;
    const bool ok = mu::TryCall(ctx, [&] {
        float w, h;
        fz_rect box;
        if (s.sourceType == kDesignSourceImage)
            m_sources.Image(ctx, scratch, s.sourcePath, &w, &h);
        else
            m_sources.PdfPage(ctx, scratch, s.sourcePath, s.sourcePassword, s.sourcePage, &box);
    });
    // Read straight after the failed call, since later library calls may replace the caught
    // message.
    if (!ok)
        why = QString::fromUtf8(fz_caught_message(ctx));
    // The source cache may now hold objects of the scratch document, so they have to go before
    // scratch is dropped at the end of the method.
    m_sources.ForgetDocument(ctx, scratch);
    if (!ok && reason)
        *reason = why;
    return ok ? 1 : 0;
}

// Opens the file afresh on each call. A result of 0 has two readings: with *locked set to 1 the
// password is missing or wrong; with 0 there is no path or the file could not be read.
int MuPageDesigner::GetSourcePageCount(int kind, int* locked)
{
    if (locked)
        *locked = 0;
    if (!ValidKind(kind) || m_kinds[kind].sourcePath.isEmpty())
        return 0;
    const PageDesignSettings& s = m_kinds[kind];
    const QByteArray file = s.sourcePath.toUtf8();
    fz_context* ctx = mu::Ctx();
    mu::Owned<pdf_document> src(ctx);
    int count = 0;
    bool needs = false;
    mu::TryCall(ctx, [&] {
        src.reset(pdf_open_document(ctx, file.constData()));
        if (pdf_needs_password(ctx, src) && !mu::AuthenticatePassword(ctx, src, s.sourcePassword.constData()))
            needs = true;
        else
            count = pdf_count_pages(ctx, src);
    });
    if (locked)
        *locked = needs ? 1 : 0;
    return count;
}

// Tells whether the page carries a mark of the kind. With load set it also takes over the mark's
// settings, unless the kind was already touched; the result is 1 even when no settings could be
// read.
int MuPageDesigner::PageHas(int page, int kind, int load)
{
    if (!ValidKind(kind))
        return 0;
    // Held to the end, because mark is a borrowed pointer into the document and LoadSettingsOf
    // still reads through it.
    DocLock lock(m_doc.Mutex());
    pdf_document* pdf = m_doc.Pdf();
    if (!pdf || page < 0 || page >= m_doc.GetPageCount())
        return 0;
    fz_context* ctx = mu::Ctx();
    pdf_obj* mark = nullptr;
    mu::TryCall(ctx, [&] { mark = mu::design::FindMark(ctx, pdf_lookup_page_obj(ctx, pdf, page), kind); });
    if (mark && load)
        LoadSettingsOf(ctx, mark, kind);
    return mark ? 1 : 0;
}

// Returns the index of the first page that carries the kind, or -1. With load set, that page's
// settings are the ones taken over.
int MuPageDesigner::FindMarkedPage(int kind, int load)
{
    if (!ValidKind(kind))
        return -1;
    DocLock lock(m_doc.Mutex());
    pdf_document* pdf = m_doc.Pdf();
    if (!pdf)
        return -1;
    fz_context* ctx = mu::Ctx();
    // One pass over the pages' dictionaries; only each page's resources are read.
    int found = -1;
    m_doc.VisitPageDicts(0, m_doc.GetPageCount(), [&](int index, pdf_obj* page) {
        pdf_obj* mark = nullptr;
        // A page whose resources cannot be read counts as unmarked, so the search goes on to the
        // next page.
        mu::TryCall(ctx, [&] { mark = mu::design::FindMark(ctx, page, kind); });
        if (!mark)
            return true;
        found = index;
        if (load)
            LoadSettingsOf(ctx, mark, kind);
        return false;
    });
    return found;
}

// Loads at most once per kind: a kind that was edited, copied or loaded before is left alone, so
// looking at another marked page does not discard the user's changes.
void MuPageDesigner::LoadSettingsOf(fz_context* ctx, pdf_obj* mark, int kind)
{
    if (m_kinds[kind].touched)
        return;
    // Reading goes into copies, so an exception halfway leaves the designer as it was.
    PageDesignSettings settings = m_kinds[kind];
    PageDesignCommon common = m_common;
    bool loaded = false;
    mu::TryCall(ctx, [&] {
        pdf_obj* stored = pdf_dict_getp(ctx, mark, "PieceInfo/VorelPDF/Private");
        if (pdf_is_dict(ctx, stored)) {
            ReadSettings(ctx, stored, &settings, &common);
            loaded = true;
        }
    });
    if (!loaded)
        return;
    settings.touched = true;
    settings.sourcePassword.clear();
    m_kinds[kind] = settings;
    // Copied field by field, because the common record also holds the current date, which marks do
    // not store, and the Bates values.
    m_common.dateFormat = common.dateFormat;
    m_common.startPage = common.startPage;
    m_common.pageNumberFormat = common.pageNumberFormat;
    // Every kind of mark stores the Bates values, but only a Bates mark may set them; otherwise
    // loading a watermark would overwrite the numbering.
    if (kind == kDesignBates) {
        m_common.batesDigits = common.batesDigits;
        m_common.batesStart = common.batesStart;
        m_common.batesPrefix = common.batesPrefix;
        m_common.batesSuffix = common.batesSuffix;
    }
    ++m_serial;
}

// Gives the one indirect settings object that pages stamped with unchanged settings share, so
// stamping 500 pages writes the settings once. The returned reference belongs to the cache, and
// callers must not drop it.
pdf_obj* MuPageDesigner::SettingsObject(fz_context* ctx, pdf_document* pdf, int kind)
{
    SettingsCache& cache = m_settingsObjects[kind];
    if (cache.doc == pdf && cache.serial == m_serial && cache.ref) {
        // Matching document and serial do not prove that the object still exists, so its number
        // must lie inside the current object table and must still lead to a dictionary.
        const int num = pdf_to_num(ctx, cache.ref);
        if (num > 0 && num < pdf_xref_len(ctx, pdf) && pdf_is_dict(ctx, cache.ref))
            return cache.ref;
    }
    pdf_drop_obj(ctx, cache.ref); // by hand: the cache drops with its caller's context
    // Emptied before the new object is made: if that throws, the slot holds null and not a
    // reference that was already dropped.
    cache = SettingsCache{};
    pdf_obj* dict = WriteSettings(ctx, pdf, kind, m_kinds[kind], m_common);
    pdf_obj* ref = nullptr;
    fz_try(ctx) ref = pdf_add_object(ctx, pdf, dict);
    fz_always(ctx) pdf_drop_obj(ctx, dict); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    cache = SettingsCache{pdf, m_serial, ref};
    return ref;
}

// The visible page as the designs see it: origin bottom left, y up, in points.
struct DesignSpace {
    // Measured after the page's own rotation: a 612 x 792 page with /Rotate 90 has W 792 and H
    // 612.
    float W = 0, H = 0;
    fz_matrix toUser = fz_identity; // design space -> the page's user space
};

namespace {

// Lets the Draw methods ignore crop box and rotation. The library's transform leads from user
// space to a shown page with y down; flipping that and undoing the transform gives the way back.
// For an unrotated page with crop box 100 100 400 500, W is 300, H is 400, and the design point
// (0, 0) lands on (100, 100).
DesignSpace SpaceOf(fz_context* ctx, pdf_obj* pageObj)
{
    fz_rect box;
    fz_matrix ctm;
    pdf_page_obj_transform(ctx, pageObj, &box, &ctm);
    const fz_rect shown = fz_transform_rect(box, ctm);
    DesignSpace d;
    d.W = shown.x1 - shown.x0;
    d.H = shown.y1 - shown.y0;
    d.toUser = fz_concat(fz_make_matrix(1, 0, 0, -1, shown.x0, shown.y1), fz_invert_matrix(ctm));
    return d;
}

void AppendMatrix(fz_context* ctx, fz_buffer* buf, const fz_matrix& m)
{
    // The number texts live in temporaries that last until the end of this statement, so the
    // pointers must be used inside this one call and not stored.
    fz_append_printf(ctx, buf, "%s %s %s %s %s %s cm\n", PdfNumberChars(m.a).text, PdfNumberChars(m.b).text,
                     PdfNumberChars(m.c).text, PdfNumberChars(m.d).text, PdfNumberChars(m.e).text,
                     PdfNumberChars(m.f).text);
}

void AppendColor(fz_context* ctx, fz_buffer* buf, int color)
{
    // -1, no colour, is drawn as black here. Each channel is scaled to the range 0 to 1, so
    // 0x808080 gives about 0.502 three times.
    color = color < 0 ? 0 : color;
    fz_append_printf(ctx, buf, "%s %s %s rg\n", PdfNumberChars(((color >> 16) & 255) / 255.0f).text,
                     PdfNumberChars(((color >> 8) & 255) / 255.0f).text, PdfNumberChars((color & 255) / 255.0f).text);
}

} // namespace

// Appends the text of up to six slots, in design space, to the content Stamp has begun. The result
// can depend on the page number, so Stamp does not share these forms between pages.
void MuPageDesigner::DrawHeaderFooter(fz_context* ctx, pdf_document* pdf, pdf_obj* res, fz_buffer* buf,
                                      const DesignSpace& d, int kind, int pageIndex, int pageCount)
{
    const PageDesignSettings& s = m_kinds[kind];
    // A Bates number counts the stamped pages: its value is start + this page's place among them.
    QString bates;
    if (kind == kDesignBates) {
        // The binary search needs the pages in ascending order. With pages 0, 2 and 4 in the
        // range, page 4 has place 2, and a start of 100 gives the number 102.
        const std::vector<int> pages = pagedesign::PagesOfRange(pageCount, s.rangeStart, s.rangeEnd, s.odd, s.even);
        const qint64 place = std::lower_bound(pages.begin(), pages.end(), pageIndex) - pages.begin();
        bates = pagedesign::BatesNumberText(m_common.batesDigits, m_common.batesStart, place, m_common.batesPrefix,
                                            m_common.batesSuffix);
        // Thrown as a library error so that Stamp's cleanup runs and ApplyToPage returns 0; this
        // happens before AddMark, so the page is not changed.
        if (bates.isEmpty())
            fz_throw(ctx, FZ_ERROR_GENERIC, "the Bates number leaves the range of numbers");
    }
    // Full opacity needs no graphics state, so the form then carries none.
    if (s.opacity < 1.0f) {
        pdf_obj* gs = pdf_dict_puts_dict(ctx, pdf_dict_put_dict(ctx, res, PDF_NAME(ExtGState), 1), "G", 2);
        pdf_dict_put_real(ctx, gs, PDF_NAME(ca), s.opacity);
        pdf_dict_put_real(ctx, gs, PDF_NAME(CA), s.opacity);
        fz_append_string(ctx, buf, "/G gs\n");
    }
    pagedesign::TokenContext tokens;
    tokens.pageIndex = pageIndex;
    tokens.pageCount = pageCount;
    tokens.startPage = m_common.startPage;
    tokens.year = m_common.year;
    tokens.month = m_common.month;
    tokens.day = m_common.day;

    const float size = s.hasFont ? s.fontSize : 11.0f;
    m_fonts.SetFace(ctx, s.hasFont ? s.face : QString());
    // Guards against fonts with odd metrics: the ascender is at least 0.5, the descender is not
    // above 0 and a line is at least as high as the font size. An ascender of 0.2 with a descender
    // of 0.1 gives a line height of exactly the size.
    const float asc = std::max(0.5f, m_fonts.Ascender(ctx));
    const float desc = std::min(0.0f, m_fonts.Descender(ctx));
    const float lineHeight = std::max(1.0f, asc - desc) * size;
    pdf_obj* fonts = pdf_dict_put_dict(ctx, res, PDF_NAME(Font), 2);
    AppendColor(ctx, buf, s.color);
    for (int slot = 0; slot < 6; ++slot) {
        if (s.texts[slot].isEmpty())
            continue;
        // For Bates marks the slot's own text is not drawn; a slot that is not empty only says
        // that the number belongs there.
        const QStringList lines =
            SplitLines(kind == kDesignBates ? bates : pagedesign::ExpandTokens(s.texts[slot], tokens));
        const int n = int(lines.size());
        for (int i = 0; i < n; ++i) {
            const mu::design::EncodedLine line = m_fonts.Encode(ctx, pdf, fonts, lines[i], size);
            // An empty line draws nothing but still keeps its place, because the height below is
            // worked out from i.
            if (line.runs.empty())
                continue;
            const float y = slot < 3 ? d.H - s.top - asc * size - i * lineHeight
                                     : s.bottom - desc * size + (n - 1 - i) * lineHeight;
            float x = s.left;
            if (slot % 3 == 1)
                x = s.left + (d.W - s.left - s.right - line.width) / 2;
            else if (slot % 3 == 2)
                x = d.W - s.right - line.width;
            fz_append_string(ctx, buf, "BT\n");
            // One line may need several font resources. Each run sets an absolute text matrix, so
            // x has to be advanced by the run's width.
            for (const mu::design::TextRun& run : line.runs) {
                fz_append_printf(ctx, buf, "/%s %s Tf 1 0 0 1 %s %s Tm <%s> Tj\n", run.resource.c_str(),
                                 PdfNumberChars(size).text, PdfNumberChars(x).text, PdfNumberChars(y).text,
                                 run.codes.c_str());
                x += run.width;
            }
            fz_append_string(ctx, buf, "ET\n");
        }
    }
}

// Measures the source in its own space, then scales, turns and places it. Throws when a picture
// source cannot be loaded.
void MuPageDesigner::DrawWatermark(fz_context* ctx, pdf_document* pdf, pdf_obj* res, fz_buffer* buf,
                                   const DesignSpace& d)
{
    const PageDesignSettings& s = m_kinds[kDesignWatermark];
    // The source in its own space, and how to draw it there.
    fz_rect b = fz_empty_rect;
    // The source is drawn into a buffer of its own, because the matrix that must come before it
    // depends on its box, which is known only afterwards.
    fz_buffer* draw = fz_new_buffer(ctx, 128);
    fz_try(ctx)
    {
        if (s.sourceType == kDesignSourceText) {
            const float size = s.hasFont ? s.fontSize : 48.0f;
            m_fonts.SetFace(ctx, s.hasFont ? s.face : QString());
            const float asc = std::max(0.5f, m_fonts.Ascender(ctx));
            const float desc = std::min(0.0f, m_fonts.Descender(ctx));
            const float lineHeight = std::max(1.0f, asc - desc) * size;
            pdf_obj* fonts = pdf_dict_put_dict(ctx, res, PDF_NAME(Font), 2);
            const QStringList lines = SplitLines(s.sourceText);
            const int n = int(lines.size());
            // All lines are encoded before any is placed, since centring needs the width of the
            // widest one.
            std::vector<mu::design::EncodedLine> encoded;
            float width = 0;
            for (const QString& l : lines) {
                encoded.push_back(m_fonts.Encode(ctx, pdf, fonts, l, size));
                width = std::max(width, encoded.back().width);
            }
            // The last baseline lies at y 0. With size 48, ascender 0.8, descender -0.2 and two
            // lines, the box runs from -9.6 to 86.4 and the baselines are 48 and 0.
            b = fz_make_rect(0, desc * size, width, desc * size + n * lineHeight);
            AppendColor(ctx, draw, s.color);
            fz_append_string(ctx, draw, "BT\n");
            for (int i = 0; i < n; ++i) {
                float x = (width - encoded[size_t(i)].width) / 2;
                const float y = (n - 1 - i) * lineHeight;
                for (const mu::design::TextRun& run : encoded[size_t(i)].runs) {
                    fz_append_printf(ctx, draw, "/%s %s Tf 1 0 0 1 %s %s Tm <%s> Tj\n", run.resource.c_str(),
                                     PdfNumberChars(size).text, PdfNumberChars(x).text, PdfNumberChars(y).text,
                                     run.codes.c_str());
                    x += run.width;
                }
            }
            fz_append_string(ctx, draw, "ET\n");
        } else {
            float w = 0, h = 0;
            // The two sources report their size differently: an image through w and h, a PDF page
            // through the box b, which may not start at 0.
            pdf_obj* source = s.sourceType == kDesignSourceImage
                                  ? m_sources.Image(ctx, pdf, s.sourcePath, &w, &h)
                                  : m_sources.PdfPage(ctx, pdf, s.sourcePath, s.sourcePassword, s.sourcePage, &b);
            pdf_dict_put_dict(ctx, res, PDF_NAME(XObject), 1);
            pdf_dict_puts(ctx, pdf_dict_get(ctx, res, PDF_NAME(XObject)), "S", source);
            if (s.sourceType == kDesignSourceImage) {
                b = fz_make_rect(0, 0, w, h);
                // An image is drawn into a unit square and needs scaling to its size in points; a
                // form already draws at the size of its own box.
                fz_append_printf(ctx, draw, "q %s 0 0 %s 0 0 cm /S Do Q\n", PdfNumberChars(w).text,
                                 PdfNumberChars(h).text);
            } else {
                fz_append_string(ctx, draw, "/S Do\n");
            }
        }
        // Opacity through a graphics state; the whole mark fades as one picture.
        pdf_obj* gs = pdf_dict_puts_dict(ctx, pdf_dict_put_dict(ctx, res, PDF_NAME(ExtGState), 1), "G", 2);
        pdf_dict_put_real(ctx, gs, PDF_NAME(ca), s.opacity);
        pdf_dict_put_real(ctx, gs, PDF_NAME(CA), s.opacity);

        // Centre the source, scale, turn about its centre, then place it on the page.
        fz_matrix m = fz_translate(-(b.x0 + b.x1) / 2, -(b.y0 + b.y1) / 2);
        m = fz_concat(m, fz_scale(s.scale, s.scale));
        // Positive angles turn counterclockwise as the reader sees the page, since design space is
        // upright with y up.
        m = fz_concat(m, fz_rotate(s.rotation));
        // Placement uses the box around the turned source, so its corners keep the distance to the
        // edge. A 200 x 50 source at scale 2 turned by 90 degrees is 100 wide and 400 high.
        const fz_rect extent = fz_transform_rect(b, m);
        const float ew = extent.x1 - extent.x0, eh = extent.y1 - extent.y0;
        const bool percent = s.positionUnit == 1;
        // The offset is a fraction here, not a number out of 100: 0.1 on a page 612 wide is 61.2
        // points.
        const float h = percent ? s.hOffset * d.W : s.hOffset;
        const float v = percent ? s.vOffset * d.H : s.vOffset;
        // Offsets count inward from the chosen edge. A source 100 wide, aligned left with offset
        // 10, has its centre at x 60. When centred, a positive offset moves it to the right and,
        // in the next line, down.
        const float cx = s.hAlign == 0 ? h + ew / 2 : s.hAlign == 2 ? d.W - h - ew / 2 : d.W / 2 + h;
        const float cy = s.vAlign == 0 ? d.H - v - eh / 2 : s.vAlign == 2 ? v + eh / 2 : d.H / 2 - v;
        m = fz_concat(m, fz_translate(cx, cy));
        fz_append_string(ctx, buf, "/G gs\n");
        AppendMatrix(ctx, buf, m);
        fz_append_buffer(ctx, buf, draw);
    }
    fz_always(ctx) fz_drop_buffer(ctx, draw); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
}

// When this is false, DrawBackground paints the plain colour. A path alone is not enough; the
// source type must be image or PDF as well.
bool MuPageDesigner::BackgroundUsesSource() const
{
    const PageDesignSettings& s = m_kinds[kDesignBackground];
    return (s.sourceType == kDesignSourceImage || s.sourceType == kDesignSourcePdf) && !s.sourcePath.isEmpty();
}

// Unlike a watermark, the background is centred on the page, and the alignment and offset settings
// play no part.
void MuPageDesigner::DrawBackground(fz_context* ctx, pdf_document* pdf, pdf_obj* res, fz_buffer* buf,
                                    const DesignSpace& d)
{
    const PageDesignSettings& s = m_kinds[kDesignBackground];
    pdf_obj* gs = pdf_dict_puts_dict(ctx, pdf_dict_put_dict(ctx, res, PDF_NAME(ExtGState), 1), "G", 2);
    pdf_dict_put_real(ctx, gs, PDF_NAME(ca), s.opacity);
    pdf_dict_put_real(ctx, gs, PDF_NAME(CA), s.opacity);
    fz_append_string(ctx, buf, "/G gs\n");
    if (!BackgroundUsesSource()) {
        // A plain colour covers the whole visible page.
        AppendColor(ctx, buf, std::max(0, s.color));
        fz_append_printf(ctx, buf, "0 0 %s %s re f\n", PdfNumberChars(d.W).text, PdfNumberChars(d.H).text);
        return;
    }
    float w = 0, h = 0;
    fz_rect b = fz_empty_rect;
    pdf_obj* source = s.sourceType == kDesignSourceImage
                          ? m_sources.Image(ctx, pdf, s.sourcePath, &w, &h)
                          : m_sources.PdfPage(ctx, pdf, s.sourcePath, s.sourcePassword, s.sourcePage, &b);
    if (s.sourceType == kDesignSourceImage)
        b = fz_make_rect(0, 0, w, h);
    pdf_dict_put_dict(ctx, res, PDF_NAME(XObject), 1);
    pdf_dict_puts(ctx, pdf_dict_get(ctx, res, PDF_NAME(XObject)), "S", source);

    // Turn about the centre first; the scale is a fraction of the size at which the turned
    // source just fits the visible page.
    fz_matrix m = fz_translate(-(b.x0 + b.x1) / 2, -(b.y0 + b.y1) / 2);
    m = fz_concat(m, fz_rotate(s.rotation));
    const fz_rect turned = fz_transform_rect(b, m);
    const float tw = turned.x1 - turned.x0, th = turned.y1 - turned.y0;
    // A 200 x 100 image turned by 90 degrees is 100 x 200; on a 612 x 792 page the fit is the
    // smaller of 6.12 and 3.96, so a scale setting of 0.5 draws it at 1.98. An empty box takes 1
    // instead of dividing by zero.
    const float fit = tw > 0 && th > 0 ? std::min(d.W / tw, d.H / th) : 1.0f;
    const float scale = fit * std::fabs(s.scale);
    m = fz_concat(m, fz_scale(scale, scale));
    m = fz_concat(m, fz_translate(d.W / 2, d.H / 2));
    AppendMatrix(ctx, buf, m);
    if (s.sourceType == kDesignSourceImage)
        fz_append_printf(ctx, buf, "%s 0 0 %s 0 0 cm /S Do\n", PdfNumberChars(w).text, PdfNumberChars(h).text);
    else
        fz_append_string(ctx, buf, "/S Do\n");
}

// Makes the form for one page, or reuses one, and registers it with AddMark. It does not look for
// an earlier mark of the kind: a second call adds another one under the next free number.
void MuPageDesigner::Stamp(fz_context* ctx, pdf_document* pdf, pdf_obj* pageObj, int pageIndex, int pageCount, int kind)
{
    const PageDesignSettings& s = m_kinds[kind];
    const DesignSpace d = SpaceOf(ctx, pageObj);
    const bool behind = kind == kDesignBackground || (kind == kDesignWatermark && !s.front);
    // A watermark looks the same on every page of one size and turn: those pages share one form.
    char key[512] = "";
    if (kind == kDesignWatermark || kind == kDesignBackground) {
        const fz_matrix& m = d.toUser;
        // Holds what the look depends on: document, settings serial, kind, page transform and
        // size. An edit raises the serial and so leads to new forms, while pages already stamped
        // keep theirs.
        std::snprintf(key, sizeof key, "%p:%u:%d:%s %s %s %s %s %s %s %s", static_cast<void*>(pdf), m_serial, kind,
                      PdfNumberChars(m.a).text, PdfNumberChars(m.b).text, PdfNumberChars(m.c).text,
                      PdfNumberChars(m.d).text, PdfNumberChars(m.e).text, PdfNumberChars(m.f).text,
                      PdfNumberChars(d.W).text, PdfNumberChars(d.H).text);
        auto it = m_sharedForms.find(key);
        // The document may have changed since the form was cached, so the entry counts only while
        // its object is still alive there.
        if (it != m_sharedForms.end() && it->second.doc == pdf && mu::design::IsLiveObject(ctx, pdf, it->second.ref)) {
            mu::design::AddMark(ctx, pdf, pageObj, kind, it->second.ref, m_streams, behind);
            return;
        }
    }
    pdf_obj* res = pdf_new_dict(ctx, pdf, 2);
    pdf_obj* form = nullptr;
    fz_buffer* buf = nullptr;
    fz_var(form);
    fz_var(buf);
    fz_try(ctx)
    {
        buf = fz_new_buffer(ctx, 256);
        fz_append_string(ctx, buf, "q ");
        // From here on the content is in design space, which is why the Draw methods work from (0,
        // 0) to (W, H) whatever the page's rotation.
        AppendMatrix(ctx, buf, d.toUser);
        if (kind == kDesignHeaderFooter || kind == kDesignBates)
            DrawHeaderFooter(ctx, pdf, res, buf, d, kind, pageIndex, pageCount);
        else if (kind == kDesignBackground)
            DrawBackground(ctx, pdf, res, buf, d);
        else
            DrawWatermark(ctx, pdf, res, buf, d);
        fz_append_string(ctx, buf, "Q\n");
        // The form's box is the visible page turned back into user space. Anything a design draws
        // beyond the page's edges is clipped.
        form =
            pdf_new_xobject(ctx, pdf, fz_transform_rect(fz_make_rect(0, 0, d.W, d.H), d.toUser), fz_identity, res, buf);
        // A mark that shows both on screen and in print needs no optional-content group, so the
        // catalog is left alone in that case.
        if (!s.onScreen || !s.onPrint)
            pdf_dict_put(ctx, form, PDF_NAME(OC), mu::design::VisibilityGroup(ctx, pdf, s.onScreen, s.onPrint));
        pdf_obj* piece = pdf_dict_puts_dict(ctx, form, "PieceInfo", 1);
        pdf_obj* data = pdf_dict_puts_dict(ctx, piece, kPieceKey, 2);
        pdf_dict_puts_drop(ctx, data, "LastModified", pdf_new_date(ctx, pdf, int64_t(std::time(nullptr))));
        // The settings cache has one slot per kind. A preview's scratch document gets its own
        // direct copy, so it does not push the real document's object out of that slot.
        if (pdf == m_doc.Pdf())
            pdf_dict_puts(ctx, data, "Private", SettingsObject(ctx, pdf, kind));
        else
            pdf_dict_puts_drop(ctx, data, "Private", WriteSettings(ctx, pdf, kind, s, m_common));
        mu::design::AddMark(ctx, pdf, pageObj, kind, form, m_streams, behind);
        // Remembered only after AddMark succeeded. An outdated form under the same key is dropped
        // first, and the cache keeps a reference of its own because the cleanup below drops this
        // method's.
        if (key[0]) {
            auto& slot = m_sharedForms[key];
            pdf_drop_obj(ctx, slot.ref); // by hand: the cache drops with its caller's context
            slot = mu::design::MadeObject{pdf, pdf_keep_obj(ctx, form)};
        }
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buf); // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, form);  // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, res);   // by hand: a longjmp skips holders
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

// Finds the page through this document's handles and does not trust the caller's pointer. For a
// null or unknown page, or without an open PDF, it returns null and sets *pageObj to null.
MuPage* MuPageDesigner::OwnPage(IPdfEnginePage* page, pdf_obj** pageObj) const
{
    auto* muPage = page ? static_cast<MuPage*>(m_doc.FindPageByHandle(page->GetHandle())) : nullptr;
    *pageObj = muPage && m_doc.Pdf() ? muPage->PageObject() : nullptr;
    return *pageObj ? muPage : nullptr;
}

// Stamps without removing an earlier mark, so a caller that wants to replace one calls
// RemoveFromPage first. Returns 0 when there is nothing to draw, the page is not found or drawing
// fails.
int MuPageDesigner::ApplyToPage(IPdfEnginePage* page, int pageIndex, int kind)
{
    if (!CanStamp(kind) || !HasContent(kind))
        return 0;
    DocChange change(m_doc.Mutex());
    pdf_obj* pageObj = nullptr;
    MuPage* muPage = OwnPage(page, &pageObj);
    if (!muPage)
        return 0;
    pdf_document* pdf = m_doc.Pdf();
    fz_context* ctx = mu::Ctx();
    const int count = m_doc.GetPageCount();
    // The index feeds the page number tokens and the Bates count, so a caller may number a page
    // differently from its present place; a negative value means the page's own index.
    const int index = pageIndex >= 0 ? pageIndex : muPage->GetIndex();
    return mu::TryCall(ctx, [&] { Stamp(ctx, pdf, pageObj, index, count, kind); }) ? 1 : 0;
}

// Returns 1 only when something was really removed. When the last of our marks goes, RemoveMarks
// also puts the page's original content and resources back.
int MuPageDesigner::RemoveFromPage(IPdfEnginePage* page, int kind)
{
    if (!ValidKind(kind))
        return 0;
    DocChange change(m_doc.Mutex());
    pdf_obj* pageObj = nullptr;
    if (!OwnPage(page, &pageObj))
        return 0;
    pdf_document* pdf = m_doc.Pdf();
    fz_context* ctx = mu::Ctx();
    bool removed = false;
    mu::TryCall(ctx, [&] { removed = mu::design::RemoveMarks(ctx, pdf, pageObj, kind); });
    return removed ? 1 : 0;
}

namespace {

// The copy keeps its own store: it numbers its objects (and a PDF source's) afresh, so in the
// document's store a font or picture of the copy would be found under the number the document
// gives another one, and the document would find the copy's.
class MuPreviewCopy final : public IPdfPreviewCopy {
public:
    // Takes over the scratch document, which the destructor drops, so the caller must give up its
    // own reference.
    MuPreviewCopy(std::shared_ptr<mu::Store> store, pdf_document* scratch)
        : m_store(std::move(store)), m_scratch(scratch)
    {
    }
    ~MuPreviewCopy() override
    {
        const mu::StoreScope scope(m_store);
        mu::DropPdfDocument(mu::Ctx(), m_scratch); // by hand: dropped in its own store
    }
    MuPreviewCopy(const MuPreviewCopy&) = delete;
    MuPreviewCopy& operator=(const MuPreviewCopy&) = delete;

    // Renders the copied page to fit within width x height, keeping its proportions. Gives a null
    // image on bad sizes, on errors, or when *stop becomes nonzero before or during drawing.
    QImage Draw(int width, int height, const std::atomic<int>* stop) override
    {
        if (width <= 0 || height <= 0 || (stop && stop->load()))
            return QImage();
        // Declared before the page, pixmap and device: locals are destroyed in reverse order, so
        // those are dropped while the copy's store is still the active one.
        const mu::StoreScope scope(m_store);
        fz_context* ctx = mu::Ctx();
        mu::Owned<fz_page> page(ctx);
        mu::Owned<fz_pixmap> pix(ctx);
        mu::Owned<fz_device> dev(ctx);
        fz_cookie cookie = {};
        // Turns a nonzero *stop into an abort through the cookie while the page runs. It is
        // declared after the cookie it points to, so it is destroyed first.
        std::optional<mu::CookieWatch> watch;
        if (stop)
            watch.emplace([stop] { return stop->load() != 0; }, &cookie);
        const bool drawn = mu::TryCall(ctx, [&] {
            page.reset(fz_load_page(ctx, &m_scratch->super, 0));
            const fz_rect bounds = fz_bound_page(ctx, page);
            const float bw = std::max(1.0f, bounds.x1 - bounds.x0), bh = std::max(1.0f, bounds.y1 - bounds.y0);
            // The smaller ratio wins: a 612 x 792 page asked for at 300 x 300 gets a zoom of about
            // 0.379 and comes out as 232 x 300, so the image may be smaller than requested.
            const float zoom = std::min(width / bw, height / bh);
            const fz_matrix ctm = fz_scale(zoom, zoom);
            pix.reset(fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), fz_round_rect(fz_transform_rect(bounds, ctm)),
                                              nullptr, 0));
            // The pixmap has no alpha channel, so it needs a white ground to stand for the paper.
            fz_clear_pixmap_with_value(ctx, pix, 255);
            dev.reset(fz_new_draw_device(ctx, ctm, pix));
            // The zoom is already in the device's matrix, so the page itself runs with the
            // identity; passing it twice would scale twice.
            fz_run_page(ctx, page, dev, fz_identity, &cookie);
            fz_close_device(ctx, dev);
        });
        // Ends the watch before the cookie is read.
        watch.reset();
        // An aborted run leaves a half-drawn page, which is discarded and not returned.
        if (!drawn || cookie.abort || (stop && stop->load()))
            return QImage();
        QImage image(pix->w, pix->h, QImage::Format_RGB888);
        // Copied row by row because the strides differ: QImage pads rows to 4 bytes, so 233 pixels
        // take 699 bytes in the source row and 700 in the image.
        for (int y = 0; y < pix->h; ++y)
            std::copy_n(pix->samples + size_t(y) * pix->stride, size_t(pix->w) * 3, image.scanLine(y));
        return image;
    }

private:
    std::shared_ptr<mu::Store> m_store;
    pdf_document* m_scratch;
};

} // namespace

// The document's lock is held only while the copy is made; the drawing works on the copy alone.
QImage MuPageDesigner::RenderPreview(int pageIndex, int kind, int stamp, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const std::unique_ptr<IPdfPreviewCopy> copy = CopyForPreview(pageIndex, kind, stamp);
    return copy ? copy->Draw(width, height, nullptr) : QImage();
}

// Copies one page into a scratch document and stamps it there. A stamp of 0 gives the plain page,
// 2 first removes the copy's marks of the kind, and another nonzero value draws on top of them.
// Returns null when the page does not exist or a step fails.
std::unique_ptr<IPdfPreviewCopy> MuPageDesigner::CopyForPreview(int pageIndex, int kind, int stamp)
{
    DocLock lock(m_doc.Mutex());
    pdf_document* pdf = m_doc.Pdf();
    if (!pdf || pageIndex < 0 || pageIndex >= m_doc.GetPageCount())
        return nullptr;
    fz_context* ctx = mu::Ctx();
    // Taken from the real document, so page count tokens show its total and not the single page of
    // the copy.
    const int count = m_doc.GetPageCount();
    const bool wantStamp = stamp && ValidKind(kind) && CanStamp(kind) && HasContent(kind);
    auto store = std::make_shared<mu::Store>();
    // Active before the scratch document exists, so that everything cached for the copy lands in
    // the store it will later be drawn with.
    const mu::StoreScope ownStore(store);
    mu::Owned<pdf_document> scratch(ctx);
    bool copied = true;
    try {
        mu::Call(ctx, [&] { scratch.reset(pdf_create_document(ctx)); });
        mu::GraftPages(ctx, scratch, 0, pdf, {pageIndex}, {m_doc.PageObjectNumber(pageIndex)});
        mu::Call(ctx, [&] {
            if (wantStamp) {
                pdf_obj* copy = pdf_lookup_page_obj(ctx, scratch, 0);
                if (stamp == 2)
                    mu::design::RemoveMarks(ctx, scratch, copy, kind);
                Stamp(ctx, scratch, copy, pageIndex, count, kind);
            }
        });
    } catch (const mu::Error&) {
        // Only noted here, not returned, because the caches must be cleared of the scratch
        // document after a failure too.
        copied = false;
    }
    // The stamp's shared fonts, streams and sources of the copy are forgotten here: the copy keeps
    // what its page uses, and the designer must not hand them to its document's pages.
    if (scratch) {
        m_fonts.ForgetDocument(ctx, scratch);
        m_streams.ForgetDocument(ctx, scratch);
        m_sources.ForgetDocument(ctx, scratch);
        mu::design::ForgetDocumentEntries(ctx, m_sharedForms, scratch);
    }
    if (!copied)
        return nullptr;
    return std::make_unique<MuPreviewCopy>(std::move(store), scratch.release());
}

// Gives the size in right and top, measured after crop box and rotation just as the designs see
// it. A bad index or an error leaves the rectangle at its defaults.
PdfRectF MuPageDesigner::GetVisiblePageSize(int pageIndex) const
{
    PdfRectF r;
    DocLock lock(m_doc.Mutex());
    pdf_document* pdf = m_doc.Pdf();
    if (!pdf || pageIndex < 0 || pageIndex >= m_doc.GetPageCount())
        return r;
    fz_context* ctx = mu::Ctx();
    mu::TryCall(ctx, [&] {
        fz_rect box;
        fz_matrix ctm;
        pdf_page_obj_transform(ctx, pdf_lookup_page_obj(ctx, pdf, pageIndex), &box, &ctm);
        const fz_rect shown = fz_transform_rect(box, ctm);
        r.right = shown.x1 - shown.x0;
        r.top = shown.y1 - shown.y0;
    });
    return r;
}
