// The page side of placed signatures: forms inside their own marked-content sequence, kept in
// the page's object model like every other object but changed only through these calls.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include <cmath>

namespace {

// The new id is one above the highest in the model's order, so ids 1, 2 and 5 give 6 and the gap
// is not filled; an empty order gives 1.
unsigned NextSignatureId(const mupm::Model& model)
{
    unsigned id = 0;
    for (const mupm::Object* o : model.Order())
        id = std::max(id, o->signatureId);
    return id + 1;
}

// A matrix that flattens the form has a determinant near zero: a scale of 0.00003 on both axes
// gives 9e-10 and is refused. The translation does not enter the determinant, so e and f need
// their own finite check.
bool Usable(const fz_matrix& m)
{
    return std::fabs(m.a * m.d - m.b * m.c) > 1e-9f && std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) &&
           std::isfinite(m.d) && std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

IPdfEnginePageObject* MuPage::AddSignature(pdf_obj* form, const fz_rect& formBox, const fz_matrix& placement,
                                           QString* error)
{
    DocLock lock(m_doc.Mutex());
    auto fail = [&](const QString& why) -> IPdfEnginePageObject* {
        if (error)
            *error = why;
        return nullptr;
    };
    mupm::Model* model = ObjectModel();
    if (!model)
        return fail(QStringLiteral("The page cannot be read."));
    if (model->Damaged())
        return fail(model->Damage());
    // Refused before an object id is taken or a resource is added to the page.
    if (!Usable(placement) || fz_is_empty_rect(formBox))
        return fail(QStringLiteral("The signature has no size."));
    mupm::Object o;
    o.kind = mupm::Kind::Form;
    o.id = m_nextObjectId++;
    auto state = std::make_shared<mupm::GState>();
    state->ctm = placement;
    o.state = state;
    // The upright box around the placed form: a box 0,0 to 100,50 scaled by 2 and moved by 10,20
    // becomes 10,20 to 210,120.
    o.bounds = fz_transform_rect(formBox, placement);
    o.resName = AddXObjectResource(form, "VSig");
    if (o.resName.empty())
        return fail(QStringLiteral("The signature could not be added to the page."));
    o.signatureId = NextSignatureId(*model);
    // The body carries both the resource name and the signature id, so both must be set first.
    o.body = mupm::SignatureBody(o.resName, o.signatureId);
    o.excluded = mupm::SignatureReason();
    o.home = this;
    mupm::Object* placed = model->AddDetached(std::move(o), true);
    return Wrap(placed->id);
}

IPdfEnginePageObject* MuPage::SignatureAt(float x, float y, float tolerance)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    if (!model)
        return nullptr;
    const auto& order = model->Order();
    // Goes from the end of the order, so where two signatures overlap the later one is found.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const mupm::Object& o = **it;
        if (!mupm::IsChangeableSignature(o))
            continue;
        const fz_rect b = fz_expand_rect(o.Bounds(), tolerance);
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1)
            return Wrap(o.id);
    }
    return nullptr;
}

bool MuPage::IsSignature(const IPdfEnginePageObject* object)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    // An object whose id the model no longer finds is simply not a signature.
    const mupm::Object* o = model && object ? model->Find(object->GetId()) : nullptr;
    return o && mupm::IsChangeableSignature(*o);
}

int MuPage::RemoveSignature(IPdfEnginePageObject* object)
{
    // IsSignature takes this same lock again, so the mutex must let one thread lock it twice.
    DocLock lock(m_doc.Mutex());
    if (!IsSignature(object))
        return 0;
    return ObjectModel()->Remove(object->GetId()) ? 1 : 0;
}

IPdfEnginePageObject* MuPage::CopySignature(IPdfEnginePageObject* object, const fz_matrix& shift)
{
    DocLock lock(m_doc.Mutex());
    if (!IsSignature(object))
        return nullptr;
    mupm::Model* model = ObjectModel();
    const mupm::Object& from = *model->Find(object->GetId());
    // The shift is applied after the placement, in page space: moving by 10 moves a form scaled by
    // 2 by 10, not 20.
    const fz_matrix placement = fz_concat(from.Placement(), shift);
    if (!Usable(placement))
        return nullptr;
    mupm::Object o;
    o.kind = mupm::Kind::Form;
    o.id = m_nextObjectId++;
    auto state = std::make_shared<mupm::GState>();
    state->ctm = placement;
    o.state = state;
    // The source's bounds already include its placement, so only the shift is applied here.
    o.bounds = fz_transform_rect(from.Bounds(), shift);
    // The copy draws the same form resource; its own signature id tells the two apart.
    o.resName = from.resName;
    o.signatureId = NextSignatureId(*model);
    o.body = mupm::SignatureBody(o.resName, o.signatureId);
    o.excluded = mupm::SignatureReason();
    o.home = this;
    mupm::Object* placed = model->AddDetached(std::move(o), true);
    return Wrap(placed->id);
}
