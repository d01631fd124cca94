// Link actions and destinations.

#include "engine/mupdf/MuAnnot.h"

#include "engine/mupdf/MuAnnotScope.h"
#include "engine/mupdf/MuAnnotTypes.h"

// Returns 1 when the edit went through, else 0. The bytes are stored with their length and are not
// converted to a PDF text string.
int MuAnnot::SetUriAction(const QByteArray& utf8Uri)
{
    const char* bytes = utf8Uri.constData();
    const size_t len = size_t(utf8Uri.size());
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   // A link may not carry both a destination and an action, and GetDestination
                   // looks at /Dest first, so an old one would hide the new action.
                   pdf_dict_del(ctx, m_obj, PDF_NAME(Dest));
                   pdf_obj* action = pdf_dict_put_dict(ctx, m_obj, PDF_NAME(A), 2);
                   pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
                   pdf_dict_put_string(ctx, action, PDF_NAME(URI), bytes, len);
               },
               false)
               ? 1
               : 0;
}

// Empty when the link has no URI action or reading fails. The pointer belongs to the PDF string,
// so the bytes are copied while the scope `s` still lives.
QByteArray MuAnnot::GetUri() const
{
    MuAnnotScope s(m_list);
    const char* bytes = nullptr;
    size_t len = 0;
    if (!s.ok ||
        !mu::TryCall(s.ctx,
                     [&] {
                         pdf_obj* action = pdf_dict_get(s.ctx, m_obj, PDF_NAME(A));
                         if (!pdf_name_eq(s.ctx, pdf_dict_get(s.ctx, action, PDF_NAME(S)), PDF_NAME(URI)))
                             return;
                         pdf_obj* uri = pdf_dict_get(s.ctx, action, PDF_NAME(URI));
                         bytes = pdf_to_str_buf(s.ctx, uri);
                         len = pdf_to_str_len(s.ctx, uri);
                     }) ||
        !bytes)
        return {};
    return QByteArray(bytes, qsizetype(len));
}

// Replaces the link's target with a launch action whose file is given as a file specification
// dictionary.
int MuAnnot::SetLaunchAction(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    const char* bytes = utf8.constData();
    const size_t len = size_t(utf8.size());
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   pdf_dict_del(ctx, m_obj, PDF_NAME(Dest));
                   pdf_obj* action = pdf_dict_put_dict(ctx, m_obj, PDF_NAME(A), 2);
                   pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(Launch));
                   pdf_obj* fileSpec = pdf_dict_put_dict(ctx, action, PDF_NAME(F), 3);
                   pdf_dict_put(ctx, fileSpec, PDF_NAME(Type), PDF_NAME(Filespec));
                   // The path goes in twice: /F holds the UTF-8 bytes as they are, /UF the same
                   // path as a Unicode text string, which GetLaunchFile prefers.
                   pdf_dict_put_string(ctx, fileSpec, PDF_NAME(F), bytes, len);
                   pdf_dict_put_text_string(ctx, fileSpec, PDF_NAME(UF), bytes);
               },
               false)
               ? 1
               : 0;
}

QString MuAnnot::GetLaunchFile() const
{
    MuAnnotScope s(m_list);
    const char* text = nullptr;
    if (!s.ok ||
        !mu::TryCall(s.ctx,
                     [&] {
                         pdf_obj* action = pdf_dict_get(s.ctx, m_obj, PDF_NAME(A));
                         if (!pdf_name_eq(s.ctx, pdf_dict_get(s.ctx, action, PDF_NAME(S)), PDF_NAME(Launch)))
                             return;
                         pdf_obj* f = pdf_dict_get(s.ctx, action, PDF_NAME(F));
                         // The file may be a plain string or a dictionary. From a dictionary /UF
                         // is taken if it is a string, else /F; anything that is still no string
                         // gives an empty result.
                         if (pdf_is_dict(s.ctx, f)) {
                             pdf_obj* uf = pdf_dict_get(s.ctx, f, PDF_NAME(UF));
                             f = pdf_is_string(s.ctx, uf) ? uf : pdf_dict_get(s.ctx, f, PDF_NAME(F));
                         }
                         if (pdf_is_string(s.ctx, f))
                             text = pdf_to_text_string(s.ctx, f);
                     }) ||
        !text)
        return {};
    return QString::fromUtf8(text);
}

// Points the link at a page of this document. If the page count cannot be read it stays 0 and
// every page is refused.
int MuAnnot::SetDestination(const PdfDestination& dest)
{
    const PdfDestination d = dest;
    int pages = 0;
    Read([&](fz_context* ctx, pdf_document* doc) { pages = pdf_count_pages(ctx, doc); });
    if (d.page < 0 || d.page >= pages)
        return 0;
    return Edit(
               [&](fz_context* ctx, pdf_document* doc) {
                   // Looked up before anything is removed, so a failing lookup leaves the old
                   // action in place.
                   pdf_obj* page = pdf_lookup_page_obj(ctx, doc, d.page);
                   pdf_dict_del(ctx, m_obj, PDF_NAME(A));
                   // The five items are page, /XYZ, left, top and zoom. A null zoom tells the
                   // reader to keep its current one.
                   pdf_obj* array = pdf_dict_put_array(ctx, m_obj, PDF_NAME(Dest), 5);
                   pdf_array_push(ctx, array, page);
                   pdf_array_push(ctx, array, PDF_NAME(XYZ));
                   pdf_array_push_real(ctx, array, d.left);
                   pdf_array_push_real(ctx, array, d.top);
                   if (d.zoom > 0)
                       pdf_array_push_real(ctx, array, d.zoom);
                   else
                       pdf_array_push(ctx, array, PDF_NULL);
               },
               false)
               ? 1
               : 0;
}

// Returns 1 and fills `dest` when the target resolves to a page, else 0 with `dest` untouched.
// Null may be passed just to ask whether there is one.
int MuAnnot::GetDestination(PdfDestination* dest) const
{
    PdfDestination d;
    int found = 0;
    Read([&](fz_context* ctx, pdf_document* doc) {
        pdf_obj* target = pdf_dict_get(ctx, m_obj, PDF_NAME(Dest));
        // The target may stand directly in the link or inside a go-to action.
        if (!target) {
            pdf_obj* action = pdf_dict_get(ctx, m_obj, PDF_NAME(A));
            if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
                target = pdf_dict_get(ctx, action, PDF_NAME(D));
        }
        // A name or string stands for an entry in the document's named destinations, and that
        // entry may be an array or a dictionary with the array under /D. The order of these two
        // steps unwraps both.
        if (pdf_is_name(ctx, target) || pdf_is_string(ctx, target))
            target = pdf_lookup_dest(ctx, doc, target);
        if (pdf_is_dict(ctx, target))
            target = pdf_dict_get(ctx, target, PDF_NAME(D));
        if (!pdf_is_array(ctx, target) || pdf_array_len(ctx, target) < 1)
            return;
        pdf_obj* page = pdf_array_get(ctx, target, 0);
        // The page is usually a reference to the page object, but a plain page number is taken
        // too. A negative result means no such page.
        d.page = pdf_is_int(ctx, page) ? pdf_to_int(ctx, page) : pdf_lookup_page_number(ctx, doc, page);
        if (d.page < 0)
            return;
        auto num = [&](int i) { return pdf_array_get_real(ctx, target, i); };
        // `num` reads a null or missing item as 0, so this tells a real 0 from no value.
        auto given = [&](int i) { return pdf_is_number(ctx, pdf_array_get(ctx, target, i)); };
        // Without a top the place is the top of the page (kind 0), not its bottom edge.
        int topAt = -1;
        pdf_obj* kind = pdf_array_get(ctx, target, 1);
        // Item 0 is the page and item 1 the kind, so the numbers start at 2: left, top, zoom for
        // /XYZ, and left, bottom, right, top for /FitR, which puts its top at 5.
        if (pdf_name_eq(ctx, kind, PDF_NAME(XYZ))) {
            d.left = num(2);
            d.zoom = num(4);
            topAt = 3;
        } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitH)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBH))) {
            topAt = 2;
        } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitV)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBV))) {
            d.left = num(2);
        } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitR))) {
            d.left = num(2);
            topAt = 5;
        }
        // For [page /XYZ 72 null 0] the left is 72, but item 3 is no number, so the kind is 0 and
        // `top` keeps its default.
        d.kind = topAt >= 0 && given(topAt) ? 1 : 0;
        if (d.kind == 1)
            d.top = num(topAt);
        found = 1;
    });
    if (found && dest)
        *dest = d;
    return found;
}
