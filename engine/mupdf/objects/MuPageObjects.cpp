// The page side of the object model: listing, adding, removing and reordering objects, and
// writing the model back into the page.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

// The page's own resource dictionary and its XObject dictionary, copied before the first change
// when they are inherited or shared (an indirect object may be used by other pages).
pdf_obj* OwnXObjects(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj)
{
    // Must run inside TryCall, since the MuPDF calls can throw. The returned dictionary is
    // borrowed: put_drop hands our reference to the parent.
    pdf_obj* res = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
    if (!res) {
        pdf_obj* inherited = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        // Inherited entries are copied because a page's own Resources replaces the inherited one
        // entirely. Starting from an empty dictionary would hide the fonts and images the page
        // already uses.
        res = inherited ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, doc, 2);
        pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Resources), res);
    } else if (pdf_is_indirect(ctx, res)) {
        res = pdf_copy_dict(ctx, res);
        pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Resources), res);
    }
    pdf_obj* xobj = pdf_dict_get(ctx, res, PDF_NAME(XObject));
    if (!xobj) {
        xobj = pdf_new_dict(ctx, doc, 2);
        pdf_dict_put_drop(ctx, res, PDF_NAME(XObject), xobj);
    } else if (pdf_is_indirect(ctx, xobj)) {
        // An indirect XObject dictionary is still shared even when Resources was just copied, so
        // it needs a copy of its own.
        xobj = pdf_copy_dict(ctx, xobj);
        pdf_dict_put_drop(ctx, res, PDF_NAME(XObject), xobj);
    }
    return xobj;
}

// Swaps reversed edges, so a rectangle dragged from right to left gets a positive width.
PdfRectF Normal(PdfRectF r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.bottom > r.top)
        std::swap(r.bottom, r.top);
    return r;
}

} // namespace

// Returns the cached model, or parses the page when the cache no longer matches. Null means there
// is no page object, the document is being written, or the parse failed or was called off. Callers
// often hold the document lock already, so the mutex has to allow nesting. A pointer from an
// earlier call may be stale after this one.
mupm::Model* MuPage::ObjectModel(fz_cookie* cookie)
{
    DocLock lock(m_doc.Mutex());
    pdf_obj* pageObj = PageObject();
    if (!pageObj || m_doc.Writing())
        return nullptr;
    // An equal generation means nothing changed since the last check. Zero never counts as
    // current, so TakeModel() uses it to force a new look.
    if (m_model && m_modelGeneration == m_doc.Generation() && m_modelGeneration != 0)
        return m_model.get();
    fz_context* ctx = mu::Ctx();
    if (m_model) {
        bool split = false;
        std::string now;
        // The document changed, but perhaps not this page. If the content still has the same
        // fingerprint the model is kept, and with it the object ids and any edits not yet written.
        if (mupm::TryReadContents(ctx, pageObj, &split, &now) && mupm::Model::Hash(now) == m_model->Fingerprint()) {
            // The bytes can differ under an equal hash, so the source text is refreshed, but only
            // while no edits are pending.
            if (!m_model->Dirty() && *m_model->Source() != now)
                m_model->SetWritten(std::make_shared<const std::string>(std::move(now)));
            m_modelGeneration = m_doc.Generation();
            return m_model.get();
        }
    }
    // A parse called off leaves the model as it was: it is no answer about the page.
    auto calledOff = [cookie] { return cookie && std::atomic_ref<int>(cookie->abort).load(); };
    try {
        std::unique_ptr<mupm::Model> parsed =
            mupm::Model::Parse(ctx, m_doc.Pdf(), pageObj, &m_nextObjectId, this, cookie);
        // The old model and its generation both stay, so the next call tries again.
        if (!parsed)
            return nullptr;
        AdoptModel(std::move(parsed));
    } catch (const mu::Error&) {
        // An error caused by the abort is treated like a null result. Any other error drops the
        // old model, because its content no longer matches the page.
        if (calledOff())
            return nullptr;
        AdoptModel(nullptr);
        return nullptr;
    }
    m_modelGeneration = m_doc.Generation();
    return m_model.get();
}

// Replaces the model and destroys the previous one, so entries pointing into it become invalid.
// The edition is raised even when the new model is null, which lets readers of the counter notice
// the change.
void MuPage::AdoptModel(std::unique_ptr<mupm::Model> model)
{
    m_model = std::move(model);
    if (m_model)
        m_model->CountChangesIn(&m_contentEdition);
    m_contentEdition.fetch_add(1, std::memory_order_acq_rel);
}

// Hands the model to the caller and leaves the page without one; the next ObjectModel() call
// parses again. The counter must be unhooked first, as the taken model may outlive the page.
std::unique_ptr<mupm::Model> MuPage::TakeModel()
{
    std::unique_ptr<mupm::Model> taken;
    if (m_model) {
        m_model->CountChangesIn(nullptr); // the counter stays with the page
        taken = std::move(m_model);
        AdoptModel(nullptr);
    }
    m_modelGeneration = 0;
    return taken;
}

MuPageObject* MuPage::Wrap(unsigned id)
{
    // One handle per id, owned by the page, so asking twice for an object gives the same pointer.
    // The id is not checked here; callers pass one they have just found or placed.
    auto& slot = m_objects[id];
    if (!slot)
        slot = std::make_unique<MuPageObject>(this, id);
    return slot.get();
}

int MuPage::GetObjectCount()
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    return model ? int(model->Order().size()) : 0;
}

IPdfEnginePageObject* MuPage::GetObject(int index)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    if (!model || index < 0 || size_t(index) >= model->Order().size())
        return nullptr;
    return Wrap(model->Order()[size_t(index)]->id);
}

int MuPage::GetObjectIndex(const IPdfEnginePageObject* object)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    // Compared by id, so a clone gives the index of the object it was taken from.
    return model && object ? model->IndexOf(object->GetId()) : -1;
}

// Answers for many objects under a single lock. Both output arrays need room for `count` entries;
// a null or vanished object gets an empty rectangle and false.
void MuPage::GetObjectBounds(IPdfEnginePageObject* const* objects, int count, PdfRectF* bounds, bool* present)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    for (int i = 0; i < count; ++i) {
        const mupm::Object* o = model && objects[i] ? model->Find(objects[i]->GetId()) : nullptr;
        const fz_rect b = o ? o->Bounds() : fz_empty_rect;
        bounds[i] = o ? PdfRectF{b.x0, b.y0, b.x1, b.y1} : PdfRectF{};
        present[i] = o != nullptr;
    }
}

IPdfEnginePageObject* MuPage::GetObjectById(unsigned id)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    return model && model->Find(id) ? Wrap(id) : nullptr;
}

IPdfEnginePageObject* MuPage::GetObjectAt(float x, float y, float tolerance)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    if (!model)
        return nullptr;
    const fz_point pt = fz_make_point(x, y);
    const auto& order = model->Order();
    // Goes from the last drawn object to the first, so the topmost hit wins.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const mupm::Object& o = **it;
        // Skipped objects do not block the ones beneath them.
        if (!o.excluded.isEmpty())
            continue;
        if (o.kind == mupm::Kind::Image) {
            // Inside the placed (possibly turned) unit square, or its crop.
            const fz_matrix m = o.Placement();
            // A collapsed image has no inverse matrix, so the point could not be mapped.
            if (std::fabs(m.a * m.d - m.b * m.c) < 1e-9f)
                continue;
            // Testing in the image's own unit square follows a turned image's real outline and not
            // the larger box around it.
            const fz_point u = fz_transform_point(pt, fz_invert_matrix(m));
            const fz_rect box = o.cropped ? o.crop : fz_unit_rect;
            // Turns the tolerance from page units into unit-square units: 3 units on an image 300
            // wide become 0.01. The lower limit avoids dividing by zero.
            const float tx = tolerance / std::max(1e-3f, std::hypot(m.a, m.b));
            const float ty = tolerance / std::max(1e-3f, std::hypot(m.c, m.d));
            if (u.x >= box.x0 - tx && u.x <= box.x1 + tx && u.y >= box.y0 - ty && u.y <= box.y1 + ty)
                return Wrap(o.id);
        } else {
            // The widened box also makes thin lines possible to hit. Only the box is tested, not
            // the shape inside it.
            const fz_rect b = fz_expand_rect(o.Bounds(), tolerance);
            if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1)
                return Wrap(o.id);
        }
    }
    return nullptr;
}

int MuPage::RemoveObject(IPdfEnginePageObject* object)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    if (!model || !object)
        return 0;
    const mupm::Object* o = model->Find(object->GetId());
    if (!o || !o->excluded.isEmpty())
        return 0;
    return model->Remove(o->id) ? 1 : 0;
}

// Stores the image in the document and names it in the page's resources. An empty string means
// failure.
std::string MuPage::AddImageResource(fz_image* image)
{
    fz_context* ctx = mu::Ctx();
    pdf_document* doc = m_doc.Pdf();
    if (!doc)
        return {};
    mu::Owned<pdf_obj> ref(ctx);
    if (!mu::TryCall(ctx, [&] { ref.reset(pdf_add_image(ctx, doc, image)); }))
        return {};
    return AddXObjectResource(ref, "VImg");
}

std::string MuPage::AddXObjectResource(pdf_obj* ref, const char* prefix)
{
    fz_context* ctx = mu::Ctx();
    pdf_document* doc = m_doc.Pdf();
    pdf_obj* pageObj = PageObject();
    if (!doc || !pageObj || !ref)
        return {};
    std::string name;
    const bool ok = mu::TryCall(ctx, [&] {
        pdf_obj* xobj = OwnXObjects(ctx, doc, pageObj);
        char buf[48] = {};
        int n = 1;
        // Takes the first free number: with VImg1 and VImg2 present, the new name is VImg3.
        do
            std::snprintf(buf, sizeof buf, "%s%d", prefix, n++);
        while (pdf_dict_gets(ctx, xobj, buf));
        pdf_dict_puts(ctx, xobj, buf, ref);
        // Set only after the entry is stored, so a throw cannot leave a name that leads nowhere.
        name = buf;
    });
    if (!ok)
        return {};
    // Remembered so that WriteModel() can remove the entry once no object uses it.
    if (m_model)
        m_model->AddedNames().push_back(name);
    return name;
}

// Makes sure the name drawn in the object's body exists on this page, adding the image again under
// a new name if needed. It changes the object passed in, so callers give it a copy.
bool MuPage::EnsureImageResource(mupm::Object& o)
{
    if (o.kind != mupm::Kind::Image || o.resName.empty())
        return true;
    // Even an object from this page may have lost its entry, since WriteModel() drops added names
    // that are out of use. Restoring a removed image relies on this check.
    if (o.home == this) {
        fz_context* ctx = mu::Ctx();
        pdf_obj* found = nullptr;
        pdf_obj* pageObj = PageObject();
        mu::TryCall(ctx, [&] {
            pdf_obj* res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
            found = pdf_dict_gets(ctx, pdf_dict_get(ctx, res, PDF_NAME(XObject)), o.resName.c_str());
        });
        if (found)
            return true;
    }
    if (!o.image)
        return false;
    const std::string name = AddImageResource(o.image.get());
    if (name.empty())
        return false;
    const std::string oldDo = "/" + o.resName + " Do";
    // Searches from the end because a fitting matrix may come before the drawing operator. Only
    // that part is replaced, "/Img Do" becoming "/VImg3 Do" for example, and the matrix stays.
    const size_t at = o.body.rfind(oldDo);
    if (at == std::string::npos)
        return false;
    o.body.replace(at, oldDo.size(), "/" + name + " Do");
    o.resName = name;
    o.home = this;
    return true;
}

IPdfEnginePageObject* MuPage::InsertObject(int index, const IPdfEnginePageObject* object)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    auto* src = dynamic_cast<const MuPageObject*>(object);
    const mupm::Object* data = src ? src->Data() : nullptr;
    if (!model || !data || model->Damaged())
        return nullptr;
    // Copied before anything changes: the source may be an entry of this same model, and its name,
    // home and id are adjusted below.
    mupm::Object copy = *data;
    if (copy.home != this && !mupm::Portable(copy))
        return nullptr; // its colour spaces or patterns belong to another page
    if (!EnsureImageResource(copy))
        return nullptr;
    // Anchors set for another page mean nothing here.
    if (copy.home != this)
        copy.anchor = copy.homeAnchor = -1;
    copy.home = this;
    // A free id is kept, so putting back a removed object revives the handles already given out
    // for it. Zero or an id in use gets a new one.
    if (copy.id == 0 || model->Find(copy.id))
        copy.id = m_nextObjectId++;
    mupm::Object* placed = model->Insert(index, copy);
    return placed ? Wrap(placed->id) : nullptr;
}

IPdfEnginePageObject* MuPage::AddImageObject(const QString& path, const PdfRectF& rect, QString* error)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    const PdfRectF r = Normal(rect);
    if (!model || model->Damaged()) {
        if (error)
            *error = model ? model->Damage() : QStringLiteral("The page cannot be read.");
        return nullptr;
    }
    // The edges are already in order, so this catches zero sizes, and the negated form catches
    // NaN.
    if (!(r.Width() > 0) || !(r.Height() > 0) || !std::isfinite(r.Width()) || !std::isfinite(r.Height())) {
        if (error)
            *error = QStringLiteral("The image needs a size above zero.");
        return nullptr;
    }
    fz_context* ctx = mu::Ctx();
    fz_image* image = muimg::LoadFile(ctx, path, error);
    if (!image)
        return nullptr;
    mupm::Object o;
    o.kind = mupm::Kind::Image;
    o.id = m_nextObjectId++;
    auto state = std::make_shared<mupm::GState>();
    // Maps the unit square onto the rectangle: 100..300 by 200..350 gives scales 200 and 150 and
    // an offset of (100, 200).
    state->ctm = fz_make_matrix(r.Width(), 0, 0, r.Height(), r.left, r.bottom);
    o.state = state;
    o.bounds = fz_transform_rect(fz_unit_rect, state->ctm);
    o.pixelW = image->w;
    o.pixelH = image->h;
    // Held before the resource is added, so the early return below does not leave the image
    // without an owner.
    o.image = mupm::HoldImage(image);
    o.resName = AddImageResource(image);
    if (o.resName.empty()) {
        if (error)
            *error = QStringLiteral("The image could not be added to the page.");
        return nullptr;
    }
    o.body = "/" + o.resName + " Do\n";
    o.home = this;
    mupm::Object* placed = model->AddDetached(std::move(o), true);
    return Wrap(placed->id);
}

int MuPage::ReplaceImageObject(IPdfEnginePageObject* object, const QString& path, QString* error)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    const mupm::Object* found = model && object ? model->Find(object->GetId()) : nullptr;
    if (!found || found->kind != mupm::Kind::Image || !found->excluded.isEmpty()) {
        if (error)
            *error = QStringLiteral("The object is not an editable image.");
        return 0;
    }
    fz_context* ctx = mu::Ctx();
    fz_image* image = muimg::LoadFile(ctx, path, error);
    if (!image)
        return 0;
    // Asked for only after the file has loaded, so an unreadable file leaves the entry untouched.
    mupm::Object* o = model->Edit(found->id);
    const std::shared_ptr<fz_image> held = mupm::HoldImage(image);
    const std::string name = AddImageResource(image);
    if (name.empty()) {
        if (error)
            *error = QStringLiteral("The image could not be added to the page.");
        return 0;
    }
    // Fit the new picture into the old box at its own aspect ratio, centred.
    const fz_matrix m = o->Placement();
    // The lengths of the matrix's two axes are the sides of the box, which holds for turned images
    // as well.
    const float boxW = std::hypot(m.a, m.b), boxH = std::hypot(m.c, m.d);
    const float want = float(image->w) / float(image->h);
    float sx = 1, sy = 1;
    // A square picture in a 200 by 100 box gets sx = 100 * 1 / 200 = 0.5 and is moved in by 0.25.
    // A 2:1 picture in a 100 by 100 box gets sy = 0.5 instead.
    if (boxH > 0 && boxW / boxH > want)
        sx = (boxH * want) / boxW;
    else if (boxW > 0)
        sy = (boxW / want) / boxH;
    const float tx = (1 - sx) / 2, ty = (1 - sy) / 2;
    // The fit goes into the body and not the placement, so the old box survives. A later
    // replacement is fitted to that full box and not to the shrunken picture.
    o->body = mupm::Model::MatrixOp(fz_make_matrix(sx, 0, 0, sy, tx, ty)) + "/" + name + " Do\n";
    o->resName = name;
    o->image = held;
    o->pixelW = image->w;
    o->pixelH = image->h;
    // The crop was chosen for the old picture.
    o->cropped = false;
    o->crop = fz_unit_rect;
    model->MarkDirty();
    return 1;
}

int MuPage::BringObjectToTop(IPdfEnginePageObject* object)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    const mupm::Object* o = model && object ? model->Find(object->GetId()) : nullptr;
    if (!o || !o->excluded.isEmpty())
        return 0;
    return model->ToTop(o->id) ? 1 : 0;
}

int MuPage::SendObjectToBack(IPdfEnginePageObject* object)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    const mupm::Object* o = model && object ? model->Find(object->GetId()) : nullptr;
    if (!o || !o->excluded.isEmpty())
        return 0;
    return model->ToBack(o->id) ? 1 : 0;
}

int MuPage::MoveObjectTo(IPdfEnginePageObject* object, int index)
{
    DocChange change(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    const mupm::Object* o = model && object ? model->Find(object->GetId()) : nullptr;
    if (!o || !o->excluded.isEmpty())
        return 0;
    // A full copy, because Remove() takes away the entry that `o` points to.
    const mupm::Object copy = *o;
    if (model->IndexOf(copy.id) == index)
        return 1;
    // The index counts after the removal: moving A to 2 in A B C D leaves B C D, and inserting
    // gives B C A D.
    model->Remove(copy.id);
    return model->Insert(index, copy) ? 1 : 0; // the id was just freed: this cannot be refused
}

int MuPage::IsContentModified()
{
    DocLock lock(m_doc.Mutex());
    // Looks at the model already held and does not parse; a page without one has no edits.
    return m_model && m_model->Dirty() ? 1 : 0;
}

// Writes the given text, or the serialized model when it is null, as the page's content. It takes
// no lock itself and relies on the caller holding the document's.
bool MuPage::WriteModel(std::shared_ptr<const std::string> content)
{
    fz_context* ctx = mu::Ctx();
    pdf_document* doc = m_doc.Pdf();
    pdf_obj* pageObj = PageObject();
    if (!doc || !pageObj || !m_model)
        return false;
    const std::shared_ptr<const std::string> text = content ? std::move(content) : m_model->Serialize();
    mu::Owned<fz_buffer> buf(ctx);
    // Contents is switched in the last call, so an error while the stream is being made leaves the
    // page on its old content.
    const bool ok = mu::TryCall(ctx, [&] {
        buf.reset(
            fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text->data()), text->size()));
        // A new stream: content shared with other pages stays as it is for them.
        pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), pdf_add_stream(ctx, doc, buf, nullptr, 0));
    });
    if (!ok)
        return false;
    // Images this model added and no object shows any more leave the page's resources.
    auto& added = m_model->AddedNames();
    for (auto it = added.begin(); it != added.end();) {
        // Done after Contents is replaced, since the old stream could still draw these names.
        if (m_model->UsesName(*it)) {
            ++it;
            continue;
        }
        const std::string name = *it;
        // The result is ignored: a failure leaves an unused entry behind, but the new content is
        // already in place.
        mu::TryCall(ctx, [&] {
            pdf_obj* res = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
            pdf_dict_dels(ctx, pdf_dict_get(ctx, res, PDF_NAME(XObject)), name.c_str());
        });
        it = added.erase(it);
    }
    // Comes last, so the model records the text as written only when the page really holds it.
    m_model->SetWritten(text);
    return true;
}
