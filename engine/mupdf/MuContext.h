#pragma once
// The library context: one base context made by PDF_LoadSDK, with real locks, and one clone per
// thread that uses the engine (the loading thread too). Errors thrown by the library become mu::Error.
//
// fz_try/fz_catch use setjmp/longjmp: code run inside mu::Call must hold no C++ object with a
// destructor, and must not throw C++ exceptions.

#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

namespace mu {

struct Error : std::runtime_error {
    int code;
    Error(int c, const std::string& what) : std::runtime_error(what), code(c) {}
};

// Null when the engine is not loaded.
fz_context* BaseContext();

// The calling thread's context: a clone of the base context, made on first use and dropped at
// thread exit. While the thread works for a document, its store is that document's
// (engine/mupdf/MuStore.h). Throws when not loaded.
fz_context* Ctx();

// A library context apart from the engine's, for work that nobody may wait for and that may
// outlive the documents, the engine's contexts and the program's objects (a picture's decoding
// given up by its worker, ended by the process's exit at the latest): a store, fonts and document
// handlers of its own; the engine's colour spaces (counted references: what it makes draws as
// what the documents' contexts make) and its locks, which are never destroyed. What it warns of
// goes nowhere. Made from the calling thread's context, then used by one thread at a time; dropped
// by whichever thread holds it last. Empty when the engine is not loaded or memory ran out.
class DetachedContext {
public:
    DetachedContext();
    ~DetachedContext();
    DetachedContext(const DetachedContext&) = delete;
    DetachedContext& operator=(const DetachedContext&) = delete;

    fz_context* get() const { return m_ctx; }
    explicit operator bool() const { return m_ctx != nullptr; }

private:
    fz_context* m_ctx = nullptr;
};

// For the tests: while this lives, the JPEG 2000 pictures that detached contexts decode wait at
// their start, for their turn (DetachedDecodingTurn).
class DetachedDecodersHeld {
public:
    DetachedDecodersHeld();
    ~DetachedDecodersHeld();
    DetachedDecodersHeld(const DetachedDecodersHeld&) = delete;
    DetachedDecodersHeld& operator=(const DetachedDecodersHeld&) = delete;

private:
    std::mutex* m_lock;
};

// Held by a picture's decoding in a detached context for as long as it decodes. The library
// decodes one JPEG 2000 picture at a time in the whole process; a decoding that waited for its
// turn here looks, once it has it, whether anybody still wants its picture (mu::PictureDecoding).
std::mutex& DetachedDecodingTurn();

// While *stop is set, the calling thread's large allocations (a decoded or converted picture:
// kStoppedBlock and more) fail, so the library's long uninterruptible steps (decoding a large
// image, converting an indexed one to its base colours, scaling it) end at their next picture
// instead of running to the end of the band. For threads whose work is only thrown away once
// stopped: a failure there empties the library's store. Null clears it.
constexpr size_t kStoppedBlock = 1u << 20;
void RefuseLargeBlocksWhen(const std::atomic<bool>* stop);

// Soft cap on the resource stores of the open documents together (decoded images, fonts), in
// bytes; MuStore.h shares it out, and keeps documents opened for a moment beside it. The viewer
// keeps its own pictures of what it shows, so the stores need room for the pages being drawn, not
// for the documents: a larger cap only grows the program while a reader pages through a photo
// book.
constexpr size_t kStoreLimit = 96u << 20;

// Whether the program is ending: from PDF_StopRendering to the last unload. What is let go of
// meanwhile is left to the process's end (MuListDisposal.h), and freed memory is not handed back.
bool ProgramEnding();

// Hands the memory the C library holds freed back to the system. It keeps freed blocks for reuse
// (all its arenas, at any place in them, not only at their tops): after a document closes, the
// program would otherwise stay about as large as it was with the document open (measured: 5 MB of
// blocks in use and 220 MB held free after closing 20 manuals).
void GiveBackFreedMemory();

// Runs `f` inside fz_try; a library error is rethrown as mu::Error after fz_catch.
template <class F> void Call(fz_context* ctx, F&& f)
{
    volatile int failed = 0; // set after a longjmp: kept out of registers
    fz_try(ctx) { f(); }
    fz_catch(ctx) { failed = 1; }
    if (failed)
        throw Error(fz_caught(ctx), fz_caught_message(ctx));
}

// Like Call, but answers false instead of throwing.
template <class F> bool TryCall(fz_context* ctx, F&& f)
{
    volatile int failed = 0; // set after a longjmp: kept out of registers
    fz_try(ctx) { f(); }
    fz_catch(ctx) { failed = 1; }
    return !failed;
}

} // namespace mu
