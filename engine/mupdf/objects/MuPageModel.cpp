/*
 * Holds a page's content as objects over the parsed text and writes it back, copying the bytes of
 * whatever did not change. A parsed object keeps its place (anchor) in m_parsedObjects, where
 * m_present tells whether it is still drawn; added or moved objects stand in m_bottom and m_top.
 * Copies of a model share their data, so changes go through Edit, OwnParsed or OwnOrder, which
 * first make a private copy of what is shared. A change of order needs Rebuild before the next
 * lookup. Serialize rewrites the touched places through Current and AppendPlace and keeps the
 * result for the next write.
 */
#include "engine/mupdf/objects/MuPageModel.h"

#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include "platform/LockReports.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace mupm {

namespace {

// The null byte is tested on its own because strchr would find it as the end of the delimiter
// string.
bool Regular(unsigned char c)
{
    return !(c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || std::strchr("()<>[]{}/%", c));
}

// The determinant is compared with a small limit instead of 0, as float arithmetic seldom gives an
// exact 0 for a flattened matrix.
bool Invertible(const fz_matrix& m) { return std::fabs(m.a * m.d - m.b * m.c) > 1e-9f; }

// Matrix arithmetic leaves tiny remainders where 0 was meant.
std::string Num(float v) { return PdfNumber(std::fabs(v) < 1e-6f ? 0.f : v); }

} // namespace

// The text is also a marker: IsChangeableSignature compares an object's excluded reason with it,
// so both sides have to take it from here.
QString SignatureReason() { return QStringLiteral("A placed signature is changed with the Place Sign tool."); }

bool IsChangeableSignature(const Object& o) { return o.signatureId != 0 && o.excluded == SignatureReason(); }

// The marked-content block around the drawing carries the id in the content itself, next to the
// image it belongs to.
std::string SignatureBody(const std::string& resName, unsigned id)
{
    return "/" + std::string(kSignatureTag) + " <</" + kSignatureIdKey + " " + std::to_string(id) + ">> BDC\n/" +
           resName + " Do\nEMC\n";
}

// The object's own matrix applies first and the edit after it, so an edit is expressed in page
// space: a move by 10 is 10 page units whatever the scale of the object.
fz_matrix Object::Placement() const { return fz_concat(state ? state->ctm : fz_identity, edit); }

fz_rect Object::Bounds() const
{
    // The crop is given in the image's own space and needs the full placement. The stored bounds
    // are already in page space, so below only the edit is applied to them.
    if (kind == Kind::Image && cropped) {
        fz_rect r = fz_transform_rect(crop, Placement());
        return r;
    }
    return fz_transform_rect(bounds, edit);
}

// A quick first test for equal content: IsContentAt still compares the bytes when two hashes
// agree. The length goes into the start value and each step depends on the one before, so the
// order of the bytes matters.
std::uint64_t Model::Hash(const std::string& bytes)
{
    // Eight bytes a step: a page's content of megabytes is hashed at every write and check.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    auto mix = [](std::uint64_t h, std::uint64_t w) {
        h ^= w * 0xC2B2AE3D27D4EB4Full;
        h = (h << 31) | (h >> 33);
        return h * kMul;
    };
    std::uint64_t h = 1469598103934665603ull ^ bytes.size();
    const char* p = bytes.data();
    size_t left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h, w);
    }
    // At most 7 bytes are left here; 20 bytes, for example, make two steps and leave 4. The number
    // left is mixed in too, so that a tail of null bytes differs from no tail.
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, left);
    h = mix(h, tail ^ (std::uint64_t(left) << 56));
    h ^= h >> 29;
    h *= kMul;
    return h ^ (h >> 32);
}

std::string Model::MatrixOp(const fz_matrix& m)
{
    return Num(m.a) + " " + Num(m.b) + " " + Num(m.c) + " " + Num(m.d) + " " + Num(m.e) + " " + Num(m.f) + " cm\n";
}

namespace {

// Has to be written after the object's matrix, since the rectangle is in the object's space. The
// re operator takes a corner and a size: a crop from x 0.25 to 0.75 is written with x 0.25 and
// width 0.5. W n clips without painting.
std::string CropOps(const Object& o)
{
    if (!o.cropped)
        return {};
    return Num(o.crop.x0) + " " + Num(o.crop.y0) + " " + Num(o.crop.x1 - o.crop.x0) + " " + Num(o.crop.y1 - o.crop.y0) +
           " re W n\n";
}

} // namespace

// Writes an object so that it draws the same from the page's starting state, wherever it is put:
// its clips, graphics state, matrix and body inside one q/Q pair. Used for the objects in m_bottom
// and m_top, which have no parsed text around them to set these up.
std::string Model::SelfContained(const Object& o)
{
    std::string out = "q\n";
    fz_matrix cur = fz_identity;
    if (o.state) {
        for (const Clip& clip : o.state->clips) {
            // Each clip is set under its own matrix, and cm multiplies onto the current one, so
            // the step written is clip.ctm times the inverse of cur. With cur scaling by 2 and the
            // clip by 6, a scale of 3 is written. Passing over matrices without an inverse keeps
            // cur invertible for the next step.
            if (!Invertible(clip.ctm) || !Invertible(cur))
                continue;
            out += MatrixOp(fz_concat(clip.ctm, fz_invert_matrix(cur)));
            out += clip.ops;
            cur = clip.ctm;
        }
        out += o.state->extGStates;
        // Text state matters only to text (and names a font of the page).
        const int cats = o.kind == Kind::Text ? kStateCount : kFont;
        for (int i = 0; i < cats; ++i)
            out += o.state->cats[size_t(i)];
    }
    out += MatrixOp(fz_concat(o.Placement(), fz_invert_matrix(cur)));
    out += CropOps(o);
    out += o.body;
    if (!o.body.empty() && o.body.back() != '\n')
        out += '\n';
    out += "Q\n";
    return out;
}

const Object* Model::Find(unsigned id) const
{
    const int at = IndexOf(id);
    return at < 0 ? nullptr : (*m_order)[size_t(at)];
}

// The holder itself, which Edit needs to see whether the object is shared. A shared vector holds
// each object once for several models, so OwnParsed has to split the vector first; only then does
// the object's use_count show the other model.
Model::Held* Model::Slot(unsigned id)
{
    const Object* o = Find(id);
    if (!o)
        return nullptr;
    if (o->anchor >= 0)
        return &OwnParsed()[size_t(o->anchor)];
    for (auto* list : {&m_bottom, &m_top})
        for (Held& held : *list)
            if (held.get() == o)
                return &held;
    return nullptr;
}

// The way to a changeable object. If a copy of the model shares it, this model gets its own and
// the other keeps the old value. Pointers taken from Find before the call may then point to the
// other model's object, so look them up again.
Object* Model::Edit(unsigned id)
{
    Held* slot = Slot(id);
    if (!slot)
        return nullptr;
    if (slot->use_count() > 1) {
        *slot = std::make_shared<Object>(**slot);
        // The drawing order holds plain pointers and has to follow the replacement.
        OwnOrder()[size_t(IndexOf(id))] = slot->get();
    }
    Touch(**slot);
    // Taken to be changed: readers of the page's count see it before the caller marks it dirty.
    if (m_changes)
        m_changes->fetch_add(1, std::memory_order_acq_rel);
    return slot->get();
}

std::vector<Model::Held>& Model::OwnParsed()
{
    if (m_parsedObjects.use_count() > 1)
        m_parsedObjects = std::make_shared<std::vector<Held>>(*m_parsedObjects);
    return *m_parsedObjects;
}

std::vector<const Object*>& Model::OwnOrder()
{
    if (m_order.use_count() > 1)
        m_order = std::make_shared<std::vector<const Object*>>(*m_order);
    return *m_order;
}

// Makes the list of id and place, sorted by id, that IndexOf searches. Moved or removed objects
// stay listed; m_present tells whether the place still counts.
void Model::IndexParsed()
{
    const std::vector<Held>& parsed = *m_parsedObjects;
    auto& byId = m_places->byId;
    byId.clear();
    byId.reserve(parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i)
        byId.emplace_back(parsed[i]->id, std::uint32_t(i));
    std::sort(byId.begin(), byId.end());
}

int Model::IndexOf(unsigned id) const
{
    // A parsed object in its place, else one moved to the back or the top, or added. The parser
    // numbers a page's objects one after another, so a parsed id's entry is mostly where the id
    // says; else it is searched for.
    const auto& byId = m_places->byId;
    auto at = byId.end();
    // With ids starting at 10, id 13 is looked for at entry 3 and taken if that entry really has
    // id 13. Gaps in the numbering lead to the binary search instead.
    if (!byId.empty() && id >= byId.front().first && id - byId.front().first < byId.size() &&
        byId[id - byId.front().first].first == id)
        at = byId.begin() + long(id - byId.front().first);
    else
        at = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, std::uint32_t(0)));
    // An object moved to the top or back keeps its id and its entry here, but its place is no
    // longer present, so the search goes on among the detached objects.
    if (at != byId.end() && at->first == id && m_present[at->second] && m_orderOfPlace)
        return int((*m_orderOfPlace)[at->second]);
    if (!m_orderOfDetached)
        return -1;
    const auto it = m_orderOfDetached->find(id);
    return it == m_orderOfDetached->end() ? -1 : int(it->second);
}

void Model::Rebuild()
{
    // Plain lists a pass long: a page of 100,000 objects is ordered again in about a millisecond,
    // where hashing every id took twenty.
    const std::vector<Held>& parsed = *m_parsedObjects;
    // New lists are made instead of changing the old ones, which copies of the model may share.
    // Order runs from the back of the page to the front: m_bottom, the parsed objects still
    // present, then m_top. A place that is not present keeps 0, which IndexOf does not read.
    auto order = std::make_shared<std::vector<const Object*>>();
    order->reserve(m_bottom.size() + parsed.size() + m_top.size());
    auto ofPlace = std::make_shared<std::vector<std::uint32_t>>(parsed.size(), std::uint32_t(0));
    auto ofDetached = std::make_shared<std::unordered_map<unsigned, size_t>>();
    ofDetached->reserve(m_bottom.size() + m_top.size());
    for (auto& o : m_bottom) {
        ofDetached->emplace(o->id, order->size());
        order->push_back(o.get());
    }
    for (size_t i = 0; i < parsed.size(); ++i)
        if (m_present[i]) {
            (*ofPlace)[i] = std::uint32_t(order->size());
            order->push_back(parsed[i].get());
        }
    for (auto& o : m_top) {
        ofDetached->emplace(o->id, order->size());
        order->push_back(o.get());
    }
    m_order = std::move(order);
    m_orderOfPlace = std::move(ofPlace);
    m_orderOfDetached = std::move(ofDetached);
}

bool Model::Remove(unsigned id) { return RemoveMany({id}) == 1; }

// Removes all ids with one rebuild at the end and returns how many objects went; unknown and
// repeated ids are not counted, so {5, 5} gives 1. A parsed object is only marked as absent:
// AppendPlace still needs the state it left, and Insert may put it back.
int Model::RemoveMany(const std::vector<unsigned>& ids)
{
    std::unordered_map<const Object*, bool> detached;
    int removed = 0;
    for (unsigned id : ids) {
        const Object* o = Find(id);
        if (!o)
            continue;
        if (o->anchor >= 0) {
            if (!m_present[size_t(o->anchor)])
                continue;
            m_present[size_t(o->anchor)] = false;
        } else if (!detached.emplace(o, true).second) {
            continue;
        }
        Touch(*o);
        ++removed;
    }
    if (!detached.empty()) {
        auto drop = [&](std::vector<Held>& list) {
            list.erase(
                std::remove_if(list.begin(), list.end(), [&](const Held& p) { return detached.count(p.get()) != 0; }),
                list.end());
        };
        drop(m_bottom);
        drop(m_top);
    }
    if (removed == 0)
        return 0;
    // m_order may still point at objects freed above, so nothing may read through it until Rebuild
    // has run.
    Changed();
    Rebuild();
    return removed;
}

// Cheap even for a large page, as the parsed text, the objects and the last written text are
// shared and only the short lists and flags are copied. Either model may then change without the
// other seeing it. m_changes is not carried over here.
std::unique_ptr<Model> Model::Copy() const
{
    std::unique_ptr<Model> copy(new Model);
    copy->m_parsed = m_parsed;
    copy->m_places = m_places;
    copy->m_parsedObjects = m_parsedObjects;
    copy->m_bottom = m_bottom;
    copy->m_top = m_top;
    copy->m_present = m_present;
    copy->m_addedNames = m_addedNames;
    copy->m_fingerprint = m_fingerprint;
    copy->m_source = m_source;
    copy->m_dirty = m_dirty;
    copy->m_damage = m_damage;
    // The copy holds the same objects in the same places: the drawing order and where each
    // object stands in it are this model's (every change here keeps them current), shared, as a
    // rebuild of either model's order makes its own anew and an Edit makes the order its own.
    copy->m_order = m_order;
    copy->m_orderOfPlace = m_orderOfPlace;
    copy->m_orderOfDetached = m_orderOfDetached;
    copy->m_written = m_written;
    copy->m_touched = m_touched;
    copy->m_endsTouched = m_endsTouched;
    return copy;
}

// The text state an object leaves behind, for what follows when the object itself is gone or
// wrapped in q/Q. Only categories that differ between its start and end are written: if a text
// starts in one font and ends in another, the font it ends with is set.
std::string Model::LeftState(const Object& o)
{
    if (o.kind != Kind::Text || !o.text)
        return {};
    const auto& from = o.text->startCats;
    const auto& to = o.text->endCats;
    if (to.size() != size_t(kStateCount) || from.size() != to.size())
        return {};
    std::string out;
    for (size_t i = 0; i < to.size(); ++i)
        if (to[i] != from[i] && !to[i].empty()) {
            out += to[i];
            if (out.back() != '\n')
                out += '\n';
        }
    return out;
}

// Adds an object at an index of the drawing order, or puts a removed one back into its parsed
// place when that place is vacant and has the same id and state. Returns null if the id is already
// in the model.
Object* Model::Insert(int index, const Object& obj)
{
    if (Find(obj.id))
        return nullptr;
    const int a = obj.homeAnchor;
    const std::vector<Held>& parsed = *m_parsedObjects;
    if (a >= 0 && size_t(a) < parsed.size() && !m_present[a] && parsed[a]->id == obj.id &&
        parsed[a]->state == obj.state) {
        // Here the index is ignored: the place in the parsed text decides the order.
        Held& slot = OwnParsed()[size_t(a)];
        slot = std::make_shared<Object>(obj); // a copy of the model may share the old one
        slot->anchor = a;
        m_present[a] = true;
        Touch(*slot);
        Changed();
        Rebuild();
        return slot.get();
    }
    auto p = std::make_shared<Object>(obj);
    p->anchor = -1;
    Object* raw = p.get();
    const int count = int(m_order->size());
    const int bottom = int(m_bottom.size());
    const int topStart = count - int(m_top.size());
    // With 10 objects, 2 of them in m_bottom and 3 in m_top, an index up to 2 goes into m_bottom
    // and one from 7 into m_top. Indexes 3 to 6 fall among the parsed objects, where a detached
    // one cannot stand, so it is drawn just above them all. Indexes out of range are clamped.
    if (index <= bottom && index < count)
        m_bottom.insert(m_bottom.begin() + std::max(index, 0), std::move(p));
    else if (index >= topStart)
        m_top.insert(m_top.begin() + std::min(index - topStart, int(m_top.size())), std::move(p));
    else
        m_top.insert(m_top.begin(), std::move(p));
    m_endsTouched = true;
    Changed();
    Rebuild();
    return raw;
}

// Puts a saved value back into an object still in the model, for example after a change of its
// matrix or body. Fails when the state or kind differs. Its position stays, so no Rebuild is
// needed.
bool Model::Restore(const Object& obj)
{
    const Object* found = Find(obj.id);
    if (!found || found->state != obj.state || found->kind != obj.kind)
        return false;
    Object* o = Edit(obj.id);
    // The saved value may come from a time when the object stood elsewhere; the anchor has to
    // match where it is now, or Slot would look in the wrong list.
    const int anchor = o->anchor;
    *o = obj;
    o->anchor = anchor;
    Changed();
    return true;
}

// Replaces the text of an object that was not moved. For one at a parsed place the body is later
// written without q/Q, so it has to leave the text state as the original text did.
bool Model::SetTextBody(unsigned id, std::string body, std::shared_ptr<const TextData> text)
{
    const Object* found = Find(id);
    if (!found || found->kind != Kind::Text || !fz_is_identity(found->edit))
        return false;
    Object* o = Edit(id);
    o->body = std::move(body);
    o->text = std::move(text);
    o->bare = o->anchor >= 0; // objects of their own (added on top) stay self-contained
    Changed();
    return true;
}

// Compares the content and not a flag, so an object changed and then changed back counts as
// unchanged and its parsed bytes are copied again.
bool Model::Unchanged(const Object& o) const
{
    if (o.anchor < 0)
        return false;
    const size_t a = size_t(o.anchor);
    const size_t start = Starts()[a], end = Ends()[a];
    return fz_is_identity(o.edit) && !o.cropped && o.body.size() == end - start &&
           m_parsed->compare(start, end - start, o.body) == 0;
}

// The returned pointer stays valid when the lists grow or shift, since they hold shared pointers
// to the objects.
Object* Model::AddDetached(Object obj, bool top)
{
    obj.anchor = -1;
    auto p = std::make_shared<Object>(std::move(obj));
    Object* raw = p.get();
    if (top)
        m_top.push_back(std::move(p));
    else
        m_bottom.insert(m_bottom.begin(), std::move(p));
    m_endsTouched = true;
    Changed();
    Rebuild();
    return raw;
}

// Returns true without a change if the object is already drawn last, and false only for an unknown
// id.
bool Model::ToTop(unsigned id)
{
    const Object* o = Find(id);
    if (!o || (!m_top.empty() && m_top.back().get() == o) || m_order->back() == o)
        return o != nullptr;
    // Copied before Remove, which can free a detached object and leave o dangling. The copy keeps
    // the id.
    Object copy = *o;
    Remove(id);
    AddDetached(std::move(copy), true);
    return true;
}

bool Model::ToBack(unsigned id)
{
    const Object* o = Find(id);
    if (!o || m_order->front() == o)
        return o != nullptr;
    Object copy = *o;
    Remove(id);
    AddDetached(std::move(copy), false);
    return true;
}

// Takes over the caller's reference, which the caller must not drop. Once the base context is gone
// the image is no longer handed to the library.
std::shared_ptr<fz_image> HoldImage(fz_image* adopted)
{
    return std::shared_ptr<fz_image>(adopted, [](fz_image* im) {
        if (mu::BaseContext())
            fz_drop_image(mu::Ctx(), im); // by hand: dropped by whichever thread ends it
    });
}

// The same prefixes stand in AddedByEditor for fonts; change both together.
bool EditorFontName(const char* name) { return std::strncmp(name, "VF", 2) == 0 || std::strncmp(name, "VS", 2) == 0; }

// Tells whether the object's state can be used without the resources of its page. Text and named
// graphics states rule it out, and so does a colour name that does not begin with /Device:
// /DeviceRGB passes, /Cs1 does not. The object's own resName is not looked at.
bool Portable(const Object& o)
{
    if (!o.state)
        return true;
    if (o.kind == Kind::Text || !o.state->extGStates.empty())
        return false;
    for (int cat : {kFillSpace, kFillColour, kStrokeSpace, kStrokeColour}) {
        const std::string& s = o.state->cats[size_t(cat)];
        for (size_t at = s.find('/'); at != std::string::npos; at = s.find('/', at + 1))
            if (s.compare(at, 7, "/Device") != 0)
                return false;
    }
    return true;
}

// Parsed objects that were removed count as well, since they stay in the list and can return to
// their place.
bool Model::UsesName(const std::string& name) const
{
    auto uses = [&](const Object& o) { return o.resName == name; };
    for (const auto& o : *m_parsedObjects)
        if (uses(*o))
            return true;
    for (const auto& o : m_bottom)
        if (uses(*o))
            return true;
    for (const auto& o : m_top)
        if (uses(*o))
            return true;
    return false;
}

// Writes what now stands at one parsed place. The text between places is not written here; Whole
// and Current copy it.
void Model::AppendPlace(size_t i, std::string& out) const
{
    const Object& o = *(*m_parsedObjects)[i];
    if (!m_present[i]) {
        // Gone from here (removed, or moved to the top or back): what follows still starts in
        // the state this object left.
        out += LeftState(o);
    } else if (Unchanged(o)) {
        out.append(*m_parsed, Starts()[i], Ends()[i] - Starts()[i]);
    } else if (o.bare && fz_is_identity(o.edit)) {
        // Rewritten text leaves the text state as the original did: no q/Q around it.
        out += o.body;
        if (!o.body.empty() && o.body.back() != '\n')
            out += '\n';
    } else {
        // The parsed content has already set matrix c here, so the edit has to be expressed in the
        // object's space: c, then the edit, then the inverse of c. With c scaling by 2, a move of
        // 10 on the page is written as a move of 5.
        const fz_matrix c = o.state ? o.state->ctm : fz_identity;
        out += "q\n";
        out += MatrixOp(fz_concat(fz_concat(c, o.edit), fz_invert_matrix(c)));
        out += CropOps(o);
        out += o.body;
        if (!o.body.empty() && o.body.back() != '\n')
            out += '\n';
        out += "Q\n";
        // Q has just undone the text state the body set, so it is set again for the text that
        // follows.
        out += LeftState(o);
    }
}

// The q opened here is closed by the Q in AppendAfter, so that top objects start in the page's
// first state and not in what the parsed content left. Both test m_top, and the two tests have to
// stay alike.
std::string Model::Before() const
{
    std::string out;
    for (const auto& o : m_bottom)
        out += SelfContained(*o);
    if (!m_top.empty())
        out += "q\n";
    return out;
}

void Model::AppendAfter(std::string& out) const
{
    if (!m_top.empty()) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += "Q\n";
    }
    for (const auto& o : m_top)
        out += SelfContained(*o);
}

// The content as last made: the text, where its parsed part begins, and where each parsed
// place's own text begins (the parsed text between places is copied before it), the last entry
// where the last place's text ends.
struct Model::Written {
    std::shared_ptr<const std::string> text;
    size_t parsedBegin = 0;
    // One entry more than there are places. The text between two places has the same length as in
    // the parsed text, which lets Current work out where a place's own text ends.
    std::vector<size_t> at;
};

namespace {

#ifdef VOREL_WRITE_CHECK
bool WriteCheckOn()
{
    // The bench measures a keystroke as users meet it, without the check.
    const char* check = std::getenv("VOREL_WRITE_CHECK");
    return !(check && std::string(check) == "off");
}
#endif

} // namespace

// Takes the parsed text as the last written one, so that the first write after parsing can already
// copy from it. Places that differ from it are marked as touched. If there are none, Serialize
// returns the parsed text itself.
void Model::KeepParsed()
{
    auto kept = std::make_shared<Written>();
    kept->text = m_parsed;
    kept->at = Starts();
    kept->at.push_back(Ends().empty() ? 0 : Ends().back());
    m_written = std::move(kept);
    m_touched.clear();
    for (size_t i = 0; i < m_parsedObjects->size(); ++i)
        if (!m_present[i] || !Unchanged(*(*m_parsedObjects)[i]))
            m_touched.push_back(i);
    m_endsTouched = !m_bottom.empty() || !m_top.empty();
}

// Writes everything anew and fills layout with the offsets that a later partial write copies by.
std::string Model::Whole(Written& layout) const
{
    const std::string& parsed = *m_parsed;
    const size_t n = m_parsedObjects->size();
    const std::vector<size_t>& starts = Starts();
    const std::vector<size_t>& ends = Ends();
    std::string out = Before();
    out.reserve(out.size() + parsed.size() + 256);
    layout.parsedBegin = out.size();
    layout.at.resize(n + 1);
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        out.append(parsed, pos, starts[i] - pos);
        layout.at[i] = out.size();
        AppendPlace(i, out);
        pos = ends[i];
    }
    layout.at[n] = out.size();
    out.append(parsed, pos, std::string::npos);
    AppendAfter(out);
    return out;
}

// Brings the kept text up to date and returns it. It changes mutable members although it is const,
// so two threads must not call it on one model at the same time.
const Model::Written& Model::Current() const
{
    if (!m_written || !m_touched.empty() || m_endsTouched) {
        const size_t n = m_parsedObjects->size();
        // The loop below needs the places in ascending order and once each; a repeat would write
        // the place twice.
        std::sort(m_touched.begin(), m_touched.end());
        m_touched.erase(std::unique(m_touched.begin(), m_touched.end()), m_touched.end());
        auto next = std::make_shared<Written>();
        std::string out;
        // Most places changed: as fast to write them all.
        if (!m_written || n == 0 || m_touched.size() > n / 2) {
            out = Whole(*next);
        } else {
            // The text between changed places is copied from the last one, its offsets shifted.
            const Written& last = *m_written;
            const std::string& was = *last.text;
            out = Before();
            out.reserve(was.size() + out.size() + 256);
            next->parsedBegin = out.size();
            next->at.resize(n + 1);
            // Starts after the old bottom objects, which Before has just written anew.
            size_t from = last.parsedBegin; // the next byte of the last text to copy
            size_t done = 0;                // places whose offset is set
            for (size_t t : m_touched) {
                out.append(was, from, last.at[t] - from);
                // Places copied unchanged keep their distance to place t. If t began at 100 and an
                // earlier one at 70, and the new text is now 112 long, the earlier one begins at
                // 82.
                for (; done < t; ++done)
                    next->at[done] = out.size() - (last.at[t] - last.at[done]);
                next->at[t] = out.size();
                done = t + 1;
                AppendPlace(t, out);
                // Skips the old text of place t but keeps what stands between it and the next
                // place. If the next place began at 150 and 4 bytes lie between them, copying goes
                // on from 146.
                from = t + 1 < n ? last.at[t + 1] - (Starts()[t + 1] - Ends()[t]) : last.at[n];
            }
            out.append(was, from, last.at[n] - from);
            for (; done <= n; ++done)
                next->at[done] = out.size() - (last.at[n] - last.at[done]);
            // The end comes from the parsed text, because the last written text may have old top
            // objects after it.
            out.append(*m_parsed, Ends()[n - 1], std::string::npos);
            AppendAfter(out);
        }
        // A new string each time: copies of the model and other holders may still use the last
        // one.
        next->text = std::make_shared<const std::string>(std::move(out));
        m_written = std::move(next);
        m_touched.clear();
        m_endsTouched = false;
    }
#ifdef VOREL_WRITE_CHECK
    if (WriteCheckOn()) {
        Written whole;
        // The offsets are compared as well, since a wrong one would spoil only the next write.
        if (Whole(whole) != *m_written->text || whole.at != m_written->at ||
            whole.parsedBegin != m_written->parsedBegin)
            vorel::lockcheck::Report("the page's content made from the text kept of its last write differs from the "
                                     "content written whole",
                                     "write check");
    }
#endif
    return *m_written;
}

std::shared_ptr<const std::string> Model::Serialize() const { return Current().text; }

// Looks for the name as the operand of a Tf by searching the bytes, without parsing. A match
// inside a string counts too, so it may report a font that is not used.
bool NamesFont(const std::string& content, const std::string& name)
{
    const std::string slashed = "/" + name;
    for (size_t s = content.find(slashed); s != std::string::npos; s = content.find(slashed, s + 1)) {
        const size_t nextSlash = std::min(content.find('/', s + 1), content.size());
        // The Tf has to come before the next slash, which would start another name, and within 200
        // bytes of this one.
        for (size_t at = content.find("Tf", s + 1); at < nextSlash && at - s <= 200; at = content.find("Tf", at + 2)) {
            const size_t after = at + 2;
            if (after < content.size() && !std::isspace((unsigned char)content[after]) && content[after] != '/' &&
                content[after] != '[' && content[after] != '<' && content[after] != '(')
                continue;
            size_t end = s + 1;
            while (end < at && !std::isspace((unsigned char)content[end]) && !std::strchr("/[]<>()", content[end]))
                ++end;
            // The search also finds longer names: for VF1 it stops at /VF12, which this comparison
            // rejects.
            if (content.compare(s + 1, end - s - 1, name) == 0)
                return true;
        }
    }
    return false;
}

std::set<std::string> Model::FontsInUse(const std::set<std::string>& names) const
{
    std::set<std::string> used;
    if (names.empty())
        return used;
    // From the last object, which a box or text just added is, to the first, until every name is
    // found: a page of tens of thousands of objects is walked whole only for a name it lacks.
    for (auto it = m_order->rbegin(); it != m_order->rend() && used.size() < names.size(); ++it)
        if ((*it)->text)
            for (const TextStyle& ts : (*it)->text->styles)
                if (names.count(ts.fontName))
                    used.insert(ts.fontName);
    // A font may also be set between the objects, where no style shows it, so names not found yet
    // are searched for in the content.
    const std::string& content = *Serialize();
    for (const std::string& name : names)
        if (!used.count(name) && NamesFont(content, name))
            used.insert(name);
    return used;
}

// The content as it would be with other bodies for some objects and with top drawn over it. The
// bodies are swapped in, written and put back; unknown ids are skipped. Edit still adds to the
// change count, although the model ends as it was.
std::string Model::SerializeWith(const std::map<unsigned, std::string>& bodies, const std::string& top)
{
    struct Saved {
        Object* o;
        std::string body;
        bool bare;
    };
    std::vector<Saved> saved;
    for (const auto& [id, body] : bodies)
        if (Object* o = Edit(id)) {
            saved.push_back({o, o->body, o->bare});
            o->body = body;
            o->bare = o->anchor >= 0 && fz_is_identity(o->edit);
        }
    std::string out = *Serialize();
    for (Saved& s : saved) {
        s.o->body = std::move(s.body);
        s.o->bare = s.bare;
        Touch(*s.o); // the text kept shows the bodies drawn, not the model's
    }
    if (!top.empty())
        out = "q\n" + out + "\nQ\nq\n" + top + "\nQ\n";
    return out;
}

// Joins the page's content streams with a line break between them, passing over entries that are
// not streams. Throws mu::Error when the library fails.
std::string ReadContents(fz_context* ctx, pdf_obj* pageObj, bool* splitToken)
{
    // The library runs in steps that hold nothing with a destructor (its errors jump out of
    // them); the text grows between the steps.
    *splitToken = false;
    std::string out;
    pdf_obj* contents = nullptr;
    bool isArray = false;
    int count = 1;
    mu::Call(ctx, [&] {
        contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
        isArray = pdf_is_array(ctx, contents);
        if (isArray)
            count = pdf_array_len(ctx, contents);
    });
    for (int i = 0; i < count; ++i) {
        mu::Owned<fz_buffer> buf(ctx);
        mu::Call(ctx, [&] {
            pdf_obj* stream = isArray ? pdf_array_get(ctx, contents, i) : contents;
            if (pdf_is_stream(ctx, stream))
                buf.reset(pdf_load_stream(ctx, stream));
        });
        if (!buf)
            continue;
        unsigned char* data = nullptr;
        const size_t len = fz_buffer_storage(ctx, buf, &data);
        // Marks a token cut by the end of a stream, as in "1 0 0 r" followed by "g": the line
        // break added below would part it. Tested before that break is added, while out still ends
        // in the stream's last byte.
        if (!out.empty() && len > 0 && Regular((unsigned char)out.back()) && Regular(data[0]))
            *splitToken = true;
        if (!out.empty())
            out += '\n';
        out.append(reinterpret_cast<const char*>(data), len);
    }
    return out;
}

// On failure *out keeps its old value, but *splitToken may have changed.
bool TryReadContents(fz_context* ctx, pdf_obj* pageObj, bool* splitToken, std::string* out)
{
    try {
        *out = ReadContents(ctx, pageObj, splitToken);
        return true;
    } catch (const mu::Error&) {
        return false;
    }
}

} // namespace mupm
