// Annotation properties: identity, pop-up link, flags, names, dates, texts, colours, opacity and
// border, and rebuilding the appearance.

#include "engine/mupdf/annot/MuAnnot.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/annot/MuAnnotList.h"
#include "engine/mupdf/annot/MuAnnotScope.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"
#include "platform/Rounding.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kNoteIcons[] = {"Comment", "Key",     "Note",        "Help",        "NewParagraph", "Paragraph",
                                  "Insert",  "Check",   "Circle",      "Cross",       "CrossHairs",   "RightArrow",
                                  "Star",    "UpArrow", "UpLeftArrow", "RightPointer"};

bool IsNoteIcon(const QString& name)
{
    for (const char* icon : kNoteIcons) {
        if (name == QLatin1String(icon))
            return true;
    }
    return false;
}

std::uint32_t ColorRef(float r, float g, float b)
{
    auto c = [](float v) { return std::uint32_t(RoundToInt(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return c(r) | (c(g) << 8) | (c(b) << 16);
}

// Reads a colour array (gray, RGB or CMYK); false for none.
bool ReadColor(fz_context* ctx, pdf_obj* array, std::uint32_t* out)
{
    const int n = pdf_array_len(ctx, array);
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; i < n && i < 4; ++i)
        v[i] = pdf_array_get_real(ctx, array, i);
    if (n == 1)
        *out = ColorRef(v[0], v[0], v[0]);
    else if (n == 3)
        *out = ColorRef(v[0], v[1], v[2]);
    else if (n == 4)
        *out = ColorRef((1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3]));
    else
        return false;
    return true;
}

void PutColor(fz_context* ctx, pdf_document* doc, pdf_obj* dict, pdf_obj* key, std::uint32_t colorref)
{
    pdf_obj* array = pdf_new_array(ctx, doc, 3);
    pdf_dict_put_drop(ctx, dict, key, array);
    pdf_array_push_real(ctx, array, (colorref & 0xFF) / 255.0);
    pdf_array_push_real(ctx, array, ((colorref >> 8) & 0xFF) / 255.0);
    pdf_array_push_real(ctx, array, ((colorref >> 16) & 0xFF) / 255.0);
}
} // namespace

MuAnnot::MuAnnot(MuAnnotList* list, fz_context* ctx, pdf_obj* obj)
    : m_list(list), m_obj(pdf_keep_obj(ctx, obj)), m_id(pdf_to_num(ctx, obj)), m_code(kPdfAnnotNone)
{
    int code = kPdfAnnotNone;
    if (mu::TryCall(ctx, [&] { code = MuAnnotCodeOf(ctx, m_obj); }))
        m_code = code;
}

MuAnnot::~MuAnnot()
{
    // The list may be released on any thread: drop the reference through that thread's own
    // context, never the base one another thread may be using. An indirect reference frees
    // without touching its document.
    if (!mu::BaseContext())
        return;
    try {
        pdf_drop_obj(mu::Ctx(), m_obj); // by hand: dropped by whichever thread ends it
    } catch (...) {
        // No context for this thread (out of memory): the reference is left, not used unsafely.
    }
}

pdf_annot* MuAnnot::Live(fz_context* ctx) const
{
    pdf_page* page = m_list ? m_list->Page().Pdf() : nullptr;
    if (!page || !MuAnnotIsTracked(m_code))
        return nullptr;
    for (pdf_annot* a = pdf_first_annot(ctx, page); a; a = pdf_next_annot(ctx, a)) {
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == m_id)
            return a;
    }
    for (pdf_annot* a = pdf_first_widget(ctx, page); a; a = pdf_next_widget(ctx, a)) {
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, a)) == m_id)
            return a;
    }
    return nullptr;
}

int MuAnnot::GetSubtype() const
{
    if (m_code != kPdfAnnotLine)
        return 0;
    int arrow = 0;
    Read([&](fz_context* ctx, pdf_document*) {
        pdf_obj* le = pdf_dict_get(ctx, m_obj, PDF_NAME(LE));
        for (int i = 0; i < pdf_array_len(ctx, le); ++i) {
            const char* n = pdf_to_name(ctx, pdf_array_get(ctx, le, i));
            if (std::strstr(n, "Arrow"))
                arrow = 1;
        }
    });
    return arrow;
}

namespace {

// The annotation of `list` that the entry `key` of `obj` refers to, or null.
IPdfEngineAnnot* LinkedAnnot(MuAnnotList* list, pdf_obj* obj, pdf_obj* key)
{
    MuAnnotScope s(list);
    if (!s.ok)
        return nullptr;
    pdf_obj* linked = nullptr;
    if (!mu::TryCall(s.ctx,
                     [&] {
                         pdf_obj* p = pdf_dict_get(s.ctx, obj, key);
                         if (pdf_is_indirect(s.ctx, p) && pdf_is_dict(s.ctx, p))
                             linked = p;
                     }) ||
        !linked)
        return nullptr;
    return list->Wrap(s.ctx, linked);
}

} // namespace

IPdfEngineAnnot* MuAnnot::GetPopup() const { return LinkedAnnot(m_list, m_obj, PDF_NAME(Popup)); }

IPdfEngineAnnot* MuAnnot::GetReplyTarget() const { return LinkedAnnot(m_list, m_obj, PDF_NAME(IRT)); }

int MuAnnot::SetPopup(IPdfEngineAnnot* popup)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    auto* other = dynamic_cast<MuAnnot*>(popup);
    if (popup && (!other || other->m_list != m_list || other == this))
        return 0;
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   if (!other) {
                       pdf_dict_del(ctx, m_obj, PDF_NAME(Popup));
                       return;
                   }
                   pdf_dict_put(ctx, m_obj, PDF_NAME(Popup), other->m_obj);
                   pdf_dict_put(ctx, other->m_obj, PDF_NAME(Parent), m_obj);
               },
               false)
               ? 1
               : 0;
}

int MuAnnot::GetFlags() const
{
    int flags = 0;
    Read([&](fz_context* ctx, pdf_document*) { flags = pdf_dict_get_int(ctx, m_obj, PDF_NAME(F)); });
    return flags;
}

int MuAnnot::SetFlags(int flags)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    return Edit([&](fz_context* ctx, pdf_document*) { pdf_dict_put_int(ctx, m_obj, PDF_NAME(F), flags); }, false) ? 1
                                                                                                                  : 0;
}

QString MuAnnot::GetName() const
{
    MuAnnotScope s(m_list);
    const char* text = nullptr;
    if (!s.ok || !mu::TryCall(s.ctx, [&] { text = pdf_to_text_string(s.ctx, pdf_dict_gets(s.ctx, m_obj, "NM")); }))
        return {};
    return QString::fromUtf8(text);
}

int MuAnnot::SetName(const QString& name)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const QByteArray utf8 = name.toUtf8();
    const char* bytes = utf8.constData();
    if (m_code == kPdfAnnotNote && IsNoteIcon(name))
        return Edit([&](fz_context* ctx, pdf_document*) { pdf_dict_put_name(ctx, m_obj, PDF_NAME(Name), bytes); }) ? 1
                                                                                                                   : 0;
    return Edit([&](fz_context* ctx,
                    pdf_document*) { pdf_dict_puts_drop(ctx, m_obj, "NM", pdf_new_text_string(ctx, bytes)); },
                false)
               ? 1
               : 0;
}

QByteArray MuAnnot::GetDate(int which) const
{
    MuAnnotScope s(m_list);
    const char* bytes = nullptr;
    size_t len = 0;
    if (!s.ok || !mu::TryCall(s.ctx, [&] {
            pdf_obj* v =
                pdf_dict_get(s.ctx, m_obj, which == kPdfAnnotCreationDate ? PDF_NAME(CreationDate) : PDF_NAME(M));
            bytes = pdf_to_str_buf(s.ctx, v);
            len = pdf_to_str_len(s.ctx, v);
        }))
        return {};
    return QByteArray(bytes, qsizetype(len));
}

int MuAnnot::SetDate(const QByteArray& pdfDate, int which)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const char* bytes = pdfDate.constData();
    const size_t len = size_t(pdfDate.size());
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   pdf_dict_put_string(
                       ctx, m_obj, which == kPdfAnnotCreationDate ? PDF_NAME(CreationDate) : PDF_NAME(M), bytes, len);
               },
               false)
               ? 1
               : 0;
}

QString MuAnnot::GetIndexedText(int index) const
{
    if (index != kPdfAnnotCreationDate && index != kPdfAnnotModDate)
        return {};
    return QString::fromLatin1(GetDate(index));
}

namespace {

QString ReadText(const MuAnnotList* list, pdf_obj* obj, const char* key)
{
    MuAnnotScope s(list);
    const char* text = nullptr;
    if (!s.ok || !mu::TryCall(s.ctx, [&] { text = pdf_to_text_string(s.ctx, pdf_dict_gets(s.ctx, obj, key)); }))
        return {};
    return QString::fromUtf8(text);
}

} // namespace

QString MuAnnot::GetAuthor() const { return ReadText(m_list, m_obj, "T"); }
QString MuAnnot::GetSubject() const { return ReadText(m_list, m_obj, "Subj"); }
QString MuAnnot::GetContents() const { return ReadText(m_list, m_obj, "Contents"); }

int MuAnnot::SetAuthor(const QString& author)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const QByteArray utf8 = author.toUtf8();
    const char* bytes = utf8.constData();
    return Edit([&](fz_context* ctx, pdf_document*) { pdf_dict_put_text_string(ctx, m_obj, PDF_NAME(T), bytes); }) ? 1
                                                                                                                   : 0;
}

int MuAnnot::SetSubject(const QString& subject)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const QByteArray utf8 = subject.toUtf8();
    const char* bytes = utf8.constData();
    return Edit([&](fz_context* ctx,
                    pdf_document*) { pdf_dict_puts_drop(ctx, m_obj, "Subj", pdf_new_text_string(ctx, bytes)); },
                false)
               ? 1
               : 0;
}

int MuAnnot::SetContents(const QString& contents, int)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const QByteArray utf8 = contents.toUtf8();
    const char* bytes = utf8.constData();
    // Free text shows its contents, so its appearance must follow. Rich text written by another
    // program would contradict the new plain text, so it goes.
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   pdf_dict_put_text_string(ctx, m_obj, PDF_NAME(Contents), bytes);
                   pdf_dict_del(ctx, m_obj, PDF_NAME(RC));
               },
               m_code == kPdfAnnotFreeText)
               ? 1
               : 0;
}

QString MuAnnot::GetRichContents() const { return ReadText(m_list, m_obj, "RC"); }

int MuAnnot::SetRichContents(const QString& xhtml)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const QByteArray utf8 = xhtml.toUtf8();
    const char* bytes = utf8.constData();
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   if (utf8.isEmpty())
                       pdf_dict_del(ctx, m_obj, PDF_NAME(RC));
                   else
                       pdf_dict_put_text_string(ctx, m_obj, PDF_NAME(RC), bytes);
               },
               false)
               ? 1
               : 0;
}

int MuAnnot::GetColor(std::uint32_t* colorref) const
{
    std::uint32_t c = 0;
    bool has = false;
    Read([&](fz_context* ctx, pdf_document*) { has = ReadColor(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(C)), &c); });
    if (has && colorref)
        *colorref = c;
    return has ? 1 : 0;
}

int MuAnnot::SetColor(std::uint32_t colorref)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    return Edit([&](fz_context* ctx, pdf_document* doc) { PutColor(ctx, doc, m_obj, PDF_NAME(C), colorref); }) ? 1 : 0;
}

int MuAnnot::GetInteriorColor(std::uint32_t* colorref) const
{
    std::uint32_t c = 0;
    bool has = false;
    Read([&](fz_context* ctx, pdf_document*) { has = ReadColor(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(IC)), &c); });
    if (has && colorref)
        *colorref = c;
    return has ? 1 : 0;
}

int MuAnnot::SetInteriorColor(std::uint32_t colorref)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    // 0xFFFFFFFF is "no fill": the interior colour goes.
    return Edit([&](fz_context* ctx, pdf_document* doc) {
        if (colorref == 0xFFFFFFFFu)
            pdf_dict_del(ctx, m_obj, PDF_NAME(IC));
        else
            PutColor(ctx, doc, m_obj, PDF_NAME(IC), colorref);
    })
               ? 1
               : 0;
}

float MuAnnot::GetOpacity() const
{
    float opacity = 1;
    Read([&](fz_context* ctx, pdf_document*) {
        pdf_obj* ca = pdf_dict_get(ctx, m_obj, PDF_NAME(CA));
        if (pdf_is_number(ctx, ca))
            opacity = pdf_to_real(ctx, ca);
    });
    return std::clamp(opacity, 0.0f, 1.0f);
}

int MuAnnot::SetOpacity(float opacity)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const float v = std::clamp(opacity, 0.0f, 1.0f);
    return Edit([&](fz_context* ctx, pdf_document*) { pdf_dict_put_real(ctx, m_obj, PDF_NAME(CA), v); }) ? 1 : 0;
}

float MuAnnot::GetBorderWidth() const
{
    float width = 1;
    Read([&](fz_context* ctx, pdf_document*) {
        pdf_obj* w = pdf_dict_get(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(BS)), PDF_NAME(W));
        pdf_obj* border = pdf_dict_get(ctx, m_obj, PDF_NAME(Border));
        if (pdf_is_number(ctx, w))
            width = pdf_to_real(ctx, w);
        else if (pdf_array_len(ctx, border) >= 3)
            width = pdf_array_get_real(ctx, border, 2);
    });
    return std::max(width, 0.0f);
}

int MuAnnot::SetBorderWidth(float width)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const float w = std::max(width, 0.0f);
    return Edit([&](fz_context* ctx, pdf_document* doc) {
        pdf_obj* bs = pdf_dict_get(ctx, m_obj, PDF_NAME(BS));
        if (!pdf_is_dict(ctx, bs))
            bs = pdf_dict_put_dict(ctx, m_obj, PDF_NAME(BS), 2);
        pdf_dict_put_real(ctx, bs, PDF_NAME(W), w);
        // /Border would otherwise win in readers that prefer it.
        pdf_obj* border = pdf_new_array(ctx, doc, 3);
        pdf_dict_put_drop(ctx, m_obj, PDF_NAME(Border), border);
        pdf_array_push_int(ctx, border, 0);
        pdf_array_push_int(ctx, border, 0);
        pdf_array_push_real(ctx, border, w);
    })
               ? 1
               : 0;
}

int MuAnnot::GetBorderStyle() const
{
    const char* name = "";
    Read([&](fz_context* ctx, pdf_document*) {
        name = pdf_to_name(ctx, pdf_dict_get(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(BS)), PDF_NAME(S)));
    });
    switch (name[0]) {
    case 'B':
        return kPdfBorderBeveled;
    case 'I':
        return kPdfBorderInset;
    case 'U':
        return kPdfBorderUnderline;
    case 'D':
        return kPdfBorderDashed;
    default:
        return kPdfBorderSolid;
    }
}

int MuAnnot::SetBorderStyle(int style)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const char* name = "S";
    switch (style) {
    case kPdfBorderBeveled:
        name = "B";
        break;
    case kPdfBorderInset:
        name = "I";
        break;
    case kPdfBorderUnderline:
        name = "U";
        break;
    case kPdfBorderDashed:
        name = "D";
        break;
    default:
        break;
    }
    return Edit([&](fz_context* ctx, pdf_document* doc) {
        pdf_obj* bs = pdf_dict_get(ctx, m_obj, PDF_NAME(BS));
        if (!pdf_is_dict(ctx, bs))
            bs = pdf_dict_put_dict(ctx, m_obj, PDF_NAME(BS), 2);
        pdf_dict_put_name(ctx, bs, PDF_NAME(S), name);
        if (style == kPdfBorderDashed) {
            pdf_obj* dash = pdf_dict_put_array(ctx, bs, PDF_NAME(D), 2);
            pdf_array_push_int(ctx, dash, 3);
            pdf_array_push_int(ctx, dash, 2);
        } else {
            pdf_dict_del(ctx, bs, PDF_NAME(D));
        }
    })
               ? 1
               : 0;
}

int MuAnnot::SetHighlightMode(int mode)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    static const char* const kModes[] = {"N", "I", "O", "P"};
    if (mode < 0 || mode > 3)
        return 0;
    const char* name = kModes[mode];
    return Edit([&](fz_context* ctx, pdf_document*) { pdf_dict_put_name(ctx, m_obj, PDF_NAME(H), name); }, false) ? 1
                                                                                                                  : 0;
}

int MuAnnot::GetHighlightMode() const
{
    const char* name = "";
    Read([&](fz_context* ctx, pdf_document*) { name = pdf_to_name(ctx, pdf_dict_get(ctx, m_obj, PDF_NAME(H))); });
    switch (name[0]) {
    case 'N':
        return kPdfHighlightNone;
    case 'O':
        return kPdfHighlightOutline;
    case 'P':
        return kPdfHighlightPush;
    default:
        return kPdfHighlightInvert;
    }
}

namespace {

bool HasLineEndings(int code) { return code == kPdfAnnotLine || code == kPdfAnnotPolyline; }

} // namespace

int MuAnnot::GetLineEndings(int* start, int* end) const
{
    if (!start || !end || !HasLineEndings(m_code))
        return 0;
    *start = *end = kPdfLineEndNone;
    return Read([&](fz_context* ctx, pdf_document*) {
        pdf_obj* le = pdf_dict_get(ctx, m_obj, PDF_NAME(LE));
        if (!pdf_is_array(ctx, le))
            return;
        *start = int(pdf_line_ending_from_name(ctx, pdf_array_get(ctx, le, 0)));
        *end = int(pdf_line_ending_from_name(ctx, pdf_array_get(ctx, le, 1)));
    })
               ? 1
               : 0;
}

int MuAnnot::SetLineEndings(int start, int end)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const auto valid = [](int style) { return style >= kPdfLineEndNone && style < kPdfLineEndCount; };
    if (!HasLineEndings(m_code) || !valid(start) || !valid(end))
        return 0;
    return Edit([&](fz_context* ctx, pdf_document*) {
        pdf_obj* le = pdf_dict_put_array(ctx, m_obj, PDF_NAME(LE), 2);
        pdf_array_push(ctx, le, pdf_name_from_line_ending(ctx, pdf_line_ending(start)));
        pdf_array_push(ctx, le, pdf_name_from_line_ending(ctx, pdf_line_ending(end)));
    })
               ? 1
               : 0;
}

int MuAnnot::SetIconName(const QByteArray& name)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    if (m_code != kPdfAnnotNote || name.isEmpty())
        return 0;
    return Edit(
               [&](fz_context* ctx, pdf_document*) { pdf_dict_put_name(ctx, m_obj, PDF_NAME(Name), name.constData()); })
               ? 1
               : 0;
}

int MuAnnot::UpdateAppearance()
{
    MuAnnotScope s(m_list, true);
    if (!s.ok)
        return 0;
    pdf_annot* live = Live(s.ctx);
    if (!live)
        return MuAnnotIsTracked(m_code) ? 0 : 1; // links and pop-ups are drawn without one
    return mu::TryCall(s.ctx,
                       [&] {
                           // An annotation read without an appearance (pasted, or from a writer that left it
                           // out) gets one made.
                           if (!pdf_dict_get(s.ctx, m_obj, PDF_NAME(AP)))
                               pdf_dirty_annot(s.ctx, live);
                           pdf_update_annot(s.ctx, live);
                       })
               ? 1
               : 0;
}
