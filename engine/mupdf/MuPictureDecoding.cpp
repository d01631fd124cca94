#include "engine/mupdf/MuPictureDecoding.h"

#include "engine/mupdf/MuOwned.h"
#include <chrono>
#include <system_error>
#include <thread>

namespace mu {

std::shared_ptr<PictureDecoding> PictureDecoding::Start(fz_context* ctx, pdf_document* doc, pdf_obj* picture,
                                                        std::string input,
                                                        std::shared_ptr<std::atomic<int>> droppedCount)
{
    // Until the decoding holds them, the copy's references are the caller's context's to drop.
    Owned<pdf_document> ownDoc(ctx, doc);
    Owned<pdf_obj> ownPicture(ctx, picture);
    std::shared_ptr<PictureDecoding> decoding(new PictureDecoding(std::move(input), std::move(droppedCount)));
    if (!decoding->m_ctx)
        return nullptr;
    decoding->m_doc = ownDoc.release();
    decoding->m_picture = ownPicture.release();
    try {
        // Never joined: whoever waits may give up, and the program may end while it runs. It
        // holds the decoding, which holds all it touches.
        std::thread([decoding] { decoding->Run(decoding); }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return decoding;
}

PictureDecoding::~PictureDecoding()
{
    fz_context* ctx = m_ctx.get();
    if (!ctx)
        return;
    // Dropped by whichever thread held the decoding last; the context is that thread's alone now.
    // In this order: the picture, the copy's object, its document.
    Owned<pdf_document> doc(ctx, m_doc);
    Owned<pdf_obj> picture(ctx, m_picture);
    Owned<fz_image> image(ctx, m_image);
}

void PictureDecoding::Run(const std::shared_ptr<PictureDecoding>& self)
{
    fz_context* ctx = m_ctx.get();
    fz_image* image = nullptr;
    {
        // One decoding at a time, as the decoder runs them anyway. Those given up by all while
        // they waited (a hidden tab's pages, a stopped worker's) are dropped when their turn
        // comes, so that the pictures still wanted are not decoded after them. Nobody else holds
        // it: a search for it (FindOrStart) sees it dropped, under the guard.
        const std::lock_guard turn(DetachedDecodingTurn());
        bool wanted = true;
        {
            const std::lock_guard lock(m_guard);
            if (self.use_count() == 1) {
                wanted = false;
                m_dropped = true;
            }
        }
        if (wanted)
            TryCall(ctx, [&] { image = pdf_load_image(ctx, m_doc, m_picture); });
        else if (m_droppedCount)
            ++*m_droppedCount;
    }
    // The context's store keeps nothing of the picture: it lives on only in those it is handed to.
    TryCall(ctx, [&] { fz_empty_store(ctx); });
    {
        const std::lock_guard lock(m_guard);
        m_image = image;
        m_done = true;
    }
    m_ended.notify_all();
}

fz_image* PictureDecoding::Wait(fz_context* ctx, const std::atomic<int>* stop, const std::function<bool()>& giveUp)
{
    constexpr auto kLook = std::chrono::milliseconds(2);
    std::unique_lock lock(m_guard);
    ++m_waits;
    while (!m_done) {
        if ((stop && stop->load(std::memory_order_relaxed)) || (giveUp && giveUp()))
            return nullptr;
        m_ended.wait_for(lock, kLook);
    }
    return m_image ? fz_keep_image(ctx, m_image) : nullptr;
}

bool PictureDecoding::Dropped()
{
    const std::lock_guard lock(m_guard);
    return m_dropped;
}

bool PictureDecoding::Ended()
{
    const std::lock_guard lock(m_guard);
    return m_done;
}

int PictureDecoding::WaitsBegun()
{
    const std::lock_guard lock(m_guard);
    return m_waits;
}

std::shared_ptr<PictureDecoding> PictureDecodings::FindOrStart(
    const std::string& input,
    const std::function<std::shared_ptr<PictureDecoding>(std::shared_ptr<std::atomic<int>>)>& start)
{
    const std::lock_guard lock(m_guard);
    std::erase_if(m_decodings, [](const std::weak_ptr<PictureDecoding>& d) { return d.expired(); });
    for (const std::weak_ptr<PictureDecoding>& weak : m_decodings)
        if (std::shared_ptr<PictureDecoding> d = weak.lock(); d && d->Input() == input && !d->Dropped())
            return d;
    std::shared_ptr<PictureDecoding> started = start(m_dropped);
    if (started) {
        m_decodings.push_back(started);
        ++m_started;
    }
    return started;
}

std::vector<std::shared_ptr<PictureDecoding>> PictureDecodings::Held()
{
    const std::lock_guard lock(m_guard);
    std::vector<std::shared_ptr<PictureDecoding>> held;
    for (const std::weak_ptr<PictureDecoding>& weak : m_decodings)
        if (std::shared_ptr<PictureDecoding> d = weak.lock())
            held.push_back(std::move(d));
    return held;
}

int PictureDecodings::Started()
{
    const std::lock_guard lock(m_guard);
    return m_started;
}

} // namespace mu
