#pragma once
// The object model of one page's content. The content is parsed once through the library's
// interpreter into its canonical operator text; every painting operator sequence (a path with its
// paint, a text object, an image, a shading, a form) becomes an object that remembers its byte
// range there and the graphics state in force before it. Writing the page back copies the text
// and changes only what was edited:
// - an edited object keeps its place, wrapped in q/Q with a correcting cm (and its crop clip);
// - an object moved to the top or the back is written self-contained (its clip, state and full
//   matrix) before or after the rest, which is then wrapped in q/Q;
// - a removed object is left out but kept, so that undo can put it back in its place.
// The model holds no library objects: only text, numbers and resource names, so it outlives the
// re-binding of its document to the saved file.
// Copies of a model (the page captured for undo) share its objects and the lists that hold them:
// a copy costs little whatever the page, the list of parsed objects is copied only when one of
// the models sharing it changes it, and an object only when one of them changes that object (Edit).

#include "engine/EngineTypes.h"
#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/objects/MuTextData.h"
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace mupm {

// Categories of graphics state kept as the operator text that set them last.
enum StateCat : int {
    kFillSpace,
    kFillColour,
    kStrokeSpace,
    kStrokeColour,
    kLineWidth,
    kLineCap,
    kLineJoin,
    kMiter,
    kDash,
    kIntent,
    kFlatness,
    kFont,
    kCharSpace,
    kWordSpace,
    kHScale,
    kLeading,
    kRise,
    kRender,
    kStateCount
};

struct Clip {
    fz_matrix ctm;
    std::string ops; // path construction, W or W*, n
};

struct GState {
    fz_matrix ctm = fz_identity;
    std::array<std::string, kStateCount> cats;
    std::string extGStates; // "/G1 gs" operators in order
    std::vector<Clip> clips;
    bool namedResources = false; // colour spaces, patterns or ExtGStates of the page in use
};

enum class Kind : int { Text = 1, Path = 2, Image = 3, Shading = 4, Form = 5 };

struct Object {
    Kind kind = Kind::Path;
    unsigned id = 0;
    std::shared_ptr<const GState> state;
    std::string body;             // the painting operators (for anchored objects: as parsed)
    int anchor = -1;              // index among the parsed objects while in its parsed place, else -1
    int homeAnchor = -1;          // the parsed place it came from (kept when moved to the top or back)
    fz_matrix edit = fz_identity; // page-space change applied after the parsed placement
    bool cropped = false;
    fz_rect crop = fz_unit_rect;    // in image (unit square) space
    fz_rect bounds = fz_empty_rect; // parsed bounds, before `edit`
    QString excluded;               // reason; empty when editable
    // Images.
    std::string resName; // XObject name (empty for inline images)
    int pixelW = 0, pixelH = 0;
    std::shared_ptr<fz_image> image; // the decoded image's source, kept to re-add it elsewhere
    const void* home = nullptr;      // the page the object was read from
    bool stroked = false, filled = false;
    // Placed signatures: the id of their own marked-content sequence (0 for every other object).
    unsigned signatureId = 0;
    // Text objects: the glyphs shown, and why none of them may be edited (empty when they may).
    std::shared_ptr<const TextData> text;
    QString textBlocked;
    bool bare = false; // a text object written again in full: its body stands on its own place

    fz_matrix Placement() const; // state ctm then edit
    fz_rect Bounds() const;
};

// Per-page model; all calls with the document lock held.
class Model {
public:
    // Parses the page content. Throws mu::Error on library failure. With `cookie`, the parse is
    // called off when its abort is raised (a read done as a recording): null then.
    static std::unique_ptr<Model> Parse(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, unsigned* nextId,
                                        const void* home, fz_cookie* cookie = nullptr);

    // Objects in drawing order.
    const std::vector<const Object*>& Order() const { return *m_order; }
    const Object* Find(unsigned id) const;
    int IndexOf(unsigned id) const;
    // The object to change, made this model's own first when a copy of the model shares it.
    Object* Edit(unsigned id);

    bool Remove(unsigned id);
    // Removes several objects with one rebuild of the order (a selection of thousands stays
    // linear); the number removed.
    int RemoveMany(const std::vector<unsigned>& ids);
    // The object with obj's id takes obj's placement, crop and body where it stands.
    bool Restore(const Object& obj);
    // Gives a text object a new body and its glyphs; in its parsed place the body is written as
    // it stands.
    bool SetTextBody(unsigned id, std::string body, std::shared_ptr<const TextData> text);
    // Puts `obj` back: into its parsed place when that is free and the object came from there,
    // else at `index` (only the bottom or the top are possible for detached objects).
    Object* Insert(int index, const Object& obj);
    bool ToTop(unsigned id);
    bool ToBack(unsigned id);
    Object* AddDetached(Object obj, bool top);

    // The object the parser added last.
    Object& LastParsed() { return *m_parsedObjects->back(); }

    bool Dirty() const { return m_dirty; }
    void MarkDirty() { Changed(); }
    // Every change to the objects from now on also counts in `counter` (the page's, which readers
    // that do not take the document lock compare). Copies do not count in it.
    void CountChangesIn(std::atomic<unsigned>* counter) { m_changes = counter; }
    // The content text for the current objects. The text last made is kept (shared with copies of
    // the model): only the places of parsed objects changed since (Edit, Remove, Insert) are
    // written again, the text between them copied.
    std::shared_ptr<const std::string> Serialize() const;
    // Of `names`, the fonts an object shows text in or a Tf operator of the content names.
    std::set<std::string> FontsInUse(const std::set<std::string>& names) const;
    // The text just parsed stands as the content last made (the parser's last step): objects that
    // show as parsed are not written again.
    void KeepParsed();
    // The content text with some text objects' bodies replaced and more text drawn on top, for
    // showing changes not written yet. The model is left as it is.
    std::string SerializeWith(const std::map<unsigned, std::string>& bodies, const std::string& top);
    // Fingerprint of the content the model stands for (what it parsed or last wrote), and those
    // bytes themselves, shared with the captures of the page rather than read again.
    std::uint64_t Fingerprint() const { return m_fingerprint; }
    const std::shared_ptr<const std::string>& Source() const { return m_source; }
    void SetWritten(std::shared_ptr<const std::string> source)
    {
        const std::uint64_t fingerprint = Hash(*source);
        SetWritten(std::move(source), fingerprint);
    }
    // The same with the bytes' Hash known (a capture of the page keeps it).
    void SetWritten(std::shared_ptr<const std::string> source, std::uint64_t fingerprint)
    {
        m_fingerprint = fingerprint;
        m_source = std::move(source);
        m_dirty = false;
    }
    // Resource names added by this model (pruned when no object uses them any more).
    std::vector<std::string>& AddedNames() { return m_addedNames; }
    bool UsesName(const std::string& name) const;
    bool Damaged() const { return !m_damage.isEmpty(); }
    QString Damage() const { return m_damage; }

    // A copy (the same ids, bodies and places) for putting the page back as it was; it shares the
    // objects until either side changes one.
    std::unique_ptr<Model> Copy() const;

    static std::uint64_t Hash(const std::string& bytes);
    static std::string MatrixOp(const fz_matrix& m);
    // The self-contained text of an object: q, its clips, full matrix, state, crop, body, Q.
    static std::string SelfContained(const Object& o);
    // Whether a parsed object still shows exactly as parsed.
    bool Unchanged(const Object& o) const;
    // The state operators a text object sets for what follows it (state set inside BT .. ET
    // lasts beyond ET): written where it was when it is removed, moved or wrapped in q/Q, so the
    // objects after it keep their colour, font and text state.
    static std::string LeftState(const Object& o);

private:
    using Held = std::shared_ptr<Object>;
    void Changed()
    {
        m_dirty = true;
        if (m_changes)
            m_changes->fetch_add(1, std::memory_order_acq_rel);
    }
    void Rebuild();
    // The slot holding the object with `id`, or null; the list holding it is this model's own.
    Held* Slot(unsigned id);
    // The lists shared with copies, made this model's own before it changes them.
    std::vector<Held>& OwnParsed();
    std::vector<const Object*>& OwnOrder();
    // The parser's last step: the table of ids to places (ids rise with the places as the parser
    // gives them out, but the table does not count on it).
    void IndexParsed();

    // The content last made, and where each parsed place's text lies in it.
    struct Written;
    mutable std::shared_ptr<const Written> m_written;
    mutable std::vector<size_t> m_touched; // parsed places written again at the next Serialize
    mutable bool m_endsTouched = false;    // objects moved to the back or the top changed
    void Touch(const Object& o)
    {
        if (o.anchor >= 0)
            m_touched.push_back(size_t(o.anchor));
        else
            m_endsTouched = true;
    }
    // m_written made current.
    const Written& Current() const;
    // The content written from every object, and where each place's text lies in it.
    std::string Whole(Written& layout) const;
    // Appends the text of parsed place `i` (without the parsed text before it).
    void AppendPlace(size_t i, std::string& out) const;
    // The text written before and after the parsed places (objects moved to the back or the top).
    std::string Before() const;
    void AppendAfter(std::string& out) const;

    // Canonical text of the parsed content; never changed after parsing, so copies share it.
    std::shared_ptr<const std::string> m_parsed = std::make_shared<const std::string>();
    // Where each parsed place's text lies in m_parsed, and the places by object id (an object
    // keeps its id and its place however it changes): written by the parse, then shared.
    struct Places {
        std::vector<std::size_t> start, end;
        std::vector<std::pair<unsigned, std::uint32_t>> byId; // (id, place), by id
    };
    std::shared_ptr<Places> m_places = std::make_shared<Places>();
    const std::vector<std::size_t>& Starts() const { return m_places->start; }
    const std::vector<std::size_t>& Ends() const { return m_places->end; }
    // The parsed objects by place (anchor index), shared with copies until changed (OwnParsed).
    std::shared_ptr<std::vector<Held>> m_parsedObjects = std::make_shared<std::vector<Held>>();
    std::vector<bool> m_present;       // parsed object still in its place
    std::vector<Held> m_bottom, m_top; // detached, in drawing order
    // The drawing order, made anew by every rebuild and shared with copies until changed
    // (OwnOrder); with it, where each parsed place stands in it and where the detached objects
    // do, by id (few: a page's objects moved to the back or the top and the objects added).
    std::shared_ptr<std::vector<const Object*>> m_order = std::make_shared<std::vector<const Object*>>();
    std::shared_ptr<const std::vector<std::uint32_t>> m_orderOfPlace;
    std::shared_ptr<const std::unordered_map<unsigned, size_t>> m_orderOfDetached;
    std::vector<std::string> m_addedNames;
    std::uint64_t m_fingerprint = 0;
    std::shared_ptr<const std::string> m_source;
    bool m_dirty = false;
    std::atomic<unsigned>* m_changes = nullptr;
    QString m_damage;

    friend struct Recorder;
    friend std::shared_ptr<const TextData> RecordText(fz_context*, pdf_document*, pdf_obj*, const GState&,
                                                      const std::string&, std::string*, fz_rect*);
};

// Holds a reference to an image (taking over `adopted`), dropped while the engine is loaded.
std::shared_ptr<fz_image> HoldImage(fz_image* adopted);

// Reads a text object's body (BT .. ET) shown in `state` into glyph records, and gives the body
// back in canonical operator form. Throws mu::Error on library failure.
std::shared_ptr<const TextData> RecordText(fz_context* ctx, pdf_document* doc, pdf_obj* resources, const GState& state,
                                           const std::string& body, std::string* canonical, fz_rect* bounds = nullptr);

// True when the object's state names nothing of its page's resources besides its own image (so
// it can be shown on another page or travel through the clipboard).
bool Portable(const Object& o);

// Whether a Tf operator of `content` names font `name`: a "Tf" followed by white space or a
// delimiter is taken to name what the last slash before it (within 200 bytes) begins.
bool NamesFont(const std::string& content, const std::string& name);

// Fonts the editor adds to a page are named "VF<n>" (cut from installed faces) and "VS<n>"
// (standard fonts), also when a later session reads them back from the page.
bool EditorFontName(const char* name);

// The page's content bytes as one text (streams joined the way the interpreter joins them),
// and whether a token is split between two streams. Throws mu::Error on library failure; call it
// outside mu::Call (it holds a text).
std::string ReadContents(fz_context* ctx, pdf_obj* pageObj, bool* splitToken);
// The same, false on library failure.
bool TryReadContents(fz_context* ctx, pdf_obj* pageObj, bool* splitToken, std::string* out);

// Placed signatures are forms drawn inside a marked-content sequence with this tag, whose
// properties carry the id under kSignatureIdKey. Only the signature tool changes them.
constexpr const char* kSignatureTag = "VorelSignature";
constexpr const char* kSignatureIdKey = "VorelSignatureId";
QString SignatureReason();
// Whether the object is a placed signature that may be changed (not damaged or hidden).
bool IsChangeableSignature(const Object& o);
// The operators that draw the form named `resName` as signature `id`.
std::string SignatureBody(const std::string& resName, unsigned id);

} // namespace mupm

namespace mupm {
// Operators of the content with the wrong number of operands (the interpreter would read them
// with made-up values). Operators inside BX/EX and unknown ones are not counted here.
int CountBadOperands(const std::string& content);
} // namespace mupm
