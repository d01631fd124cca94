#include "engine/mupdf/MuStore.h"

#include "engine/mupdf/MuContext.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// The stores of the documents that stay open, for their shares. Never destroyed: stores may end
// after the program's other statics.
struct StoreShares {
    std::mutex guard;
    std::vector<mu::Store*> live;
    std::atomic<size_t> count{0}; // live.size(), read without the guard on every document lock
};

StoreShares& Shares()
{
    static StoreShares* shares = new StoreShares;
    return *shares;
}

size_t ShareFor(size_t documents)
{
    const size_t budget = mu::kStoreLimit - mu::kSharedStoreLimit;
    return std::max(mu::kLeastStoreShare, budget / std::max<size_t>(documents, 1));
}

size_t CurrentShare() { return ShareFor(Shares().count.load(std::memory_order_relaxed)); }

// The library keeps, drops and makes stores through a context's own store: each call puts the
// store in the context for its length.
void KeepStore(fz_context* ctx, fz_store* store)
{
    fz_store* current = ctx->store;
    ctx->store = store;
    fz_keep_store_context(ctx);
    ctx->store = current;
}

// Empties and frees the store with its last reference; `empty` empties it at once, also while
// a thread drawing a recorded page still holds it.
void DropStore(fz_context* ctx, fz_store* store, bool empty = false)
{
    fz_store* current = ctx->store;
    ctx->store = store;
    if (empty)
        fz_empty_store(ctx);
    fz_drop_store_context(ctx); // by hand: one reference of the store's own count
    ctx->store = current;
}

fz_store* NewStore(fz_context* ctx, size_t cap)
{
    fz_store* current = ctx->store;
    fz_store* made = nullptr;
    if (mu::TryCall(ctx, [&] { fz_new_store_context(ctx, cap); }))
        made = ctx->store;
    ctx->store = current;
    return made;
}

// Where the engine is not loaded any more, nothing can be dropped: the library is gone with its
// stores.
fz_context* LiveContext()
{
    if (!mu::BaseContext())
        return nullptr;
    try {
        return mu::Ctx();
    } catch (const mu::Error&) {
        return nullptr;
    }
}

// What one EnterStore put in the thread's context, and what it replaced there.
struct Entered {
    const void* owner;
    const mu::Store* from;
    fz_store* store; // a reference; null when no store could be made (the context kept its own)
    fz_store* previous;
};
thread_local std::vector<Entered> t_entered;

} // namespace

namespace mu {

void RebalanceStores(Store* leaving)
{
    StoreShares& s = Shares();
    std::lock_guard lock(s.guard);
    if (leaving)
        s.live.erase(std::remove(s.live.begin(), s.live.end(), leaving), s.live.end());
    s.count = s.live.size();
    const size_t share = ShareFor(s.live.size());
    for (Store* store : s.live) {
        if (store->Cap() > share)
            store->Forget();
    }
}

void LeaveAllOpenDocuments()
{
    StoreShares& s = Shares();
    std::lock_guard lock(s.guard);
    s.live.clear();
    s.count = 0;
}

Store::Store() = default;

Store::~Store()
{
    if (m_joined)
        RebalanceStores(this);
    Forget();
}

void Store::JoinOpenDocuments()
{
    if (m_joined.exchange(true))
        return;
    {
        StoreShares& s = Shares();
        std::lock_guard lock(s.guard);
        s.live.push_back(this);
        s.count = s.live.size();
    }
    RebalanceStores(nullptr);
}

size_t Store::Cap() const
{
    std::lock_guard lock(m_guard);
    return m_store ? m_cap : 0;
}

void Store::Forget()
{
    fz_store* dropped = nullptr;
    {
        std::lock_guard lock(m_guard);
        std::swap(dropped, m_store);
        m_cap = 0;
    }
    if (!dropped)
        return;
    if (fz_context* ctx = LiveContext())
        DropStore(ctx, dropped, true);
}

fz_store* Store::Take(fz_context* ctx)
{
    const size_t share = m_joined ? CurrentShare() : kMomentaryStoreShare;
    fz_store* replaced = nullptr;
    fz_store* taken = nullptr;
    {
        std::lock_guard lock(m_guard);
        if (!m_store || m_cap != share) {
            if (fz_store* made = NewStore(ctx, share)) {
                replaced = m_store;
                m_store = made;
                m_cap = share;
            }
        }
        if (m_store) {
            KeepStore(ctx, m_store);
            taken = m_store;
        }
    }
    if (replaced)
        DropStore(ctx, replaced);
    return taken;
}

void EnterStore(const void* owner, Store& store)
{
    // Entered even when no store could be had, so that the leave finds its own entry.
    Entered entry{owner, &store, nullptr, nullptr};
    if (fz_context* ctx = LiveContext()) {
        // Within an outer entry of the same document the thread keeps the outer one's store, even
        // when the document's share changed meanwhile: what an edit there drops from the store
        // must be dropped from the store the outer work goes on reading.
        auto outer = std::find_if(t_entered.rbegin(), t_entered.rend(),
                                  [&](const Entered& e) { return e.from == &store && e.store; });
        if (outer != t_entered.rend()) {
            KeepStore(ctx, outer->store);
            entry.store = outer->store;
        } else {
            entry.store = store.Take(ctx);
        }
        entry.previous = ctx->store;
        if (entry.store)
            ctx->store = entry.store;
    }
    t_entered.push_back(entry);
}

void LeaveStore(const void* owner)
{
    auto it = std::find_if(t_entered.rbegin(), t_entered.rend(), [&](const Entered& e) { return e.owner == owner; });
    if (it == t_entered.rend())
        return;
    const Entered entry = *it;
    const auto index = size_t(std::distance(it, t_entered.rend()) - 1);
    fz_context* ctx = LiveContext();
    if (entry.store && index + 1 == t_entered.size()) {
        if (ctx)
            ctx->store = entry.previous;
    } else if (entry.store) {
        // The entry above took this one's store as its previous one: it restores this one's.
        t_entered[index + 1].previous = entry.previous;
    }
    t_entered.erase(t_entered.begin() + std::ptrdiff_t(index));
    if (ctx && entry.store)
        DropStore(ctx, entry.store);
}

StoreScope::StoreScope(const std::shared_ptr<Store>& store) : m_store(store)
{
    if (m_store)
        EnterStore(this, *m_store);
}

StoreScope::~StoreScope()
{
    if (m_store)
        LeaveStore(this);
}

OwnStore::~OwnStore()
{
    if (!m_store)
        return;
    if (fz_context* ctx = LiveContext())
        DropStore(ctx, m_store, true);
}

void OwnStore::Empty()
{
    fz_context* ctx = m_store ? LiveContext() : nullptr;
    if (!ctx)
        return;
    fz_store* current = ctx->store;
    ctx->store = m_store;
    fz_empty_store(ctx);
    ctx->store = current;
}

OwnStoreScope::OwnStoreScope(OwnStore& store) : m_ctx(LiveContext())
{
    if (!m_ctx)
        return;
    if (!store.m_store)
        store.m_store = NewStore(m_ctx, kSharedStoreLimit);
    if (!store.m_store)
        return;
    m_previous = m_ctx->store;
    m_ctx->store = store.m_store;
    m_entered = true;
}

OwnStoreScope::~OwnStoreScope()
{
    if (m_entered)
        m_ctx->store = m_previous;
}

} // namespace mu
