// Annotations as XML for the clipboard: the dictionary in PDF syntax inside an "Annot" element,
// and back. What comes back is outside input: only direct values are taken (a reference could
// reach any object of the target document), the nesting depth is bounded, and the subtype must
// be one the list can hold.

#include "engine/EngineXml.h"
#include "engine/PdfAnnot.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/annot/MuAnnot.h"
#include "engine/mupdf/annot/MuAnnotList.h"
#include "engine/mupdf/annot/MuAnnotScope.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"

#include <algorithm>
#include <cstring>

namespace {

// Bounds both the bracket count before parsing and the recursion while copying. Text 32 levels
// deep has its innermost values at copy depth 32, which DirectCopy still takes.
constexpr int kMaxXmlDepth = 32;

// Keys that tie an annotation to its page, its pop-up or its appearance streams.
bool IsPageBoundKey(fz_context* ctx, pdf_obj* key)
{
    static const char* const kKeys[] = {"P", "Popup", "Parent", "AP", "AS", "IRT", "StructParent", "OC"};
    const char* name = pdf_to_name(ctx, key);
    for (const char* k : kKeys) {
        if (std::strcmp(name, k) == 0)
            return true;
    }
    return false;
}

pdf_obj* DirectCopy(fz_context* ctx, pdf_document* doc, pdf_obj* v, bool resolve, int depth);

pdf_obj* CopyDict(fz_context* ctx, pdf_document* doc, pdf_obj* const dict, bool resolve, int depth)
{
    const int n = pdf_dict_len(ctx, dict);
    pdf_obj* out = pdf_new_dict(ctx, doc, n);
    fz_var(out);
    fz_try(ctx)
    {
        for (int i = 0; i < n; ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, dict, i);
            // Depth 0 is the annotation's own dictionary; further down the same names, such as a
            // /P in a nested dictionary, can mean other things and stay.
            if (depth == 0 && IsPageBoundKey(ctx, key))
                continue;
            if (pdf_obj* c = DirectCopy(ctx, doc, pdf_dict_get_val(ctx, dict, i), resolve, depth + 1))
                pdf_dict_put_drop(ctx, out, key, c);
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, out); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    return out;
}

// Works as CopyDict does, but a refused element closes up the array: without resolve, [1 5 0 R 2]
// comes out as [1 2].
pdf_obj* CopyArray(fz_context* ctx, pdf_document* doc, pdf_obj* const array, bool resolve, int depth)
{
    const int n = pdf_array_len(ctx, array);
    pdf_obj* out = pdf_new_array(ctx, doc, n);
    fz_var(out);
    fz_try(ctx)
    {
        for (int i = 0; i < n; ++i) {
            if (pdf_obj* c = DirectCopy(ctx, doc, pdf_array_get(ctx, array, i), resolve, depth + 1))
                pdf_array_push_drop(ctx, out, c);
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, out); // by hand: a longjmp skips holders
        fz_rethrow(ctx);
    }
    return out;
}

// A new direct copy of `v` (the caller drops it), or null when the value goes: streams always,
// references unless `resolve`, anything nested deeper than kMaxXmlDepth.
pdf_obj* DirectCopy(fz_context* ctx, pdf_document* doc, pdf_obj* v, bool resolve, int depth)
{
    // With resolve set, references can form a cycle, and this depth test is then what ends the
    // recursion.
    if (depth > kMaxXmlDepth || !v)
        return nullptr;
    pdf_obj* value = v;
    if (pdf_is_indirect(ctx, v)) {
        if (!resolve || pdf_is_stream(ctx, v))
            return nullptr;
        value = pdf_resolve_indirect(ctx, v);
        if (!value)
            return nullptr;
    }
    // Containers are rebuilt here rather than handed to pdf_deep_copy_obj, so that references
    // inside them meet the same tests.
    if (pdf_is_dict(ctx, value))
        return CopyDict(ctx, doc, value, resolve, depth);
    if (pdf_is_array(ctx, value))
        return CopyArray(ctx, doc, value, resolve, depth);
    return pdf_deep_copy_obj(ctx, value);
}

// Deepest nesting of arrays and dictionaries in PDF syntax, strings skipped.
int NestingDepth(const QByteArray& text)
{
    // Runs before the parser sees the text. For example, [1 [2 [3]] 4] counts up to 3 and returns
    // 3.
    int depth = 0, deepest = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            int parens = 1;
            // Parentheses nest inside a PDF string and a backslash hides the next character, so in
            // (a\)[) the bracket is not counted and the last parenthesis ends the string.
            for (++i; i < text.size() && parens > 0; ++i) {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '(')
                    ++parens;
                else if (text[i] == ')')
                    --parens;
            }
            // The inner loop stops one past the closing parenthesis; without the step back the
            // outer ++i would skip a character, such as the [ in (a)[.
            --i;
        } else if (c == '[' || (c == '<' && i + 1 < text.size() && text[i + 1] == '<')) {
            deepest = std::max(deepest, ++depth);
            if (c == '<')
                ++i;
        } else if (c == ']' || (c == '>' && i + 1 < text.size() && text[i + 1] == '>')) {
            --depth;
            if (c == '>')
                ++i;
        }
    }
    return deepest;
}

} // namespace

IPdfEngineXmlElement* MuAnnot::ToXml() const
{
    MuAnnotScope s(m_list);
    if (!s.ok)
        return nullptr;
    fz_context* ctx = s.ctx;
    pdf_document* doc = s.doc;
    char* text = nullptr;
    size_t len = 0;
    mu::Owned<pdf_obj> copy(ctx);
    if (!mu::TryCall(ctx, [&] {
            // References are resolved in place, since object numbers mean nothing in another
            // document.
            copy.reset(DirectCopy(ctx, doc, m_obj, true, 0));
            // The null buffer makes the library allocate the text, freed below with fz_free. The
            // last two arguments ask for tight, ASCII-only output, so Latin-1 here and UTF-8 on
            // the way back give the same bytes.
            text = pdf_sprint_obj(ctx, nullptr, 0, &len, copy, 1, 1);
        }))
        return nullptr;
    const QString dict = QString::fromLatin1(text, qsizetype(len));
    fz_free(ctx, text);
    IPdfEngineXmlElement* element = PDSDK_NewXmlElement(QString(), "Annot");
    if (!element)
        return nullptr;
    // PDSDK_NewAnnotFromXML does not read this; it takes the code from the dictionary's /Subtype.
    element->SetAttributeInt("Type", m_code);
    element->SetAttribute("Dict", dict);
    return element;
}

// The result belongs to no list, though its object is already added to the document. The caller
// must pass it to MuAnnotList::Add or release it with PDSDK_ReleaseAnnot.
IPdfEngineAnnot* PDSDK_NewAnnotFromXML(IPdfEngineXmlElement* element, IPdfEngineDocument* document)
{
    auto* mdoc = dynamic_cast<MuDocument*>(document);
    if (!element || !mdoc)
        return nullptr;
    const QByteArray text = element->GetAttribute("Dict").toUtf8();
    if (text.isEmpty() || NestingDepth(text) > kMaxXmlDepth)
        return nullptr;
    DocLock lock(mdoc->Mutex());
    pdf_document* doc = mdoc->Pdf();
    fz_context* ctx = nullptr;
    try {
        ctx = mu::Ctx();
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!doc)
        return nullptr;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(text.constData());
    const size_t size = size_t(text.size());
    mu::Owned<fz_stream> stm(ctx);
    mu::Owned<pdf_obj> parsed(ctx), clean(ctx), ref(ctx);
    pdf_lexbuf lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf, PDF_LEXBUF_SMALL);
    const bool ok = mu::TryCall(ctx, [&] {
        stm.reset(fz_open_memory(ctx, data, size));
        parsed.reset(pdf_parse_stm_obj(ctx, doc, stm, &lexbuf));
        if (!pdf_is_dict(ctx, parsed))
            fz_throw(ctx, FZ_ERROR_SYNTAX, "annotation XML holds no dictionary");
        // Parsing keeps references as written; this copy leaves them out together with the
        // page-bound keys, and only the copy is added to the document.
        clean.reset(DirectCopy(ctx, doc, parsed, false, 0));
        // Read from the copy, so a /Subtype given as a reference is gone by now and counts as
        // unknown.
        const int code = MuAnnotCodeOf(ctx, clean);
        if (code == kPdfAnnotNone || code == kPdfAnnotWidget)
            fz_throw(ctx, FZ_ERROR_SYNTAX, "annotation XML holds no annotation");
        pdf_dict_put(ctx, clean, PDF_NAME(Type), PDF_NAME(Annot));
        ref.reset(pdf_add_object(ctx, doc, clean));
    });
    pdf_lexbuf_fin(ctx, &lexbuf);
    if (!ok || !ref)
        return nullptr;
    return new MuAnnot(nullptr, ctx, ref);
}

// An annotation in a list is owned by that list's m_byId, so only one without a list is deleted
// here; null is ignored.
void PDSDK_ReleaseAnnot(IPdfEngineAnnot* annot)
{
    auto* a = dynamic_cast<MuAnnot*>(annot);
    if (a && !a->List())
        delete a;
}

// A refusal in the checks leaves the annotation with the caller. After the emplace the map owns
// it, even if ReinsertById then fails and 0 is returned.
int MuAnnotList::Add(IPdfEngineAnnot* annot)
{
    auto* a = dynamic_cast<MuAnnot*>(annot);
    if (!a || a->List())
        return 0;
    {
        MuAnnotScope s(this, true);
        if (!s.ok || pdf_get_indirect_document(s.ctx, a->Object()) != s.doc || m_byId.count(a->GetId()))
            return 0;
        m_byId.emplace(a->GetId(), std::unique_ptr<MuAnnot>(a));
        a->Adopt(this);
    }
    if (!ReinsertById(GetCount(), a->GetId()))
        return 0;
    a->UpdateAppearance();
    return 1;
}
