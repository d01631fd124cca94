#pragma once
// Owns one reference to a library object and drops it when it goes out of scope.
//
// Declare the holder outside mu::Call and fill it inside: a library error unwinds the lambda by
// longjmp, which runs no destructor, but it ends in a C++ throw that leaves the holder's scope
// normally. Never declare a holder inside fz_try or inside a mu::Call lambda.
//
//     mu::Owned<fz_buffer> buf(ctx);
//     mu::Call(ctx, [&] { buf.reset(fz_new_buffer(ctx, 1024)); ... });
//     return buf.release(); // hands the reference over instead of dropping it

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuPdf.h"

#include <type_traits>
#include <utility>

namespace mu {

// Drops a reference to a document. Its items leave the library's resource store first: the store
// is shared by every document, and a look-up by a key that is not an indirect object compares keys
// by content, reading the objects of the documents the other keys come from. A document freed on
// one thread while another thread looked up its own resources crashed the look-up; with the items
// gone first, no key of a document outlives its objects. (The items of a document other holders
// still use are made again on their next use.)
inline void DropPdfDocument(fz_context* ctx, pdf_document* doc)
{
    if (!doc)
        return;
    pdf_empty_store(ctx, doc);
    pdf_drop_document(ctx, doc);
}

// How each kind of object is dropped.
template <class T> struct Dropper;
#define VOREL_MU_DROPPER(T, drop)                                                                                      \
    template <> struct Dropper<T> {                                                                                    \
        static void Drop(fz_context* ctx, T* p) { drop(ctx, p); }                                                      \
    }
VOREL_MU_DROPPER(pdf_obj, pdf_drop_obj);
VOREL_MU_DROPPER(pdf_document, DropPdfDocument);
VOREL_MU_DROPPER(pdf_annot, pdf_drop_annot);
VOREL_MU_DROPPER(fz_buffer, fz_drop_buffer);
VOREL_MU_DROPPER(fz_pixmap, fz_drop_pixmap);
VOREL_MU_DROPPER(fz_image, fz_drop_image);
VOREL_MU_DROPPER(fz_stext_page, fz_drop_stext_page);
VOREL_MU_DROPPER(fz_page, fz_drop_page);
VOREL_MU_DROPPER(fz_font, fz_drop_font);
VOREL_MU_DROPPER(fz_path, fz_drop_path);
VOREL_MU_DROPPER(fz_text, fz_drop_text);
VOREL_MU_DROPPER(fz_stroke_state, fz_drop_stroke_state);
VOREL_MU_DROPPER(fz_stream, fz_drop_stream);
VOREL_MU_DROPPER(fz_colorspace, fz_drop_colorspace);
VOREL_MU_DROPPER(fz_display_list, fz_drop_display_list);
// A device, an output or a processor must be closed (which may throw) before its holder drops it.
VOREL_MU_DROPPER(fz_device, fz_drop_device);
VOREL_MU_DROPPER(fz_output, fz_drop_output);
VOREL_MU_DROPPER(pdf_processor, pdf_drop_processor);
VOREL_MU_DROPPER(pdf_cmap, pdf_drop_cmap);
VOREL_MU_DROPPER(pdf_graft_map, pdf_drop_graft_map);
#undef VOREL_MU_DROPPER
// A PDF page is the library's page underneath.
template <> struct Dropper<pdf_page> {
    static void Drop(fz_context* ctx, pdf_page* p) { fz_drop_page(ctx, &p->super); }
};

template <class T> class Owned {
public:
    explicit Owned(fz_context* ctx, T* p = nullptr) : m_ctx(ctx), m_p(p) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : m_ctx(other.m_ctx), m_p(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            reset(other.m_p);
            m_ctx = other.m_ctx;
            other.m_p = nullptr;
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    T* get() const { return m_p; }
    operator T*() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Drops what it held and takes p (whose reference it now owns).
    void reset(T* p = nullptr)
    {
        T* old = std::exchange(m_p, p);
        if (old)
            Dropper<T>::Drop(m_ctx, old);
    }
    // Gives up the reference without dropping it; the caller owns it now.
    [[nodiscard]] T* release() { return std::exchange(m_p, nullptr); }

private:
    fz_context* m_ctx;
    T* m_p;
};

// Owns one reference to a buffer kept beyond the call that made it (an undo step's content) and
// let go by whichever thread ends its keeper, also one that has no context of its own. Dropping
// a buffer only takes the shared allocation lock and frees memory, which the base context may do
// on any thread; once the engine is unloaded nothing is dropped (nor needs to be).
template <class T> class BaseOwned {
    static_assert(std::is_same_v<T, fz_buffer>, "only objects whose drop just frees memory");

public:
    BaseOwned() = default;
    ~BaseOwned() { reset(); }
    BaseOwned(const BaseOwned&) = delete;
    BaseOwned& operator=(const BaseOwned&) = delete;

    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Drops what it held and takes p (whose reference it now owns).
    void reset(T* p = nullptr)
    {
        T* old = std::exchange(m_p, p);
        if (fz_context* base = old ? BaseContext() : nullptr)
            Dropper<T>::Drop(base, old);
    }

private:
    T* m_p = nullptr;
};

} // namespace mu
