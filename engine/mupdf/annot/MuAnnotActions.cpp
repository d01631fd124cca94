// Link actions and destinations.

#include "engine/mupdf/annot/MuAnnot.h"

#include "engine/mupdf/MuDestination.h"
#include "engine/mupdf/annot/MuAnnotScope.h"
#include "engine/mupdf/annot/MuAnnotTypes.h"

// Stores and reads what a link does when it is followed: a URI action, a launch action or a
// destination in the document, held under /A or /Dest of the annotation's dictionary. The action
// setters drop /Dest before writing /A, since a PDF link carries one or the other. Setters make
// their change through Edit and return 1 or 0. The two text getters keep raw pointers into library
// objects, so they copy the result while their MuAnnotScope still exists.
int MuAnnot::SetUriAction(const QByteArray& utf8Uri)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const char* bytes = utf8Uri.constData();
    const size_t len = size_t(utf8Uri.size());
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   pdf_dict_del(ctx, m_obj, PDF_NAME(Dest));
                   pdf_obj* action = pdf_dict_put_dict(ctx, m_obj, PDF_NAME(A), 2);
                   pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
                   // The URI is written with an explicit length as a plain byte string, with no
                   // text re-encoding.
                   pdf_dict_put_string(ctx, action, PDF_NAME(URI), bytes, len);
               },
               false)
               ? 1
               : 0;
}

QByteArray MuAnnot::GetUri() const
{
    MuAnnotScope s(m_list);
    const char* bytes = nullptr;
    size_t len = 0;
    if (!s.ok ||
        !mu::TryCall(s.ctx,
                     [&] {
                         // The call can leave by longjmp, so it sets just a pointer and a length;
                         // the QByteArray is built after it has ended.
                         pdf_obj* action = pdf_dict_get(s.ctx, m_obj, PDF_NAME(A));
                         // With no action, or one of another kind, bytes stays null and the result
                         // is an empty array.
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

int MuAnnot::SetLaunchAction(const QString& path)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    const QByteArray utf8 = path.toUtf8();
    const char* bytes = utf8.constData();
    const size_t len = size_t(utf8.size());
    return Edit(
               [&](fz_context* ctx, pdf_document*) {
                   // Removed first so that an old jump target does not stay beside the new action.
                   pdf_dict_del(ctx, m_obj, PDF_NAME(Dest));
                   pdf_obj* action = pdf_dict_put_dict(ctx, m_obj, PDF_NAME(A), 2);
                   pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(Launch));
                   pdf_obj* fileSpec = pdf_dict_put_dict(ctx, action, PDF_NAME(F), 3);
                   pdf_dict_put(ctx, fileSpec, PDF_NAME(Type), PDF_NAME(Filespec));
                   // The path goes in twice: /F takes the UTF-8 bytes as they are, /UF takes a PDF
                   // text string that readers can decode as Unicode.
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
                         // /F may be a file specification dictionary or a bare string. In a
                         // dictionary /UF wins when it is a string, otherwise the inner /F is
                         // taken; the string check below covers both forms.
                         if (pdf_is_dict(s.ctx, f)) {
                             pdf_obj* uf = pdf_dict_get(s.ctx, f, PDF_NAME(UF));
                             f = pdf_is_string(s.ctx, uf) ? uf : pdf_dict_get(s.ctx, f, PDF_NAME(F));
                         }
                         if (pdf_is_string(s.ctx, f))
                             text = pdf_to_text_string(s.ctx, f);
                     }) ||
        !text)
        return {};
    // The text belongs to the PDF object, so it is copied here, before the scope ends.
    return QString::fromUtf8(text);
}

int MuAnnot::SetDestination(const PdfDestination& dest)
{
    const RecordingsHeldOff off(ChangeMutex()); // a change: what it reads first waits for no recording
    // Stays 0 when the read fails, so the range check then refuses every page. Pages count from 0:
    // with 10 pages, 0 to 9 pass and 10 is refused.
    int pages = 0;
    Read([&](fz_context* ctx, pdf_document* doc) { pages = pdf_count_pages(ctx, doc); });
    if (dest.page < 0 || dest.page >= pages)
        return 0;
    return Edit([&](fz_context* ctx, pdf_document* doc) { mu::WriteXyzDestination(ctx, doc, m_obj, dest); }, false) ? 1
                                                                                                                    : 0;
}

int MuAnnot::GetDestination(PdfDestination* dest) const
{
    // A failed read leaves this 0, the same answer as for a link without a destination.
    int found = 0;
    Read([&](fz_context* ctx, pdf_document* doc) { found = mu::ReadDestination(ctx, doc, m_obj, dest); });
    return found;
}
