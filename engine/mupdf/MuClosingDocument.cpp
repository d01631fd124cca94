#include "engine/mupdf/MuClosingDocument.h"

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuListDisposal.h"
#include "engine/mupdf/MuOwned.h"

namespace {

// Dropped in order by its destructor, wherever the disposal runs it.
struct Dropped {
    mu::ClosingDocument held;
    explicit Dropped(mu::ClosingDocument closing) : held(std::move(closing)) {}
    Dropped(const Dropped&) = delete;
    Dropped& operator=(const Dropped&) = delete;
    ~Dropped()
    {
        {
            const mu::StoreScope scope(held.store);
            held.models.clear();
            if (held.doc && mu::BaseContext())
                mu::DropPdfDocument(mu::Ctx(), held.doc); // by hand: after its models, in its store
            held.doc = nullptr;
        }
        if (held.store)
            held.store->Forget();
        held.store.reset();
        if (held.giveBackMemory)
            mu::GiveBackFreedMemory();
    }
};

} // namespace

namespace mu {

void DisposeClosingDocument(ClosingDocument closing)
{
    auto dropped = std::make_shared<Dropped>(std::move(closing));
    DropLater([dropped = std::move(dropped)]() mutable { dropped.reset(); });
}

} // namespace mu
