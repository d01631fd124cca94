#pragma once
// The library's resource store (fonts, pictures, shadings, colour spaces, functions) of one
// document. The library finds a resource keyed by a direct dictionary by comparing its content,
// and references inside by number only, whatever file they belong to: with one store shared by
// every open file, a page would draw, print and check typing with a font or gradient another file
// had loaded, and keep it after that file closed and freed its parts. So each document keeps its
// resources in a store of its own, which the threads working for it put in their context for as
// long as they do (StoreScope, and the document's lock, MuDocMutex).
//
// Budget: the documents that stay open (a tab's, JoinOpenDocuments) share kStoreLimit less what
// work for no document keeps (kSharedStoreLimit) in equal parts, each at least kLeastStoreShare.
// When their number changes, a store above its new share is let go at once; a document takes a
// store at its share on its next use. A document opened for a moment (a file's thumbnail, a batch
// input, a source of pages or of a design, a preview's copy) keeps to kMomentaryStoreShare of its
// own, outside that budget: its opening and closing never empties an open document's store, and
// only a few are open at once (one per thread that opens them).

#include "engine/mupdf/MuPdf.h"
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace mu {

constexpr size_t kSharedStoreLimit = 8u << 20;
constexpr size_t kLeastStoreShare = 4u << 20;
// Room for the fonts and pictures of the page or two such a document draws.
constexpr size_t kMomentaryStoreShare = 16u << 20;

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // From now on the store takes its share of the open documents' budget, and the others' shares
    // shrink: the document stays open.
    void JoinOpenDocuments();

    // Lets go of everything stored so far (the document read another file or closed, or its
    // share shrank); what is being drawn keeps what it took. The next use takes a new store.
    void Forget();
    // The store's cap now, in bytes (0 before its first use).
    size_t Cap() const;

private:
    friend class StoreScope;
    friend void EnterStore(const void* owner, Store& store);
    friend void RebalanceStores(Store* leaving);
    // A reference to the store at the document's share, made when there is none. Null when no
    // memory is left for one.
    fz_store* Take(fz_context* ctx);

    mutable std::mutex m_guard;
    fz_store* m_store = nullptr; // one reference of the store's own count
    size_t m_cap = 0;
    std::atomic<bool> m_joined{false};
};

// At the engine's last unload: no store counts among the open documents' any more. What the
// program's end left undone (MuListDisposal.h) keeps its documents' stores, made by the context
// that goes now: a later load must neither share its budget with them nor empty them.
void LeaveAllOpenDocuments();

// The calling thread's library context keeps and finds resources in `store` until the matching
// LeaveStore(owner). Entries may end out of order (two documents locked and released in the order
// their lock holders end); each leave restores what its enter replaced.
void EnterStore(const void* owner, Store& store);
void LeaveStore(const void* owner);

// For its life, the calling thread works in `store` (null: nothing changes), as drawing a
// recorded page does without its document's lock.
class StoreScope {
public:
    explicit StoreScope(const std::shared_ptr<Store>& store);
    ~StoreScope();
    StoreScope(const StoreScope&) = delete;
    StoreScope& operator=(const StoreScope&) = delete;

private:
    std::shared_ptr<Store> m_store; // kept for the scope: nested entries find it by its address
};

// A store apart from every document's, for work that must read resources afresh rather than
// find them where a document's drawing left them (the print check). Made on first use; emptied
// and dropped with the object, which must end while the document it was used for is open.
class OwnStore {
public:
    OwnStore() = default;
    ~OwnStore();
    OwnStore(const OwnStore&) = delete;
    OwnStore& operator=(const OwnStore&) = delete;

    // Lets go of everything kept: what is used next is read afresh.
    void Empty();

private:
    friend class OwnStoreScope;
    fz_store* m_store = nullptr; // one reference of the store's own count
};

// For its life, the calling thread keeps and finds resources in `store` (made now when it has
// none yet; where none can be made the thread keeps the store it has). Used by one thread at a time.
class OwnStoreScope {
public:
    explicit OwnStoreScope(OwnStore& store);
    ~OwnStoreScope();
    OwnStoreScope(const OwnStoreScope&) = delete;
    OwnStoreScope& operator=(const OwnStoreScope&) = delete;

private:
    fz_context* m_ctx = nullptr;
    fz_store* m_previous = nullptr;
    bool m_entered = false;
};

} // namespace mu
