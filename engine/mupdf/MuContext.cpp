#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuListDisposal.h"

#include "engine/EngineLog.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/MuPageExtensions.h"
#include "engine/mupdf/MuStore.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "engine/mupdf/viewer/ViewerRenderQueue.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <openjpeg.h>

// The library's own set-up of a context's glyph cache; exported but not in its public headers.
extern "C" {
void fz_new_glyph_cache_context(fz_context* ctx);
void fz_drop_glyph_cache_context(fz_context* ctx); // by hand: the library's own, declared here
struct fz_colorspace_context* fz_keep_colorspace_context(fz_context* ctx);
void fz_drop_colorspace_context(fz_context* ctx); // by hand: the library's own, declared here
// Around its JPEG 2000 decoder: takes FZ_LOCK_FREETYPE and names the context the decoder's
// allocation functions use (one global for every thread).
void opj_lock(fz_context* ctx);
void opj_unlock(fz_context* ctx);
}

namespace {

// Process-wide library state. The locks outlive every context (clones may be dropped after the
// base context at thread exit), so the state is never destroyed.
struct EngineState {
    std::mutex guard;
    std::mutex locks[FZ_LOCK_MAX];
    fz_locks_context lockContext{};
    // The detached contexts' locks (mu::DetachedContext): the engine's, except where their fonts'
    // lock may be their own (DetachedFontLock).
    std::mutex detachedFontLock;
    fz_locks_context detachedLocks{};
    std::mutex detachedDecodingTurn;
    fz_context* base = nullptr;
    int loadCount = 0;
    unsigned generation = 0;
    MuPageExtensions extensions;
    // The program is ending (PDF_StopRendering) until the last unload: closed documents leave
    // their freed memory to the process's end instead of making it wait for the allocator's walk.
    std::atomic<bool> keepFreed{false};
};

EngineState& SharedEngineState()
{
    static EngineState* state = new EngineState;
    return *state;
}

void LockFn(void* user, int lock) { static_cast<EngineState*>(user)->locks[lock].lock(); }
void UnlockFn(void* user, int lock) { static_cast<EngineState*>(user)->locks[lock].unlock(); }

void LockDetachedFn(void* user, int lock)
{
    auto* s = static_cast<EngineState*>(user);
    (lock == FZ_LOCK_FREETYPE ? s->detachedFontLock : s->locks[lock]).lock();
}
void UnlockDetachedFn(void* user, int lock)
{
    auto* s = static_cast<EngineState*>(user);
    (lock == FZ_LOCK_FREETYPE ? s->detachedFontLock : s->locks[lock]).unlock();
}

bool RefusingLargeBlocks();

// A thread whose work is thrown away once the program ends (RefuseLargeBlocksWhen) fails by
// design from then on: those failures are not logged. A mesh shading drawn then fails to grow its
// colour cache at every vertex: thousands of log lines at every quit, each written and flushed
// while the quit waits for the drawing to end.
//
// The library counts a warning said again on one context and later says only "... repeated N
// times...", which in a log written by many threads at once names nothing: it goes out with the
// warning it counts. Each thread has a context of its own (Ctx), so the last warning is the
// thread's; a plain buffer, as the context's last flush may come after other thread-locals died.
void WarningFn(void*, const char* message)
{
    thread_local char t_lastWarning[256] = {};
    if (RefusingLargeBlocks())
        return;
    message = message ? message : "";
    static constexpr char repeated[] = "... repeated ";
    if (strncmp(message, repeated, sizeof repeated - 1) == 0 && t_lastWarning[0]) {
        const int times = atoi(message + sizeof repeated - 1);
        EngineLogMessage(EngineLogLevel::Warning,
                         std::string(t_lastWarning) + " (repeated " + std::to_string(times) + " times)");
        return;
    }
    snprintf(t_lastWarning, sizeof t_lastWarning, "%s", message);
    EngineLogMessage(EngineLogLevel::Warning, message);
}
void ErrorFn(void*, const char* message)
{
    if (!RefusingLargeBlocks())
        EngineLogMessage(EngineLogLevel::Error, message ? message : "");
}

void InstallCallbacks(fz_context* ctx)
{
    fz_set_warning_callback(ctx, WarningFn, nullptr);
    fz_set_error_callback(ctx, ErrorFn, nullptr);
}

// A clone has a glyph cache of its own, behind a lock of its own: the library looks every glyph
// up in the cache under that lock, so with one cache shared by all threads the workers drawing
// text pages side by side mostly waited for one another (the print preview drew its sheets
// faster on one worker than on five). Everything else, and the other locks, are the base's.
struct ThreadClone {
    fz_context* ctx = nullptr;
    unsigned generation = 0;
    std::mutex glyphCacheLock;
    ~ThreadClone()
    {
        if (ctx)
            fz_drop_context(ctx); // by hand: a context, which holders need
    }
};
thread_local ThreadClone t_clone;

void LockCloneFn(void* user, int lock)
{
    if (lock == FZ_LOCK_GLYPHCACHE)
        static_cast<ThreadClone*>(user)->glyphCacheLock.lock();
    else
        SharedEngineState().locks[lock].lock();
}

void UnlockCloneFn(void* user, int lock)
{
    if (lock == FZ_LOCK_GLYPHCACHE)
        static_cast<ThreadClone*>(user)->glyphCacheLock.unlock();
    else
        SharedEngineState().locks[lock].unlock();
}

// Gives a fresh clone its own glyph cache and the lock that guards it. Where memory for the cache
// runs out, the clone keeps the shared cache and the shared locks.
void GiveOwnGlyphCache(fz_context* clone, ThreadClone* owner)
{
    fz_glyph_cache* shared = clone->glyph_cache;
    if (!mu::TryCall(clone, [&] { fz_new_glyph_cache_context(clone); }) || clone->glyph_cache == shared)
        return;
    fz_glyph_cache* own = clone->glyph_cache;
    // Give back the clone's reference to the shared cache, under the shared lock.
    clone->glyph_cache = shared;
    fz_drop_glyph_cache_context(clone); // by hand: the clone's share of the cache
    clone->glyph_cache = own;
    clone->locks.user = owner;
    clone->locks.lock = LockCloneFn;
    clone->locks.unlock = UnlockCloneFn;
}

} // namespace

namespace mu {

fz_context* BaseContext()
{
    std::lock_guard lock(SharedEngineState().guard);
    return SharedEngineState().base;
}

fz_context* Ctx()
{
    // The loading thread works in a clone too: a thread puts a document's store in its context
    // while it works for that document (MuStore.h), and clones copy the base context's store.
    EngineState& s = SharedEngineState();
    fz_context* base;
    unsigned generation;
    {
        std::lock_guard lock(s.guard);
        base = s.base;
        generation = s.generation;
    }
    if (!base)
        throw Error(FZ_ERROR_GENERIC, "the PDF engine is not loaded");
    if (t_clone.ctx && t_clone.generation != generation) {
        fz_drop_context(t_clone.ctx); // by hand: a context, which holders need
        t_clone.ctx = nullptr;
    }
    if (!t_clone.ctx) {
        fz_context* clone = fz_clone_context(base);
        if (!clone)
            throw Error(FZ_ERROR_MEMORY, "cannot clone the PDF engine context");
        InstallCallbacks(clone);
        GiveOwnGlyphCache(clone, &t_clone);
        t_clone.ctx = clone;
        t_clone.generation = generation;
    }
    return t_clone.ctx;
}

} // namespace mu

namespace {

// The library grows a document's object table by one entry for each new object, each time a
// realloc of the whole table, which the C library can seldom extend where it stands: past a few
// thousand objects the copies cost more than the objects (a stamp on every page of a long
// document and the undo copies of those pages). A large block that grows by a little gets half its
// size again as room, so such a table is copied a few times in a command, not once per object.
// Blocks that grow by doubling (buffers), small blocks and real shrinks go to the C library as
// they are.
thread_local const std::atomic<bool>* t_refuseLarge = nullptr;

bool RefusingLargeBlocks() { return t_refuseLarge && t_refuseLarge->load(); }
bool Refused(size_t size) { return size >= mu::kStoppedBlock && RefusingLargeBlocks(); }

void* Malloc(void*, size_t size) { return Refused(size) ? nullptr : std::malloc(size); }

void* Realloc(void*, void* old, size_t size)
{
    if (Refused(size))
        return nullptr;
#ifdef __GLIBC__
    constexpr size_t kLarge = 16 * 1024;
    if (old && size > kLarge) {
        const size_t room = malloc_usable_size(old);
        if (size <= room && size >= room - room / 3)
            return old;
        if (size > room && size < room + room / 8 && size < std::numeric_limits<size_t>::max() / 2) {
            if (void* grown = std::realloc(old, size + size / 2))
                return grown;
        }
    }
#endif
    return std::realloc(old, size);
}

void Free(void*, void* block) { std::free(block); }

const fz_alloc_context kAllocator = {nullptr, Malloc, Realloc, Free};

// The library allocates and frees a page's worth of small blocks for every page it reads (text
// pools, parsed objects, zlib state), each under its one allocation lock that every thread
// shares. With the C library's defaults each free at the top of a thread's heap gives the pages
// back to the system and the next page faults them in again; giving them back flushes every
// core's address cache while the lock is held, so all the library's threads wait (1,000 text
// pages counted on one thread: 3-5 s, 0.6-1.1 s with the memory kept). Up to 4 MB stays free at
// the top of each heap (16 MB raised the peak of paging runs by up to 10 MB); blocks of 4 MB and
// more (decoded images) are mapped on their own and still go back at once.
// Each thread's heap (an arena) keeps that much at its top for good: nothing but the thread's own
// frees at the top gives it back, not even a trim. Left alone the C library makes up to eight
// arenas a core as threads come and go with documents (63 after 20 documents opened and closed,
// 62 MB held at their tops); the library's own allocations are serialised under its allocation
// lock anyway, so eight arenas cost the drawing threads nothing measurable (paging 300 pages:
// 13.3 s with eight, 13.5 s without a limit, 14.8 s with four, load 17-30).
void KeepFreedMemory()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 4 << 20);
        mallopt(M_ARENA_MAX, 8);
    });
#endif
}

} // namespace

bool mu::ProgramEnding() { return SharedEngineState().keepFreed.load(); }

void mu::GiveBackFreedMemory()
{
#ifdef __GLIBC__
    if (!ProgramEnding())
        malloc_trim(0);
#endif
}

namespace {

int LoadBaseContext()
{
    EngineState& s = SharedEngineState();
    std::lock_guard lock(s.guard);
    if (s.loadCount > 0) {
        ++s.loadCount;
        return 1;
    }
    KeepFreedMemory();
    s.lockContext.user = &s;
    s.lockContext.lock = LockFn;
    s.lockContext.unlock = UnlockFn;
    fz_context* ctx = fz_new_context(&kAllocator, &s.lockContext, mu::kSharedStoreLimit);
    if (!ctx)
        return 0;
    InstallCallbacks(ctx);
    int ok = 1;
    fz_try(ctx) { fz_register_document_handlers(ctx); }
    fz_catch(ctx) { ok = 0; }
    if (!ok) {
        fz_drop_context(ctx); // by hand: a context, which holders need
        return 0;
    }
    s.base = ctx;
    ++s.generation;
    s.loadCount = 1;
    return 2;
}

} // namespace

namespace {

// A detached context's store: the picture it decodes is handed over, not kept there.
constexpr size_t kDetachedStoreLimit = 1u << 20;

// The library decodes a JPEG 2000 picture under its fonts' lock (FZ_LOCK_FREETYPE), held for the
// whole picture, because it can route the decoder's allocations through one global context set
// under that lock; so every context in use must then share that lock. A decoder built as a
// library of its own allocates with the C library and never reads that global: then the detached
// contexts take a fonts' lock of their own, and a decoding nobody waits for does not hold up the
// fonts of the documents (a closing tab drops them under that lock). Probed once, with the engine
// loaded: one of the decoder's allocations made with a counting context set as that global.
struct ProbeCount {
    std::atomic<int> allocations{0};
};
void* ProbeMalloc(void* user, size_t size)
{
    ++static_cast<ProbeCount*>(user)->allocations;
    return std::malloc(size);
}
void* ProbeRealloc(void* user, void* old, size_t size)
{
    ++static_cast<ProbeCount*>(user)->allocations;
    return std::realloc(old, size);
}
void ProbeFree(void*, void* block) { std::free(block); }

bool DecoderAllocatesThroughContexts(EngineState& s)
{
    ProbeCount count;
    const fz_alloc_context alloc = {&count, ProbeMalloc, ProbeRealloc, ProbeFree};
    fz_context* probe = fz_new_context(&alloc, &s.lockContext, kDetachedStoreLimit);
    if (!probe)
        return true;
    count.allocations = 0;
    opj_image_cmptparm_t component{};
    component.dx = component.dy = 1;
    component.w = component.h = 1;
    component.prec = 8;
    opj_lock(probe);
    opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
    const bool made = image != nullptr;
    opj_image_destroy(image);
    opj_unlock(probe);
    const bool through = !made || count.allocations.load() > 0;
    fz_drop_context(probe); // by hand: a context, which holders need
    return through;
}

// The detached contexts' fonts' lock: their own where the decoder allows it.
void SetDetachedLocks(EngineState& s)
{
    static std::once_flag once;
    std::call_once(once, [&s] {
        const bool shared = DecoderAllocatesThroughContexts(s);
        s.detachedLocks.user = &s;
        s.detachedLocks.lock = shared ? LockFn : LockDetachedFn;
        s.detachedLocks.unlock = shared ? UnlockFn : UnlockDetachedFn;
    });
}

void WarnNowhere(void*, const char*) {}

} // namespace

namespace mu {

DetachedContext::DetachedContext()
{
    fz_context* from = nullptr;
    try {
        from = Ctx();
    } catch (const Error&) {
        return;
    }
    EngineState& s = SharedEngineState();
    SetDetachedLocks(s);
    fz_context* ctx = fz_new_context(&kAllocator, &s.detachedLocks, kDetachedStoreLimit);
    if (!ctx)
        return;
    fz_set_warning_callback(ctx, WarnNowhere, nullptr);
    fz_set_error_callback(ctx, WarnNowhere, nullptr);
    // The engine's colour spaces in place of its own: a picture made here draws as one made by
    // a document's context (the library compares colour spaces by address).
    fz_drop_colorspace_context(ctx); // by hand: the context's own, replaced
    ctx->colorspace = fz_keep_colorspace_context(from);
    m_ctx = ctx;
}

DetachedContext::~DetachedContext()
{
    if (m_ctx)
        fz_drop_context(m_ctx); // by hand: a context, which holders need
}

DetachedDecodersHeld::DetachedDecodersHeld() : m_lock(&DetachedDecodingTurn()) { m_lock->lock(); }

DetachedDecodersHeld::~DetachedDecodersHeld() { m_lock->unlock(); }

std::mutex& DetachedDecodingTurn() { return SharedEngineState().detachedDecodingTurn; }

} // namespace mu

namespace mu {

void RefuseLargeBlocksWhen(const std::atomic<bool>* stop) { t_refuseLarge = stop; }

} // namespace mu

int PDF_LoadSDK()
{
    const int result = LoadBaseContext();
    if (result == 2)
        MuInstallTextAndAnnotMakers(); // outside the state lock: it registers through it
    return result ? 1 : 0;
}

void PDF_UnLoadSDK()
{
    EngineState& s = SharedEngineState();
    {
        std::lock_guard lock(s.guard);
        if (s.loadCount == 0)
            return;
        if (s.loadCount > 1) {
            --s.loadCount;
            return;
        }
    }
    // The last unload: the lists let go of are deleted while the context is still there (outside
    // the state's lock, which the disposal thread's first engine call takes).
    mu::EndDisposal();
    mu::LeaveAllOpenDocuments(); // outside the state's lock too: a rebalance takes it inside its own
    std::lock_guard lock(s.guard);
    if (s.loadCount == 0 || --s.loadCount > 0)
        return;
    if (t_clone.ctx) {
        fz_drop_context(t_clone.ctx); // by hand: a context, which holders need
        t_clone.ctx = nullptr;
    }
    fz_drop_context(s.base); // by hand: a context, which holders need
    s.base = nullptr;
    ++s.generation;
    s.keepFreed.store(false);
}

void PDF_StopRendering()
{
    vorel::viewer::ViewerRenderQueue::HaltAll();
    SharedEngineState().keepFreed.store(true);
}

bool PDF_RenderingStopped() { return vorel::viewer::ViewerRenderQueue::AllHalted(); }

int PDF_IsSDKLoaded()
{
    std::lock_guard lock(SharedEngineState().guard);
    return SharedEngineState().base != nullptr;
}

void MuSetPageExtensions(const MuPageExtensions& ext)
{
    std::lock_guard lock(SharedEngineState().guard);
    SharedEngineState().extensions = ext;
}

MuPageExtensions MuGetPageExtensions()
{
    std::lock_guard lock(SharedEngineState().guard);
    return SharedEngineState().extensions;
}
