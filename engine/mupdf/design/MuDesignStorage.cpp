#include "engine/mupdf/design/MuDesignStorage.h"

#include "engine/PdfContentEnd.h"

#include <QByteArray>
#include <cstring>

namespace mu::design {

namespace {

constexpr const char* kStampKey = "VorelPDStamp"; // stream marker: kind, -1 / -2 wrap begin / end, -3 content form
constexpr const char* kNameKey = "VorelPDName";   // shared stream identity
constexpr const char* kRecordKey = "VorelPDRestore";
constexpr const char* kPrefix = "VorelPD";
constexpr const char* kVisibilityKey = "VorelPDVisibility"; // [screen print] of a group we made
constexpr const char* kContentName = "VorelPageContent";    // the page's own content as a form

std::string KindPrefix(int kind) { return std::string(kPrefix) + std::to_string(kind) + "_"; }

bool StartsWith(const char* s, const std::string& prefix)
{
    return s && std::strncmp(s, prefix.c_str(), prefix.size()) == 0;
}

const char* ArtifactFor(int kind)
{
    switch (kind) {
    case 0:
        return "<</Type /Background /VorelKind 0>>";
    case 1:
        return "<</Type /Pagination /Subtype /Watermark /VorelKind 1>>";
    case 3:
        return "<</Type /Pagination /Subtype /Footer /VorelKind 3>>";
    default:
        return "<</Type /Pagination /Subtype /Header /VorelKind 2>>";
    }
}

pdf_obj* OwnXObjects(fz_context* ctx, pdf_obj* page)
{
    pdf_obj* res = pdf_dict_get(ctx, page, PDF_NAME(Resources));
    return res ? pdf_dict_get(ctx, res, PDF_NAME(XObject)) : nullptr;
}

bool HasAnyMark(fz_context* ctx, pdf_obj* xobjects)
{
    const int n = pdf_dict_len(ctx, xobjects);
    for (int i = 0; i < n; ++i)
        if (StartsWith(pdf_to_name(ctx, pdf_dict_get_key(ctx, xobjects, i)), kPrefix))
            return true;
    return false;
}

// Appends the decoded bytes of the page's content streams as readers join them; a stream that
// cannot be decoded adds nothing, as readers draw nothing of it.
void AppendDecodedContent(fz_context* ctx, fz_buffer* all, pdf_obj* contents)
{
    const bool array = pdf_is_array(ctx, contents);
    const int n = array ? pdf_array_len(ctx, contents) : (contents ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        pdf_obj* stream = array ? pdf_array_get(ctx, contents, i) : contents;
        if (!pdf_is_stream(ctx, stream))
            continue;
        fz_buffer* part = nullptr;
        fz_var(part);
        fz_try(ctx) part = pdf_load_stream(ctx, stream);
        fz_catch(ctx) part = nullptr;
        fz_try(ctx)
        {
            if (part)
                fz_append_buffer(ctx, all, part);
            fz_append_byte(ctx, all, '\n'); // readers part the streams by white space
        }
        fz_always(ctx) fz_drop_buffer(ctx, part); // by hand: a longjmp skips holders
        fz_catch(ctx) fz_rethrow(ctx);
    }
}

// A form of the page's size that draws `content` with the page's resources.
pdf_obj* NewContentForm(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* used, fz_buffer* content)
{
    fz_rect box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
    if (fz_is_empty_rect(box))
        box = fz_make_rect(0, 0, 612, 792);
    if (pdf_is_dict(ctx, used))
        return pdf_new_xobject(ctx, doc, box, fz_identity, used, content);
    pdf_obj* none = pdf_new_dict(ctx, doc, 1);
    pdf_obj* form = nullptr;
    fz_var(form);
    fz_try(ctx) form = pdf_new_xobject(ctx, doc, box, fz_identity, none, content);
    fz_always(ctx) pdf_drop_obj(ctx, none); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    return form;
}

// A form holding the page's own content, to be drawn in its place when that content ends inside a
// token (an unclosed string or array): a reader reads a form's stream on its own, so the broken
// end cannot take in the marks drawn after it. Null when the content ends cleanly.
pdf_obj* ContentFormIfBroken(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* contents, pdf_obj* used)
{
    fz_buffer* all = fz_new_buffer(ctx, 1024);
    pdf_obj* form = nullptr;
    fz_var(form);
    fz_try(ctx)
    {
        AppendDecodedContent(ctx, all, contents);
        unsigned char* data = nullptr;
        const size_t len = fz_buffer_storage(ctx, all, &data);
        if (ContentEndsInsideToken(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len))))
            form = NewContentForm(ctx, doc, page, used, all);
    }
    fz_always(ctx) fz_drop_buffer(ctx, all); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    return form;
}

// Gives the page resources of its own (a shallow copy of what it used) with a record of what it
// had, and wraps its content in q/Q. Original objects are never changed, so the record restores
// the page exactly.
void PreparePage(fz_context* ctx, pdf_document* doc, pdf_obj* page, SharedStreams& shared)
{
    pdf_obj* own = pdf_dict_get(ctx, page, PDF_NAME(Resources));
    if (own && pdf_dict_gets(ctx, own, kRecordKey))
        return;
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    pdf_obj* used = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    pdf_obj* res =
        pdf_is_dict(ctx, used) ? pdf_copy_dict(ctx, pdf_resolve_indirect(ctx, used)) : pdf_new_dict(ctx, doc, 4);
    pdf_obj* record = pdf_dict_puts_dict(ctx, res, kRecordKey, 2);
    pdf_dict_put(ctx, record, PDF_NAME(Contents), contents ? contents : PDF_NAME(None));
    pdf_dict_put(ctx, record, PDF_NAME(Resources), own ? own : PDF_NAME(None));
    pdf_obj* xo = pdf_dict_get(ctx, res, PDF_NAME(XObject));
    pdf_dict_put_drop(ctx, res, PDF_NAME(XObject),
                      pdf_is_dict(ctx, xo) ? pdf_copy_dict(ctx, pdf_resolve_indirect(ctx, xo))
                                           : pdf_new_dict(ctx, doc, 2));
    pdf_dict_put_drop(ctx, page, PDF_NAME(Resources), res);

    pdf_obj* broken = ContentFormIfBroken(ctx, doc, page, contents, used);
    fz_try(ctx)
    {
        pdf_obj* array = pdf_new_array(ctx, doc, 4);
        pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), array);
        pdf_array_push(ctx, array, shared.WrapBegin(ctx, doc));
        if (broken) {
            pdf_dict_puts(ctx, pdf_dict_get(ctx, res, PDF_NAME(XObject)), kContentName, broken);
            pdf_array_push(ctx, array, shared.ContentForm(ctx, doc));
        } else if (pdf_is_array(ctx, contents)) {
            const int n = pdf_array_len(ctx, contents);
            for (int i = 0; i < n; ++i)
                pdf_array_push(ctx, array, pdf_array_get(ctx, contents, i));
        } else if (contents) {
            pdf_array_push(ctx, array, contents);
        }
        pdf_array_push(ctx, array, shared.WrapEnd(ctx, doc));
    }
    fz_always(ctx) pdf_drop_obj(ctx, broken); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
}

void RestorePage(fz_context* ctx, pdf_obj* page)
{
    pdf_obj* res = pdf_dict_get(ctx, page, PDF_NAME(Resources));
    pdf_obj* record = res ? pdf_dict_gets(ctx, res, kRecordKey) : nullptr;
    if (!record)
        return;
    pdf_obj* contents = pdf_keep_obj(ctx, pdf_dict_get(ctx, record, PDF_NAME(Contents)));
    pdf_obj* resources = pdf_keep_obj(ctx, pdf_dict_get(ctx, record, PDF_NAME(Resources)));
    fz_try(ctx)
    {
        if (!contents || pdf_name_eq(ctx, contents, PDF_NAME(None)))
            pdf_dict_del(ctx, page, PDF_NAME(Contents));
        else
            pdf_dict_put(ctx, page, PDF_NAME(Contents), contents);
        if (!resources || pdf_name_eq(ctx, resources, PDF_NAME(None)))
            pdf_dict_del(ctx, page, PDF_NAME(Resources));
        else
            pdf_dict_put(ctx, page, PDF_NAME(Resources), resources);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, contents);  // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, resources); // by hand: a longjmp skips holders
    }
    fz_catch(ctx) fz_rethrow(ctx);
}

} // namespace

SharedStreams::~SharedStreams() = default;

void SharedStreams::Clear(fz_context* ctx)
{
    for (auto& [key, entry] : m_streams)
        pdf_drop_obj(ctx, entry.ref); // by hand: the cache drops with its caller's context
    m_streams.clear();
}

void SharedStreams::ForgetDocument(fz_context* ctx, pdf_document* doc) { ForgetDocumentEntries(ctx, m_streams, doc); }

pdf_obj* SharedStreams::Find(fz_context* ctx, pdf_document* doc, const std::string& key)
{
    auto it = m_streams.find({doc, key});
    if (it == m_streams.end())
        return nullptr;
    // The document may have been re-bound or garbage-collected since: check the object still
    // is our stream.
    if (it->second.doc == doc && IsLiveObject(ctx, doc, it->second.ref)) {
        pdf_obj* name = pdf_dict_gets(ctx, it->second.ref, kNameKey);
        if (pdf_is_string(ctx, name) && key == pdf_to_str_buf(ctx, name))
            return it->second.ref;
    }
    pdf_drop_obj(ctx, it->second.ref); // by hand: the cache drops with its caller's context
    m_streams.erase(it);
    return nullptr;
}

pdf_obj* SharedStreams::Make(fz_context* ctx, pdf_document* doc, const std::string& key, int marker,
                             const std::string& bytes)
{
    if (pdf_obj* found = Find(ctx, doc, key))
        return found;
    pdf_obj* dict = pdf_new_dict(ctx, doc, 2);
    fz_buffer* buf = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(buf);
    fz_var(ref);
    fz_try(ctx)
    {
        pdf_dict_puts_drop(ctx, dict, kStampKey, pdf_new_int(ctx, marker));
        pdf_dict_puts_drop(ctx, dict, kNameKey, pdf_new_string(ctx, key.data(), key.size()));
        buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        ref = pdf_add_stream(ctx, doc, buf, dict, 0);
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buf); // by hand: a longjmp skips holders
        pdf_drop_obj(ctx, dict);  // by hand: a longjmp skips holders
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    m_streams[{doc, key}] = MadeObject{doc, ref};
    return ref;
}

pdf_obj* SharedStreams::WrapBegin(fz_context* ctx, pdf_document* doc)
{
    return Make(ctx, doc, "wrap-begin", -1, "q\n");
}

pdf_obj* SharedStreams::WrapEnd(fz_context* ctx, pdf_document* doc) { return Make(ctx, doc, "wrap-end", -2, "\nQ\n"); }

pdf_obj* SharedStreams::ContentForm(fz_context* ctx, pdf_document* doc)
{
    return Make(ctx, doc, "content-form", -3, std::string("/") + kContentName + " Do\n");
}

pdf_obj* SharedStreams::Invoke(fz_context* ctx, pdf_document* doc, int kind, const std::string& name)
{
    const std::string bytes = std::string("/Artifact ") + ArtifactFor(kind) + " BDC q /" + name + " Do Q EMC\n";
    return Make(ctx, doc, "invoke-" + name, kind, bytes);
}

pdf_obj* FindMark(fz_context* ctx, pdf_obj* page, int kind)
{
    pdf_obj* xo = OwnXObjects(ctx, page);
    const std::string prefix = KindPrefix(kind);
    const int n = pdf_dict_len(ctx, xo);
    for (int i = 0; i < n; ++i)
        if (StartsWith(pdf_to_name(ctx, pdf_dict_get_key(ctx, xo, i)), prefix))
            return pdf_resolve_indirect(ctx, pdf_dict_get_val(ctx, xo, i));
    return nullptr;
}

std::string AddMark(fz_context* ctx, pdf_document* doc, pdf_obj* page, int kind, pdf_obj* form, SharedStreams& shared,
                    bool behind)
{
    PreparePage(ctx, doc, page, shared);
    pdf_obj* xo = OwnXObjects(ctx, page);
    // The first free number, so that the drawing streams of most pages are the same object.
    std::string name;
    for (int n = 1;; ++n) {
        name = KindPrefix(kind) + std::to_string(n);
        if (!pdf_dict_gets(ctx, xo, name.c_str()))
            break;
    }
    pdf_dict_puts(ctx, xo, name.c_str(), form);
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    pdf_obj* invoke = shared.Invoke(ctx, doc, kind, name);
    if (behind)
        pdf_array_insert(ctx, contents, invoke, 0);
    else
        pdf_array_push(ctx, contents, invoke);
    return name;
}

bool RemoveMarks(fz_context* ctx, pdf_document* doc, pdf_obj* page, int kind)
{
    bool removed = false;
    pdf_obj* xo = OwnXObjects(ctx, page);
    const std::string prefix = KindPrefix(kind);
    for (int i = pdf_dict_len(ctx, xo) - 1; i >= 0; --i) {
        pdf_obj* key = pdf_dict_get_key(ctx, xo, i);
        if (StartsWith(pdf_to_name(ctx, key), prefix)) {
            pdf_dict_del(ctx, xo, key);
            removed = true;
        }
    }
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    if (pdf_is_array(ctx, contents)) {
        for (int i = pdf_array_len(ctx, contents) - 1; i >= 0; --i) {
            pdf_obj* marker = pdf_dict_gets(ctx, pdf_array_get(ctx, contents, i), kStampKey);
            if (pdf_is_int(ctx, marker) && pdf_to_int(ctx, marker) == kind) {
                pdf_array_delete(ctx, contents, i);
                removed = true;
            }
        }
    }
    if (removed && !HasAnyMark(ctx, xo))
        RestorePage(ctx, page);
    return removed;
}

namespace {

pdf_obj* NameArray(fz_context* ctx, pdf_document* doc, pdf_obj* name)
{
    pdf_obj* a = pdf_new_array(ctx, doc, 1);
    pdf_array_push(ctx, a, name);
    return a;
}

// One auto-state entry: the reader sets the groups' states from their usage for the event.
void AddAutoState(fz_context* ctx, pdf_document* doc, pdf_obj* as, pdf_obj* event, pdf_obj* group)
{
    pdf_obj* entry = pdf_array_push_dict(ctx, as, 3);
    pdf_dict_puts(ctx, entry, "Event", event);
    pdf_array_push(ctx, pdf_dict_put_array(ctx, entry, PDF_NAME(OCGs), 1), group);
    pdf_dict_puts_drop(ctx, entry, "Category", NameArray(ctx, doc, event));
}

bool SameVisibility(fz_context* ctx, pdf_obj* group, bool onScreen, bool onPrint)
{
    pdf_obj* v = pdf_dict_gets(ctx, group, kVisibilityKey);
    return pdf_array_len(ctx, v) == 2 && (pdf_array_get_int(ctx, v, 0) != 0) == onScreen &&
           (pdf_array_get_int(ctx, v, 1) != 0) == onPrint;
}

} // namespace

pdf_obj* VisibilityGroup(fz_context* ctx, pdf_document* doc, bool onScreen, bool onPrint)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* props = pdf_dict_get(ctx, root, PDF_NAME(OCProperties));
    if (!pdf_is_dict(ctx, props))
        props = pdf_dict_put_dict(ctx, root, PDF_NAME(OCProperties), 2);
    pdf_obj* groups = pdf_dict_get(ctx, props, PDF_NAME(OCGs));
    if (!pdf_is_array(ctx, groups))
        groups = pdf_dict_put_array(ctx, props, PDF_NAME(OCGs), 1);
    for (int i = 0; i < pdf_array_len(ctx, groups); ++i) {
        pdf_obj* g = pdf_array_get(ctx, groups, i);
        if (SameVisibility(ctx, g, onScreen, onPrint))
            return g;
    }

    pdf_obj* dict = pdf_new_dict(ctx, doc, 4);
    pdf_obj* group = nullptr;
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(OCG));
        pdf_dict_put_text_string(ctx, dict, PDF_NAME(Name), "Watermark");
        pdf_obj* usage = pdf_dict_put_dict(ctx, dict, PDF_NAME(Usage), 2);
        pdf_dict_puts(ctx, pdf_dict_put_dict(ctx, usage, PDF_NAME(View), 1), "ViewState",
                      onScreen ? PDF_NAME(ON) : PDF_NAME(OFF));
        pdf_dict_puts(ctx, pdf_dict_put_dict(ctx, usage, PDF_NAME(Print), 1), "PrintState",
                      onPrint ? PDF_NAME(ON) : PDF_NAME(OFF));
        pdf_obj* arr = pdf_new_array(ctx, doc, 2);
        pdf_dict_puts_drop(ctx, dict, kVisibilityKey, arr);
        pdf_array_push_int(ctx, arr, onScreen ? 1 : 0);
        pdf_array_push_int(ctx, arr, onPrint ? 1 : 0);
        group = pdf_add_object(ctx, doc, dict);
    }
    fz_always(ctx) pdf_drop_obj(ctx, dict); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);

    fz_try(ctx)
    {
        pdf_array_push(ctx, groups, group);
        // The default configuration shows the group as on screen (readers that ignore usage),
        // and its auto states switch it for viewing and for printing.
        pdf_obj* d = pdf_dict_get(ctx, props, PDF_NAME(D));
        if (!pdf_is_dict(ctx, d))
            d = pdf_dict_put_dict(ctx, props, PDF_NAME(D), 4);
        pdf_obj* order = pdf_dict_get(ctx, d, PDF_NAME(Order));
        if (!pdf_is_array(ctx, order))
            order = pdf_dict_put_array(ctx, d, PDF_NAME(Order), 1);
        pdf_array_push(ctx, order, group);
        if (!onScreen) {
            pdf_obj* off = pdf_dict_get(ctx, d, PDF_NAME(OFF));
            if (!pdf_is_array(ctx, off))
                off = pdf_dict_put_array(ctx, d, PDF_NAME(OFF), 1);
            pdf_array_push(ctx, off, group);
        }
        pdf_obj* as = pdf_dict_get(ctx, d, PDF_NAME(AS));
        if (!pdf_is_array(ctx, as))
            as = pdf_dict_put_array(ctx, d, PDF_NAME(AS), 2);
        AddAutoState(ctx, doc, as, PDF_NAME(View), group);
        AddAutoState(ctx, doc, as, PDF_NAME(Print), group);
        // The library reads the groups once; let it read them again.
        ForgetLayers(ctx, doc);
    }
    fz_always(ctx) pdf_drop_obj(ctx, group); // by hand: a longjmp skips holders
    fz_catch(ctx) fz_rethrow(ctx);
    return group; // owned by the catalog's array
}

} // namespace mu::design
