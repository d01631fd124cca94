#pragma once
// One picture decoded on a thread of its own, in a library context of its own
// (mu::DetachedContext), from a document of its own holding a compressed copy of it: nothing the
// decoding touches belongs to a document, a view or the engine's contexts. Whoever waits for it
// may stop waiting at any time (a worker stopped, a tab closed, the program quitting): the library
// call, which no cookie stops, then runs to its end and the picture is let go, unless the process
// ends first. A document's workers share its decodings (mu::PictureDecodings): two views
// recording one page decode its picture once, and a change that left the picture as it was does
// not have it decoded again.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mu {

class PictureDecoding {
public:
    // Starts decoding `picture` of `doc`, both made for this decoding alone on the calling thread
    // (references handed over; dropped by the decoding, also when it cannot start). `input` is
    // what the copy holds, by which others find the decoding. Null when no context or thread could be had.
    // `droppedCount`, when given, counts the decodings dropped unstarted (for the tests).
    static std::shared_ptr<PictureDecoding> Start(fz_context* ctx, pdf_document* doc, pdf_obj* picture,
                                                  std::string input,
                                                  std::shared_ptr<std::atomic<int>> droppedCount = nullptr);
    ~PictureDecoding();
    PictureDecoding(const PictureDecoding&) = delete;
    PictureDecoding& operator=(const PictureDecoding&) = delete;

    const std::string& Input() const { return m_input; }
    // Waits until the picture is decoded, or *stop is raised or `giveUp` answers true (looked at
    // every few milliseconds): the picture, a reference kept for `ctx`, or null (given up, or the
    // picture could not be decoded).
    fz_image* Wait(fz_context* ctx, const std::atomic<int>* stop, const std::function<bool()>& giveUp);
    // Whether the decoding ended without decoding: nobody held it any more when its turn came.
    bool Dropped();
    // For the tests: whether the decoding has ended, and how many waits for it began so far.
    bool Ended();
    int WaitsBegun();

private:
    PictureDecoding(std::string input, std::shared_ptr<std::atomic<int>> droppedCount)
        : m_input(std::move(input)), m_droppedCount(std::move(droppedCount))
    {
    }
    void Run(const std::shared_ptr<PictureDecoding>& self);

    DetachedContext m_ctx;
    pdf_document* m_doc = nullptr; // the copy's, dropped with m_ctx
    pdf_obj* m_picture = nullptr;
    const std::string m_input;
    std::mutex m_guard;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_dropped = false;
    int m_waits = 0;
    const std::shared_ptr<std::atomic<int>> m_droppedCount;
    fz_image* m_image = nullptr; // once done; dropped with m_ctx
};

// The decodings of one document under way or kept by someone, found by what they decode.
class PictureDecodings {
public:
    // The decoding of `input`: one under way or done that someone still holds (and that was not
    // dropped), else one started by `start` (which may answer null) and handed the count of
    // dropped decodings.
    std::shared_ptr<PictureDecoding>
    FindOrStart(const std::string& input,
                const std::function<std::shared_ptr<PictureDecoding>(std::shared_ptr<std::atomic<int>>)>& start);
    // For the tests: those someone holds, how many were started so far, and how many of those
    // were dropped unstarted.
    std::vector<std::shared_ptr<PictureDecoding>> Held();
    int Started();
    int Dropped() const { return m_dropped->load(); }

private:
    std::mutex m_guard;
    std::vector<std::weak_ptr<PictureDecoding>> m_decodings;
    int m_started = 0;
    // Shared with the decodings, which may end after the document.
    const std::shared_ptr<std::atomic<int>> m_dropped = std::make_shared<std::atomic<int>>(0);
};

} // namespace mu
