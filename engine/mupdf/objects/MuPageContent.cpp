// Capturing what a page draws and putting it back: the content bytes, a copy of the object model
// (same ids, so objects and paragraphs named by id stay valid) and the names of the fonts and
// images in the page's resources, with copies of those the editor added (an edit that leaves
// them unused removes them, and a save then drops them from the document). Putting a state back
// writes the captured bytes themselves, so an edit and its undo draw every pixel as before,
// whatever the edit rewrote.

#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuDocument.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/MuPage.h"
#include "engine/mupdf/objects/MuPageObject.h"
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Resource categories an edit adds names to.
constexpr int kCategories = 2;
pdf_obj* CategoryName(int i) { return i == 0 ? PDF_NAME(Font) : PDF_NAME(XObject); }

using Names = std::map<std::string, int>; // name -> object number (0: a direct object)
using Kept = std::map<std::string, std::shared_ptr<const mu::KeptObject>>;

// Names the editor gives the fonts and images it adds to a page, which it removes from the page
// again once nothing shows them.
bool AddedByEditor(int category, const std::string& name)
{
    static const char* const prefixes[kCategories][2] = {{"VF", "VS"}, {"VImg", "VSig"}};
    for (const char* prefix : prefixes[category])
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

class MuContentState final : public IPdfEngineContentState {
public:
    void Release() override { delete this; }

    const MuPage* page = nullptr;
    const pdf_document* doc = nullptr;
    std::shared_ptr<const std::string> content;
    std::uint64_t hash = 0;
    std::unique_ptr<mupm::Model> model;
    Names names[kCategories];
    Kept kept[kCategories]; // copies of the objects of names the editor added
    // The library's buffer of `content` made when this state was first put back: undo and redo of
    // a large page share it with every stream written from it instead of copying the bytes again.
    // Nothing writes into a stream's buffer in place; a new stream gets a buffer of its own.
    mutable mu::BaseOwned<fz_buffer> written;
};

// The names of a category in the page's resources. Throws mu::Error on library failure: the
// library runs in steps that hold nothing with a destructor, the names are kept between them.
Names ReadNames(fz_context* ctx, pdf_obj* pageObj, int category)
{
    Names out;
    pdf_obj* dict = nullptr;
    int n = 0;
    mu::Call(ctx, [&] {
        pdf_obj* res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        dict = pdf_dict_get(ctx, res, CategoryName(category));
        n = pdf_dict_len(ctx, dict);
    });
    for (int i = 0; i < n; ++i) {
        const char* name = nullptr;
        int num = 0;
        mu::Call(ctx, [&] {
            pdf_obj* value = pdf_dict_get_val(ctx, dict, i);
            name = pdf_to_name(ctx, pdf_dict_get_key(ctx, dict, i));
            num = pdf_is_indirect(ctx, value) ? pdf_to_num(ctx, value) : 0;
        });
        out[name] = num;
    }
    return out;
}

// The page's own dictionary of a category, copied onto the page first when it is inherited or
// shared, so that other pages keep theirs.
pdf_obj* OwnCategory(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, int category)
{
    pdf_obj* res = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
    if (!pdf_is_dict(ctx, res) || pdf_is_indirect(ctx, res)) {
        pdf_obj* from = pdf_is_dict(ctx, res) ? res : pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        res = pdf_is_dict(ctx, from) ? pdf_copy_dict(ctx, from) : pdf_new_dict(ctx, doc, 2);
        pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Resources), res);
    }
    pdf_obj* dict = pdf_dict_get(ctx, res, CategoryName(category));
    if (!pdf_is_dict(ctx, dict))
        return pdf_dict_put_dict(ctx, res, CategoryName(category), 4);
    if (pdf_is_indirect(ctx, dict) || pdf_obj_refs(ctx, dict) > 1) {
        dict = pdf_copy_dict(ctx, dict);
        pdf_dict_put_drop(ctx, res, CategoryName(category), dict);
    }
    return dict;
}

} // namespace

int MuPage::RemoveObjects(IPdfEnginePageObject* const* objects, int count)
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    if (!model || !objects || count <= 0)
        return 0;
    std::vector<unsigned> ids;
    ids.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const mupm::Object* o = objects[i] ? model->Find(objects[i]->GetId()) : nullptr;
        if (o && o->excluded.isEmpty())
            ids.push_back(o->id);
    }
    return model->RemoveMany(ids);
}

IPdfEngineContentState* MuPage::CaptureContent()
{
    DocLock lock(m_doc.Mutex());
    mupm::Model* model = ObjectModel();
    pdf_obj* pageObj = PageObject();
    if (!model || !pageObj)
        return nullptr;
    if (model->Dirty() && !Regenerate())
        return nullptr;
    model = ObjectModel();
    if (!model)
        return nullptr;
    fz_context* ctx = mu::Ctx();
    auto state = std::make_unique<MuContentState>();
    bool split = false;
    // The bytes the model stands for are the page's content: shared, not read again.
    state->content = model->Source();
    try {
        if (!state->content)
            state->content = std::make_shared<const std::string>(mupm::ReadContents(ctx, pageObj, &split));
        for (int i = 0; i < kCategories; ++i)
            state->names[i] = ReadNames(ctx, pageObj, i);
    } catch (const mu::Error&) {
        return nullptr;
    }
    for (int i = 0; i < kCategories; ++i)
        for (const auto& [name, num] : state->names[i])
            if (num > 0 && AddedByEditor(i, name))
                if (std::shared_ptr<const mu::KeptObject> copy = KeptCopy(num))
                    state->kept[i][name] = std::move(copy);
    state->page = this;
    state->doc = m_doc.Pdf();
    state->hash = state->content == model->Source() ? model->Fingerprint() : mupm::Model::Hash(*state->content);
    state->model = model->Copy();
    return state.release();
}

std::shared_ptr<const mu::KeptObject> MuPage::KeptCopy(int num)
{
    pdf_document* doc = m_doc.Pdf();
    if (m_keptFrom != doc || m_keptGeneration != m_doc.Generation()) {
        m_kept.clear();
        m_keptFrom = doc;
        m_keptGeneration = m_doc.Generation();
    }
    std::weak_ptr<const mu::KeptObject>& slot = m_kept[num];
    std::shared_ptr<const mu::KeptObject> copy = slot.lock();
    if (copy)
        return copy;
    fz_context* ctx = mu::Ctx();
    mu::Owned<pdf_obj> ref(ctx);
    if (mu::TryCall(ctx, [&] { ref.reset(pdf_new_indirect(ctx, doc, num, 0)); }))
        copy = mu::KeptObject::Of(ctx, ref);
    slot = copy;
    return copy;
}

int MuPage::IsContentAt(const IPdfEngineContentState* state)
{
    auto* s = dynamic_cast<const MuContentState*>(state);
    DocLock lock(m_doc.Mutex());
    pdf_obj* pageObj = PageObject();
    if (!s || s->page != this || !pageObj || (m_model && m_model->Dirty()))
        return 0;
    fz_context* ctx = mu::Ctx();
    bool split = false;
    std::string now;
    if (!mupm::TryReadContents(ctx, pageObj, &split, &now))
        return 0;
    return mupm::Model::Hash(now) == s->hash && now == *s->content ? 1 : 0;
}

int MuPage::RestoreContent(const IPdfEngineContentState* state)
{
    auto* s = dynamic_cast<const MuContentState*>(state);
    DocLock lock(m_doc.Mutex());
    pdf_document* doc = m_doc.Pdf();
    pdf_obj* pageObj = PageObject();
    if (!s || s->page != this || !doc || !pageObj || !s->model || m_doc.Writing())
        return 0;
    fz_context* ctx = mu::Ctx();
    // Everything is checked before anything changes: names to put back must still name objects.
    Names now[kCategories];
    // What each category loses and gets back, worked out between the library's steps (which hold
    // nothing with a destructor).
    std::vector<std::string> drop[kCategories];
    std::vector<std::pair<std::string, int>> add[kCategories];
    std::vector<std::pair<std::string, const mu::KeptObject*>> copyIn[kCategories]; // the document lost them
    try {
        for (int i = 0; i < kCategories; ++i) {
            now[i] = ReadNames(ctx, pageObj, i);
            for (const auto& [name, num] : s->names[i]) {
                if (now[i].count(name))
                    continue;
                bool live = false;
                if (num > 0 && s->doc == doc)
                    mu::Call(ctx, [&, objNum = num] {
                        if (objNum >= pdf_xref_len(ctx, doc))
                            return;
                        pdf_obj* ref = pdf_new_indirect(ctx, doc, objNum, 0);
                        live = pdf_is_dict(ctx, ref);
                        pdf_drop_obj(ctx, ref); // by hand: a longjmp skips holders
                    });
                const auto copy = s->kept[i].find(name);
                if (live)
                    add[i].emplace_back(name, num);
                else if (copy != s->kept[i].end())
                    copyIn[i].emplace_back(name, copy->second.get());
                else
                    return 0; // a name to put back no longer names an object
            }
            for (const auto& entry : now[i])
                if (!s->names[i].count(entry.first))
                    drop[i].push_back(entry.first);
        }
    } catch (const mu::Error&) {
        return 0;
    }
    mu::Owned<fz_buffer> buf(ctx);
    const bool ok = mu::TryCall(ctx, [&] {
        if (s->written) {
            buf.reset(fz_keep_buffer(ctx, s->written.get()));
        } else {
            buf.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(s->content->data()),
                                                     s->content->size()));
            s->written.reset(fz_keep_buffer(ctx, buf));
        }
        pdf_dict_put_drop(ctx, pageObj, PDF_NAME(Contents), pdf_add_stream(ctx, doc, buf, nullptr, 0));
        for (int i = 0; i < kCategories; ++i) {
            if (drop[i].empty() && add[i].empty() && copyIn[i].empty())
                continue;
            pdf_obj* dict = OwnCategory(ctx, doc, pageObj, i);
            for (const std::string& name : drop[i])
                pdf_dict_dels(ctx, dict, name.c_str());
            for (const auto& [name, num] : add[i])
                pdf_dict_puts_drop(ctx, dict, name.c_str(), pdf_new_indirect(ctx, doc, num, 0));
            for (const auto& [name, copy] : copyIn[i])
                pdf_dict_puts_drop(ctx, dict, name.c_str(), copy->CopyInto(ctx, doc));
        }
    });
    if (!ok)
        return 0;
    AdoptModel(s->model->Copy());
    m_model->SetWritten(s->content, s->hash);
    m_modelGeneration = m_doc.Generation();
    DropParsed();
    pdf_page* page = Pdf();
    if (page)
        mu::TryCall(ctx, [&] { pdf_update_page(ctx, page); });
    return 1;
}
