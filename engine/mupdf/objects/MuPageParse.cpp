// Parsing a page into its object model: a processor in front of the library's content writer
// that notes where each operator's text lands and what state it sets.

#include "engine/PdfNumber.h"
#include "engine/mupdf/MuContext.h"
#include "engine/mupdf/MuOwned.h"
#include "engine/mupdf/objects/MuPageModel.h"
#include <QChar>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace mupm {

namespace {

// Owns one counted reference to a font. The copy constructor takes a further reference, because a
// plain member copy would drop the same one twice. Declaring the copy operations leaves the type
// without a move, so std::move on a Numbers still copies the font and counts it.
struct FontRef {
    pdf_font_desc* font = nullptr;
    FontRef() = default;
    explicit FontRef(pdf_font_desc* f) : font(f ? pdf_keep_font(mu::Ctx(), f) : nullptr) {}
    FontRef(const FontRef& o) : FontRef(o.font) {}
    FontRef& operator=(const FontRef& o)
    {
        if (this != &o) {
            // The new reference is taken before the old one goes, so a font whose last reference
            // is reached through this holder does not vanish half way. After the swap, tmp drops
            // the old font on leaving the block.
            FontRef tmp(o);
            std::swap(font, tmp.font);
        }
        return *this;
    }
    ~FontRef()
    {
        // Dropping needs a context, so once the base context is gone the reference is simply left.
        if (font && mu::BaseContext())
            pdf_drop_font(mu::Ctx(), font); // by hand: a copyable holder for the saved states
    }
};

// Numeric state the bounds need, saved and restored with q/Q like the rest.
struct Numbers {
    // Zeroed, which makes the horizontal scale 0 as well. Parse and RecordText set it to 1 before
    // the first operator, or glyph advances would collapse to nothing.
    pdf_text_state text{};
    // Show puts this font's bare pointer into text.font, so the reference here has to last as long
    // as that pointer is used.
    FontRef font;
    float lineWidth = 1;
    int hidden = 0; // depth of marked content in a hidden layer at q
    std::string fontName;
};

// Compares exactly, without tolerance. A cm undone by a rounded inverse therefore still counts as
// a change, which errs towards reporting the text as transformed.
bool SameMatrix(const fz_matrix& a, const fz_matrix& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

} // namespace

// Returns static text, or null for a character that is not one of the Latin ligatures U+FB00 to
// U+FB06. U+FB05, the long s with t, reads as plain "st" like U+FB06.
const char32_t* LigatureExpansion(char32_t c)
{
    switch (c) {
    case 0xFB00:
        return U"ff";
    case 0xFB01:
        return U"fi";
    case 0xFB02:
        return U"fl";
    case 0xFB03:
        return U"ffi";
    case 0xFB04:
        return U"ffl";
    case 0xFB05:
    case 0xFB06:
        return U"st";
    default:
        return nullptr;
    }
}

// Works on a text of exactly one character: U+FB03 gives "ffi", while "fi" already spelled as two
// letters, or an empty text, gives an empty result.
std::u32string LigatureLetters(const std::u32string& text)
{
    const char32_t* letters = text.size() == 1 ? LigatureExpansion(text[0]) : nullptr;
    return letters ? std::u32string(letters) : std::u32string();
}

// Tries the font's ToUnicode map first, which may give several characters for one glyph, then its
// table from cid to character. A glyph with neither, or whose single value is 0, becomes U+FFFD,
// so the result is never empty.
std::u32string GlyphUnicode(pdf_font_desc* font, int cid)
{
    int buf[PDF_MRANGE_CAP];
    int n = 0;
    if (font->to_unicode)
        n = pdf_lookup_cmap_full(font->to_unicode, unsigned(cid), buf);
    if (n <= 0 && cid >= 0 && size_t(cid) < font->cid_to_ucs_len) {
        buf[0] = font->cid_to_ucs[cid];
        n = 1;
    }
    if (n <= 0 || (n == 1 && buf[0] == 0))
        return std::u32string(1, char32_t(0xFFFD));
    std::u32string out;
    for (int i = 0; i < n && i < PDF_MRANGE_CAP; ++i)
        out += char32_t(buf[i]);
    return out;
}

namespace {

// Tells the font kinds apart by how codes are read. Type 3 is tested first, as its glyph
// procedures settle the matter. Otherwise one codespace range with codes longer or shorter than a
// byte makes the font Cid. `identity` is set only in that case, and only for the encoding named
// Identity-H.
FontKind KindOf(fz_context* ctx, pdf_font_desc* font, bool* identity)
{
    *identity = false;
    if (font->font && fz_font_t3_procs(ctx, font->font))
        return FontKind::Type3;
    pdf_cmap* enc = font->encoding;
    for (int i = 0; i < enc->codespace_len; ++i)
        if (enc->codespace[i].n != 1) {
            *identity = !std::strcmp(enc->cmap_name, "Identity-H");
            return FontKind::Cid;
        }
    return FontKind::Simple;
}

} // namespace

// Follows the graphics and text state while the page is interpreted. A handler first lets `chain`
// write its operator to `buf`, then uses the buffer length from before and after to know which
// bytes the operator became. State operators store those bytes in `cur`. Painting operators turn a
// byte range into an Object in `model`. This relies on the writer having put the text in `buf` by
// the time its slot returns. `ctx`, `doc`, `model`, `nextId` and `buf` are borrowed and must
// outlive the run.
struct Recorder {
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    pdf_obj* res = nullptr;
    pdf_processor* chain = nullptr;
    fz_buffer* buf = nullptr;
    Model* model = nullptr;
    unsigned* nextId = nullptr;

    GState cur;
    // Cached snapshot of `cur`, built on demand by State(). Code that alters `cur` must call
    // Changed() before the next object is added, or that object would carry the old state.
    std::shared_ptr<const GState> shared;
    Numbers nums;
    // What q saved and Q brings back. The text matrix in `tos` and the path under construction are
    // not part of it.
    std::vector<std::pair<GState, Numbers>> stack;

    bool inGs = false;
    size_t gsStart = 0;
    bool inPath = false;
    size_t pathStart = 0;
    fz_rect pathBox = fz_empty_rect;
    // Set by W or W* and consumed by the next painting operator, because PDF applies a clipping
    // path only once the path is painted or ended.
    bool clipPending = false;
    bool inText = false;
    size_t textStart = 0;
    fz_rect textBox = fz_empty_rect;
    pdf_text_object_state tos{};
    std::vector<int> hiddenStack; // 1 for marked content of a hidden layer
    int hiddenDepth = 0;
    // Open marked-content sequences, for finding placed signatures.
    struct Mark {
        unsigned signatureId = 0;  // 0: not a signature's sequence
        size_t start = 0, end = 0; // the BDC operator's text
        size_t objects = 0;        // parsed objects before it
    };
    std::vector<Mark> marks;

    size_t ObjectCount() const { return model->m_parsedObjects->size(); }
    // A signature's sequence holding just its form belongs to the object, so that moving or
    // removing the signature takes the marks with it. `emcStart`: where the EMC operator begins.
    void CloseMark(const Mark& mark, size_t emcStart)
    {
        // Exactly one object must have been added since the mark opened. With none, or with two,
        // the marks stay outside the objects.
        if (mark.signatureId == 0 || ObjectCount() != mark.objects + 1)
            return;
        const size_t i = mark.objects;
        Object& o = *(*model->m_parsedObjects)[i];
        auto blank = [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k)
                if (!std::strchr(" \t\r\n\f", char(buf->data[k])))
                    return false;
            return true;
        };
        std::vector<size_t>& starts = model->m_places->start;
        std::vector<size_t>& ends = model->m_places->end;
        // Apart from white space, nothing may stand between the opening operator and the object or
        // between the object and EMC, since whatever stood there would be moved or removed along
        // with the signature.
        if (o.signatureId != mark.signatureId || !blank(mark.end, starts[i]) || !blank(ends[i], emcStart))
            return;
        // Widens the object to the whole sequence. With BDC at bytes 100 to 140, the form at 140
        // to 150 and EMC at 150 to 154, its range grows from 140-150 to 100-154. EMC is already
        // written, so Len() is its end. The body must be refreshed too, as it repeats the same
        // bytes.
        starts[i] = mark.start;
        ends[i] = Len();
        o.body = Bytes(mark.start);
    }

    std::shared_ptr<TextData> textData; // glyphs of the open text object
    fz_matrix textCtm = fz_identity;
    int piece = 0;
    int show = 0;
    // For [(A) -120 30 (BC)] the glyph B gets -90. The first glyph of a string takes the sum and
    // resets it, so C gets 0.
    float pendingAdjust = 0;    // the array's numbers since its last string
    // Content nested in a paragraph mark inherits the number of the mark around it. The numbers
    // count from 1 into textData->marks, which leaves 0 free for none.
    std::vector<int> markStack; // paragraph mark of each open marked content (0: none)
    std::vector<bool> ownMark;  // whether each open marked content is a paragraph mark of this text
    // Per open marked content opened inside the text object (other than a paragraph mark): where
    // its operator ends, how many glyphs stood before it and the operator itself (else the end is
    // 0). A span of several letters (cairo's mark of a ligature) also keeps those letters; one of
    // one space (cairo's mark of a line end) is told by `space`.
    struct SpaceSpan {
        size_t end = 0, glyphs = 0;
        std::u32string letters;
        std::string open;
        bool space = false;
    };
    std::vector<SpaceSpan> spaceSpans;
    bool InSpan() const
    {
        // An end of 0 can stand for "not held" because a held span records the buffer length after
        // its own operator was written, which is above 0.
        return std::any_of(spaceSpans.begin(), spaceSpans.end(), [](const SpaceSpan& s) { return s.end != 0; });
    }
    // Whether marked content opening now may be held with the glyphs it goes around: inside a text
    // object, in no other span, neither a layer's (which hides or shows them) nor a signature's.
    bool CanHold(const char* tag) const
    {
        // Must be asked before the new entry is pushed on `spaceSpans`, or the content would find
        // itself as the span around it.
        return inText && textData && !InSpan() && std::strcmp(tag, "OC") != 0 && std::strcmp(tag, kSignatureTag) != 0;
    }
    // Marks a text object that holds more than text and its state (paths, images, marked content,
    // graphics-state changes): it is kept as it is, never written again from its glyphs.
    void Foreign()
    {
        if (inText && textData)
            textData->foreign = true;
    }

    // A one-space span that held nothing, closed in the text object it opened in, marks the line
    // end after the glyph before it (the analyser judges whether one stands there); anything else
    // in it is replacement text for what it holds, which a rewrite would lose.
    void CloseSpaceSpan(const SpaceSpan& span, size_t emcStart)
    {
        // No glyph may have been added since the span opened. The loop below then checks that the
        // bytes in between are white space too, so that a state operator inside the span also
        // counts as content.
        bool empty = inText && textData && textData->glyphs.size() == span.glyphs;
        for (size_t k = span.end; empty && k < emcStart; ++k)
            empty = buf->data[k] != 0 && std::strchr(" \t\r\n\f", char(buf->data[k])) != nullptr;
        // Stores the index of the glyph before the span: with five glyphs shown so far, 4. It
        // cannot become -1, because BDC_ makes a space span only when a glyph is already there.
        if (empty)
            textData->lineEndSpaces.push_back(int(span.glyphs) - 1);
        else
            Hold(span);
    }

    // Marked content around glyphs that says something of its own about them: held with them, so
    // that their paragraph is refused and the rest of the object can still be written again. One
    // around no glyph stands for nothing a rewrite could place again.
    void Hold(const SpaceSpan& span)
    {
        if (!inText || !textData || textData->glyphs.size() <= span.glyphs) {
            Foreign();
            return;
        }
        // The range is half open: a span opened after 3 glyphs and closed after 5 covers glyphs 3
        // and 4. The operator's text goes with it, so the properties are not lost.
        textData->heldSpans.push_back({int(span.glyphs), int(textData->glyphs.size()), span.open});
    }

    // A span of letters around exactly one glyph whose own text is those letters, or the ligature
    // that stands for them, only says again what the glyph shows: the glyph reads as the letters
    // and the span is written again around it while it is kept. Any other is held with its glyphs.
    void CloseLetterSpan(const SpaceSpan& span)
    {
        if (!inText || !textData || textData->glyphs.size() != span.glyphs + 1) {
            Hold(span);
            return;
        }
        // With exactly one glyph added, span.glyphs is also that glyph's index, which is what
        // letterSpans receives below. For a span "fi" around a glyph reading U+FB01,
        // LigatureLetters gives "fi", the two agree, and the glyph's text becomes the two letters.
        GlyphRec& g = textData->glyphs.back();
        if (g.text != span.letters && LigatureLetters(g.text) != span.letters) {
            Hold(span);
            return;
        }
        g.text = span.letters;
        textData->letterSpans.push_back(int(span.glyphs));
    }

    size_t Len() const { return buf->len; }
    std::string Bytes(size_t from) const
    {
        // Runs from `from` to the end of the buffer, so it has to be called before a later
        // operator is written.
        return std::string(reinterpret_cast<const char*>(buf->data) + from, buf->len - from);
    }

    // Copies `cur` when the first object after a change asks for it. Objects with no change
    // between them then share one immutable snapshot, which keeps pages with long runs of paths
    // from copying the state each time.
    std::shared_ptr<const GState> State()
    {
        if (!shared)
            shared = std::make_shared<GState>(cur);
        return shared;
    }
    void Changed() { shared.reset(); }
    // Records the text of the operator just written as the current setting of one category,
    // replacing the earlier one. With `3 w` after a gs, the category holds "3 w" and overrides the
    // ExtGState. With the gs last and setting a width, the category is emptied so that the
    // ExtGState's value holds.
    void SetCat(StateCat cat, size_t from)
    {
        if (inGs) {
            cur.cats[cat].clear(); // the ExtGState (written before the categories) sets it
        } else {
            cur.cats[cat] = Bytes(from);
        }
        Changed();
    }

    // Turns the bytes from `start` to the end of the buffer into an object, so the operator that
    // finishes the object must already have been written. The four lists in the model grow
    // together here and stay parallel by index. Callers that set more fields fetch the object
    // afterwards with LastParsed().
    void Add(Kind kind, size_t start, fz_rect box)
    {
        auto o = std::make_unique<Object>();
        o->kind = kind;
        o->id = (*nextId)++;
        o->state = State();
        o->anchor = int(model->m_parsedObjects->size());
        o->homeAnchor = o->anchor;
        o->bounds = box;
        o->body.assign(reinterpret_cast<const char*>(buf->data) + start, buf->len - start);
        if (kind == Kind::Text) {
            // Moving it out leaves textData null, so a later Foreign() outside a text object
            // cannot touch the finished one.
            o->text = std::move(textData);
            if (hiddenDepth > 0)
                o->textBlocked = QStringLiteral("The text is in a hidden layer.");
        }
        // The first matching reason is kept. A form in a hidden layer thus reports that it is a
        // form, while a path or image there reports the layer. The last test refuses a matrix that
        // flattens everything, such as one with a = 0 and b = 0, because no edit could be mapped
        // back through it.
        if (kind == Kind::Text)
            o->excluded = QStringLiteral("Text is edited as paragraphs.");
        else if (kind == Kind::Shading)
            o->excluded = QStringLiteral("Shadings cannot be edited.");
        else if (kind == Kind::Form)
            o->excluded = QStringLiteral("Grouped content (a form) cannot be edited.");
        else if (hiddenDepth > 0)
            o->excluded = QStringLiteral("The object is in a hidden layer.");
        else if (!std::isfinite(box.x0) || !std::isfinite(box.x1) ||
                 std::fabs(cur.ctm.a * cur.ctm.d - cur.ctm.b * cur.ctm.c) < 1e-9f)
            o->excluded = QStringLiteral("The object has no size.");
        model->m_places->start.push_back(start);
        model->m_places->end.push_back(buf->len);
        model->m_present.push_back(true);
        model->m_parsedObjects->push_back(std::move(o));
    }

    // Adds one point to the page-space box, opening a path if there is none. `before` is the start
    // of the calling operator, so the path's text begins with its first construction operator. The
    // current matrix is applied as the point arrives.
    void PathPoint(float x, float y, size_t before)
    {
        Foreign();
        if (!inPath) {
            inPath = true;
            pathStart = before;
            pathBox = fz_empty_rect;
        }
        const fz_point p = fz_transform_point(fz_make_point(x, y), cur.ctm);
        pathBox = fz_include_point_in_rect(pathBox, p);
    }

    void Paint(size_t before, bool stroke, bool fill)
    {
        if (!inPath) { // a paint with no path: nothing drawn
            clipPending = false;
            return;
        }
        inPath = false;
        // The clip keeps the matrix it was built under and its text from the first path operator
        // through the painting one. This happens even when nothing is painted, which is the usual
        // `re W n`.
        if (clipPending) {
            cur.clips.push_back(Clip{cur.ctm, Bytes(pathStart)});
            Changed();
        }
        clipPending = false;
        if (!stroke && !fill)
            return;
        fz_rect box = pathBox;
        if (stroke) {
            // The square root of the determinant is the matrix's mean scale. Width 4 under a scale
            // of 2 gives a half width of 4 * 2 / 2 = 4 page units on each side. Widths below 1
            // count as 1, so a hairline of width 0 still gets a box with some extent.
            const float scale = std::sqrt(std::fabs(cur.ctm.a * cur.ctm.d - cur.ctm.b * cur.ctm.c));
            const float half = std::max(nums.lineWidth, 1.0f) * scale / 2;
            box = fz_expand_rect(box, half);
        }
        if (inText)
            return; // clipping paths inside text objects belong to the text
        Add(Kind::Path, pathStart, box);
        Object* o = &model->LastParsed();
        o->stroked = stroke;
        o->filled = fill;
    }

    // Reads one string as glyphs, recording each and moving the text matrix past it. The caller
    // must have applied any line move, raised `show` and, for TJ, applied the numbers before this
    // string. Outside a text object textData is null, and just the box and the matrix are kept up.
    void Show(const unsigned char* s, size_t len)
    {
        pdf_font_desc* font = nums.font.font;
        if (!font || !font->encoding) {
            Foreign(); // shown bytes not read as glyphs: the object is never written again
            return;
        }
        nums.text.font = font;
        const unsigned char* end = s + len;
        // Font metrics are in thousandths of an em. A value of 0 is taken as not given and
        // replaced by 0.8 or -0.2, so that the glyph boxes keep some height.
        const float asc = font->ascent != 0 ? font->ascent / 1000 : 0.8f;
        const float desc = font->descent != 0 ? font->descent / 1000 : -0.2f;
        // Looked up once per string, since no operator can change the state inside one.
        const int style = textData ? StyleIndex(font, asc, desc) : 0;
        const int mark = markStack.empty() ? 0 : markStack.back();
        // Counts strings, where `show` counts operators: in [(AB) -50 (C)] TJ the three glyphs
        // share one show, while C has the next piece number.
        ++piece;
        while (s < end) {
            unsigned cpt = 0;
            const unsigned char* from = s;
            const int w =
                pdf_decode_cmap(font->encoding, const_cast<unsigned char*>(s), const_cast<unsigned char*>(end), &cpt);
            // A code the encoding cannot read leaves no way to tell where the next one starts, so
            // the rest of the string is skipped and the object is kept as it is.
            if (w <= 0) {
                Foreign();
                break;
            }
            s += w;
            const int cid = pdf_lookup_cmap(font->encoding, cpt);
            fz_matrix trm;
            // The matrix is noted before the advance below, so it is the one this glyph is drawn
            // with.
            const fz_matrix tmBefore = tos.tm;
            pdf_tos_make_trm(ctx, &tos, &nums.text, font, cid < 0 ? 0 : cid, &trm);
            const float adv = pdf_lookup_hmtx(ctx, font, cid < 0 ? 0 : cid).w / 1000.0f;
            // From glyph space, where the em is 1, to the page. A glyph 0.5 wide at size 12,
            // unrotated and unscaled, spans 6 units across and, with the fallback metrics, from
            // 2.4 below the baseline to 9.6 above it.
            const fz_matrix page = fz_concat(trm, cur.ctm);
            const fz_rect g = fz_transform_rect(fz_make_rect(0, desc, adv, asc), page);
            textBox = fz_include_point_in_rect(fz_include_point_in_rect(textBox, fz_make_point(g.x0, g.y0)),
                                               fz_make_point(g.x1, g.y1));
            if (textData) {
                GlyphRec rec;
                rec.code.assign(reinterpret_cast<const char*>(from), size_t(w));
                rec.text = GlyphUnicode(font, cid);
                rec.tm = tmBefore;
                rec.trm = page;
                rec.origin = fz_transform_point(fz_make_point(0, 0), page);
                rec.end = fz_transform_point(fz_make_point(adv, 0), page);
                rec.style = style;
                rec.piece = piece;
                rec.show = show;
                rec.adjust = pendingAdjust;
                pendingAdjust = 0;
                rec.mark = mark;
                // Tells a glyph drawn after a cm inside the text object, whose page position
                // cannot be had from the matrix at BT.
                rec.ctmMoved = !SameMatrix(cur.ctm, textCtm);
                textData->glyphs.push_back(std::move(rec));
                // Render modes 4 to 7 add the glyphs to the clipping path, so such text also
                // affects what is drawn after it.
                if (nums.text.render >= 4)
                    textData->clips = true;
            }
            // Uses the advance that pdf_tos_make_trm left in `tos` for this glyph, so the two
            // calls must stay paired and in this order.
            pdf_tos_move_after_char(ctx, &tos);
            // PDF applies word spacing to the single-byte code 32. A two-byte code with the value
            // 32 gets none, hence the test on the length.
            if (cpt == 32 && w == 1)
                Space(nums.text.word_space);
        }
    }
    // Returns the index of the style now in force, adding it if it differs from the last one. Only
    // the last is compared, so a change from A to B and back to A gives entries 0, 1 and 2. Needs
    // an open textData.
    int StyleIndex(pdf_font_desc* font, float asc, float desc)
    {
        TextStyle st;
        st.cats.assign(cur.cats.begin(), cur.cats.end());
        st.fontName = nums.fontName;
        st.size = nums.text.size;
        st.charSpace = nums.text.char_space;
        st.wordSpace = nums.text.word_space;
        st.scale = nums.text.scale;
        st.rise = nums.text.rise;
        st.render = nums.text.render;
        st.fontKind = KindOf(ctx, font, &st.identity);
        st.vertical = font->wmode != 0;
        st.ascent = asc;
        st.descent = desc;
        auto& styles = textData->styles;
        if (!styles.empty() && styles.back() == st)
            return int(styles.size()) - 1;
        styles.push_back(std::move(st));
        return int(styles.size()) - 1;
    }
    // Moves the text matrix by `adj` along the writing direction. Horizontal scaling applies to
    // horizontal writing alone: 3 units at a scale of 50% move 1.5, while in vertical writing they
    // move 3.
    void Space(float adj)
    {
        if (nums.font.font && nums.font.font->wmode)
            tos.tm = fz_pre_translate(tos.tm, 0, adj);
        else
            tos.tm = fz_pre_translate(tos.tm, adj * nums.text.scale, 0);
    }
};

namespace {

// `super` must stay the first member. The library hands back a pdf_processor pointer, and Rec()
// casts it to this type to reach the recorder.
struct RecProc {
    pdf_processor super;
    Recorder* r;
};

Recorder* Rec(pdf_processor* p) { return reinterpret_cast<RecProc*>(p)->r; }

// Opens a handler. It finds the recorder, notes the buffer length in `before`, and then writes the
// operator through the chain. It declares `r` and `before` in the handler's own scope and expects
// parameters called ctx and p. The recording that follows can thus take the operator's bytes from
// `before` on.
#define CHAIN(slot, ...)                                                                                               \
    Recorder* r = Rec(p);                                                                                              \
    const size_t before = r->Len();                                                                                    \
    (void)before;                                                                                                      \
    if (r->chain->slot)                                                                                                \
        r->chain->slot(ctx, r->chain, ##__VA_ARGS__);

#define CHAIN0(slot)                                                                                                   \
    Recorder* r = Rec(p);                                                                                              \
    const size_t before = r->Len();                                                                                    \
    (void)before;                                                                                                      \
    if (r->chain->slot)                                                                                                \
        r->chain->slot(ctx, r->chain);

void w_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_w, v);
    // Kept as a number too, as Paint needs it to widen the box of a stroke. It is updated inside
    // an ExtGState as well, where SetCat only empties the category.
    r->nums.lineWidth = v;
    r->SetCat(kLineWidth, before);
}
void j_(fz_context* ctx, pdf_processor* p, int v)
{
    CHAIN(op_j, v);
    r->SetCat(kLineJoin, before);
}
void J_(fz_context* ctx, pdf_processor* p, int v)
{
    CHAIN(op_J, v);
    r->SetCat(kLineCap, before);
}
void M_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_M, v);
    r->SetCat(kMiter, before);
}
void d_(fz_context* ctx, pdf_processor* p, pdf_obj* a, float ph)
{
    CHAIN(op_d, a, ph);
    r->SetCat(kDash, before);
}
void ri_(fz_context* ctx, pdf_processor* p, const char* v)
{
    CHAIN(op_ri, v);
    r->SetCat(kIntent, before);
}
void i_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_i, v);
    r->SetCat(kFlatness, before);
}

// From here to gs_end the interpreter reports the dictionary's entries one by one. Ordinary
// operators such as w may be called for them, and `inGs` tells SetCat that these come from the
// dictionary.
void gs_begin(fz_context* ctx, pdf_processor* p, const char* name, pdf_obj* gs)
{
    CHAIN(op_gs_begin, name, gs);
    r->Foreign();
    r->inGs = true;
    r->gsStart = before;
}
void gs_BM(fz_context* ctx, pdf_processor* p, const char* v) { CHAIN(op_gs_BM, v); }
void gs_ca(fz_context* ctx, pdf_processor* p, float v) { CHAIN(op_gs_ca, v); }
void gs_CA(fz_context* ctx, pdf_processor* p, float v) { CHAIN(op_gs_CA, v); }
void gs_SMask(fz_context* ctx, pdf_processor* p, pdf_obj* sm, pdf_obj* pr, float* bc, int lum)
{
    CHAIN(op_gs_SMask, sm, pr, bc, lum);
}
void gs_end(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_gs_end);
    r->inGs = false;
    // Appended rather than replaced, since two ExtGStates may set different things and both stay
    // in force. The name in this text must be found in the resources, which is what namedResources
    // records.
    r->cur.extGStates += r->Bytes(r->gsStart);
    r->cur.namedResources = true;
    r->Changed();
}
void gs_OP(fz_context* ctx, pdf_processor* p, int b) { CHAIN(op_gs_OP, b); }
void gs_op(fz_context* ctx, pdf_processor* p, int b) { CHAIN(op_gs_op, b); }
void gs_OPM(fz_context* ctx, pdf_processor* p, int i) { CHAIN(op_gs_OPM, i); }
void gs_UseBlackPtComp(fz_context* ctx, pdf_processor* p, pdf_obj* n) { CHAIN(op_gs_UseBlackPtComp, n); }

void q_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_q);
    r->Foreign();
    // The operator is allowed inside a text object here, but Foreign() has then marked that object
    // as one to keep unchanged.
    r->stack.emplace_back(r->cur, r->nums);
}
void Q_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_Q);
    r->Foreign();
    // A Q without its q leaves the state alone. Otherwise the whole of `cur` returns, so clips and
    // named resources picked up since the q are forgotten with it.
    if (!r->stack.empty()) {
        r->cur = std::move(r->stack.back().first);
        r->nums = std::move(r->stack.back().second);
        r->stack.pop_back();
        r->Changed();
    }
}
void cm_(fz_context* ctx, pdf_processor* p, float a, float b, float c, float d, float e, float f)
{
    CHAIN(op_cm, a, b, c, d, e, f);
    // The new matrix goes on the left, so it acts first. After a shift by 100 and then a scale by
    // 2, the point (1, 0) becomes (2, 0) and then (102, 0).
    r->cur.ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), r->cur.ctm);
    r->Changed();
}

void m_(fz_context* ctx, pdf_processor* p, float x, float y)
{
    CHAIN(op_m, x, y);
    r->PathPoint(x, y, before);
}
void l_(fz_context* ctx, pdf_processor* p, float x, float y)
{
    CHAIN(op_l, x, y);
    r->PathPoint(x, y, before);
}
// The control points are included rather than the curve's true extremes. A Bézier curve stays
// within the hull of its points, so the box may be too large but does not cut the curve.
void c_(fz_context* ctx, pdf_processor* p, float x1, float y1, float x2, float y2, float x3, float y3)
{
    CHAIN(op_c, x1, y1, x2, y2, x3, y3);
    r->PathPoint(x1, y1, before);
    r->PathPoint(x2, y2, before);
    r->PathPoint(x3, y3, before);
}
// The first control point of v is the current point, which an earlier operator has already put
// into the box.
void v_(fz_context* ctx, pdf_processor* p, float x2, float y2, float x3, float y3)
{
    CHAIN(op_v, x2, y2, x3, y3);
    r->PathPoint(x2, y2, before);
    r->PathPoint(x3, y3, before);
}
void y_(fz_context* ctx, pdf_processor* p, float x1, float y1, float x3, float y3)
{
    CHAIN(op_y, x1, y1, x3, y3);
    r->PathPoint(x1, y1, before);
    r->PathPoint(x3, y3, before);
}
void h_(fz_context* ctx, pdf_processor* p) { CHAIN0(op_h); }
void re_(fz_context* ctx, pdf_processor* p, float x, float y, float w, float h)
{
    CHAIN(op_re, x, y, w, h);
    // Four corners are needed, as two opposite ones would not bound the rectangle once the matrix
    // rotates or skews it. Negative widths and heights need no care for the same reason.
    r->PathPoint(x, y, before);
    r->PathPoint(x + w, y + h, before);
    r->PathPoint(x + w, y, before);
    r->PathPoint(x, y + h, before);
}

void S_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_S);
    r->Paint(before, true, false);
}
// The closing line of s joins points that are already in the box, so it is recorded like S. The
// difference between the two survives in the object's text.
void s_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_s);
    r->Paint(before, true, false);
}
void F_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_F);
    r->Paint(before, false, true);
}
void f_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_f);
    r->Paint(before, false, true);
}
void fstar_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_fstar);
    r->Paint(before, false, true);
}
void B_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_B);
    r->Paint(before, true, true);
}
void Bstar_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_Bstar);
    r->Paint(before, true, true);
}
void b_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_b);
    r->Paint(before, true, true);
}
void bstar_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_bstar);
    r->Paint(before, true, true);
}
// Adds no object, but still ends the path and turns a pending W into a clip.
void n_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_n);
    r->Paint(before, false, false);
}
void W_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_W);
    r->clipPending = true;
}
void Wstar_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_Wstar);
    r->clipPending = true;
}

// Starts a new recording: fresh text data with the categories in force at this point, the matrix
// to compare with at ET, and counters from 0. PDF resets the text matrix at BT, whereas font,
// spacing and leading carry over from the state before.
void BT_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_BT);
    r->inText = true;
    r->textStart = before;
    r->textBox = fz_empty_rect;
    r->textData = std::make_shared<TextData>();
    r->textData->startCats.assign(r->cur.cats.begin(), r->cur.cats.end());
    r->textCtm = r->cur.ctm;
    r->piece = 0;
    r->show = 0;
    pdf_tos_set_matrix(&r->tos, 1, 0, 0, 1, 0, 0);
}
void ET_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_ET);
    if (!r->inText)
        return;
    // A span left open across the object's end is more than text.
    for (const Recorder::SpaceSpan& span : r->spaceSpans)
        if (span.end != 0)
            r->Foreign();
    // Must come after the loop, because Foreign() does nothing once inText is false. The closing
    // categories are likewise stored before Add, which moves textData away.
    r->inText = false;
    if (r->textData) {
        r->textData->endCats.assign(r->cur.cats.begin(), r->cur.cats.end());
        r->textData->transformed = !SameMatrix(r->cur.ctm, r->textCtm);
    }
    r->Add(Kind::Text, r->textStart, r->textBox);
}
void Tc_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_Tc, v);
    r->nums.text.char_space = v;
    r->SetCat(kCharSpace, before);
}
void Tw_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_Tw, v);
    r->nums.text.word_space = v;
    r->SetCat(kWordSpace, before);
}
void Tz_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_Tz, v);
    // The operand is a percentage and the state holds a factor: 150 becomes 1.5.
    r->nums.text.scale = v / 100;
    r->SetCat(kHScale, before);
}
void TL_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_TL, v);
    r->nums.text.leading = v;
    r->SetCat(kLeading, before);
}
void Tf_(fz_context* ctx, pdf_processor* p, const char* name, pdf_font_desc* font, float size)
{
    CHAIN(op_Tf, name, font, size);
    r->nums.text.size = size;
    // A std::string cannot be built from a null pointer, so a missing name is stored as empty.
    r->nums.fontName = name ? name : "";
    r->nums.font = FontRef(font);
    r->cur.namedResources = true;
    r->SetCat(kFont, before);
}
void Tr_(fz_context* ctx, pdf_processor* p, int v)
{
    CHAIN(op_Tr, v);
    r->nums.text.render = v;
    r->SetCat(kRender, before);
}
void Ts_(fz_context* ctx, pdf_processor* p, float v)
{
    CHAIN(op_Ts, v);
    r->nums.text.rise = v;
    r->SetCat(kRise, before);
}
void Td_(fz_context* ctx, pdf_processor* p, float x, float y)
{
    CHAIN(op_Td, x, y);
    pdf_tos_translate(&r->tos, x, y);
}
void TD_(fz_context* ctx, pdf_processor* p, float x, float y)
{
    CHAIN(op_TD, x, y);
    // TD also sets the leading to the negated move: after `0 -14 TD` it is 14, and a following T*
    // goes down by 14 again.
    r->nums.text.leading = -y;
    pdf_tos_translate(&r->tos, x, y);
}
void Tm_(fz_context* ctx, pdf_processor* p, float a, float b, float c, float d, float e, float f)
{
    CHAIN(op_Tm, a, b, c, d, e, f);
    pdf_tos_set_matrix(&r->tos, a, b, c, d, e, f);
}
void Tstar_(fz_context* ctx, pdf_processor* p)
{
    CHAIN0(op_Tstar);
    pdf_tos_newline(&r->tos, r->nums.text.leading);
}
// Walks the array the way a viewer would. Strings are shown and numbers move the matrix back by
// thousandths of the font size: -250 at size 12 moves 3 units forward. The whole array counts as
// one show. A number after the last string moves the matrix but is handed to no glyph.
void TJ_(fz_context* ctx, pdf_processor* p, pdf_obj* array)
{
    CHAIN(op_TJ, array);
    const int n = pdf_array_len(ctx, array);
    ++r->show;
    r->pendingAdjust = 0;
    for (int i = 0; i < n; ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        if (pdf_is_string(ctx, item)) {
            r->Show(reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, item)), pdf_to_str_len(ctx, item));
        } else if (pdf_is_number(ctx, item)) {
            r->pendingAdjust += pdf_to_real(ctx, item);
            r->Space(-pdf_to_real(ctx, item) * r->nums.text.size * 0.001f);
        }
    }
}
void Tj_(fz_context* ctx, pdf_processor* p, char* s, size_t len)
{
    CHAIN(op_Tj, s, len);
    ++r->show;
    r->pendingAdjust = 0;
    r->Show(reinterpret_cast<const unsigned char*>(s), len);
}
void squote_(fz_context* ctx, pdf_processor* p, char* s, size_t len)
{
    CHAIN(op_squote, s, len);
    ++r->show;
    r->pendingAdjust = 0;
    // The move to the next line comes before the string is shown, so the glyph records already
    // hold the new line's matrix.
    pdf_tos_newline(&r->tos, r->nums.text.leading);
    r->Show(reinterpret_cast<const unsigned char*>(s), len);
}
void dquote_(fz_context* ctx, pdf_processor* p, float aw, float ac, char* s, size_t len)
{
    CHAIN(op_dquote, aw, ac, s, len);
    r->nums.text.word_space = aw;
    r->nums.text.char_space = ac;
    // Written out as separate operators, since the text from `before` would contain the shown
    // string as well, and replaying it as state would draw that string again.
    r->cur.cats[kWordSpace] = PdfNumber(aw) + " Tw\n";
    r->cur.cats[kCharSpace] = PdfNumber(ac) + " Tc\n";
    r->Changed();
    ++r->show;
    r->pendingAdjust = 0;
    pdf_tos_newline(&r->tos, r->nums.text.leading);
    r->Show(reinterpret_cast<const unsigned char*>(s), len);
}
void d0_(fz_context* ctx, pdf_processor* p, float wx, float wy) { CHAIN(op_d0, wx, wy); }
void d1_(fz_context* ctx, pdf_processor* p, float wx, float wy, float a, float b, float c, float d)
{
    CHAIN(op_d1, wx, wy, a, b, c, d);
}

// The names that are taken to need no entry in the page's resources, in their long and short
// forms. For any other name, Pattern included, the callers set namedResources.
bool DeviceSpace(const char* name)
{
    return !std::strcmp(name, "DeviceGray") || !std::strcmp(name, "DeviceRGB") || !std::strcmp(name, "DeviceCMYK") ||
           !std::strcmp(name, "G") || !std::strcmp(name, "RGB") || !std::strcmp(name, "CMYK");
}
void CS_(fz_context* ctx, pdf_processor* p, const char* name, fz_colorspace* cs)
{
    CHAIN(op_CS, name, cs);
    r->cur.namedResources |= !DeviceSpace(name);
    r->SetCat(kStrokeSpace, before);
    // Choosing a space resets the colour to that space's initial one. A colour kept from before
    // could also have the wrong number of components, for instance three for a space of one.
    r->cur.cats[kStrokeColour].clear();
}
void cs_(fz_context* ctx, pdf_processor* p, const char* name, fz_colorspace* cs)
{
    CHAIN(op_cs, name, cs);
    r->cur.namedResources |= !DeviceSpace(name);
    r->SetCat(kFillSpace, before);
    r->cur.cats[kFillColour].clear();
}
void SC_pattern(fz_context* ctx, pdf_processor* p, const char* name, pdf_pattern* pat, int n, float* c)
{
    CHAIN(op_SC_pattern, name, pat, n, c);
    r->cur.namedResources = true;
    r->SetCat(kStrokeColour, before);
}
void sc_pattern(fz_context* ctx, pdf_processor* p, const char* name, pdf_pattern* pat, int n, float* c)
{
    CHAIN(op_sc_pattern, name, pat, n, c);
    r->cur.namedResources = true;
    r->SetCat(kFillColour, before);
}
void SC_shade(fz_context* ctx, pdf_processor* p, const char* name, fz_shade* sh)
{
    CHAIN(op_SC_shade, name, sh);
    r->cur.namedResources = true;
    r->SetCat(kStrokeColour, before);
}
void sc_shade(fz_context* ctx, pdf_processor* p, const char* name, fz_shade* sh)
{
    CHAIN(op_sc_shade, name, sh);
    r->cur.namedResources = true;
    r->SetCat(kFillColour, before);
}
void SC_color(fz_context* ctx, pdf_processor* p, int n, float* c)
{
    CHAIN(op_SC_color, n, c);
    r->SetCat(kStrokeColour, before);
}
void sc_color(fz_context* ctx, pdf_processor* p, int n, float* c)
{
    CHAIN(op_sc_color, n, c);
    r->SetCat(kFillColour, before);
}
// G, RG and K choose the space and the colour in one operator, so the text of an earlier CS is
// dropped. DeviceFill does the same for g, rg and k.
void DeviceStroke(Recorder* r, size_t before)
{
    r->cur.cats[kStrokeSpace].clear();
    r->SetCat(kStrokeColour, before);
}
void DeviceFill(Recorder* r, size_t before)
{
    r->cur.cats[kFillSpace].clear();
    r->SetCat(kFillColour, before);
}
void G_(fz_context* ctx, pdf_processor* p, float g)
{
    CHAIN(op_G, g);
    DeviceStroke(r, before);
}
void g_(fz_context* ctx, pdf_processor* p, float g)
{
    CHAIN(op_g, g);
    DeviceFill(r, before);
}
void RG_(fz_context* ctx, pdf_processor* p, float a, float b, float c)
{
    CHAIN(op_RG, a, b, c);
    DeviceStroke(r, before);
}
void rg_(fz_context* ctx, pdf_processor* p, float a, float b, float c)
{
    CHAIN(op_rg, a, b, c);
    DeviceFill(r, before);
}
void K_(fz_context* ctx, pdf_processor* p, float a, float b, float c, float d)
{
    CHAIN(op_K, a, b, c, d);
    DeviceStroke(r, before);
}
void k_(fz_context* ctx, pdf_processor* p, float a, float b, float c, float d)
{
    CHAIN(op_k, a, b, c, d);
    DeviceFill(r, before);
}

void BI_(fz_context* ctx, pdf_processor* p, fz_image* image, const char* csname)
{
    CHAIN(op_BI, image, csname);
    r->Foreign();
    // An image inside a text object gets no object of its own. Its bytes stay in the text object's
    // body, which Foreign() has marked to be kept unchanged.
    if (r->inText)
        return;
    // PDF draws an image in the unit square. Under `100 0 0 50 20 30 cm` the box is therefore (20,
    // 30) to (120, 80).
    r->Add(Kind::Image, before, fz_transform_rect(fz_unit_rect, r->cur.ctm));
    Object* o = &r->model->LastParsed();
    o->pixelW = image->w;
    o->pixelH = image->h;
    o->image = HoldImage(fz_keep_image(ctx, image));
}
void sh_(fz_context* ctx, pdf_processor* p, const char* name, fz_shade* shade)
{
    CHAIN(op_sh, name, shade);
    r->Foreign();
    if (r->inText)
        return;
    const fz_rect box = fz_bound_shade(ctx, shade, r->cur.ctm);
    r->Add(Kind::Shading, before, box);
    r->cur.namedResources = true;
}
void Do_image(fz_context* ctx, pdf_processor* p, const char* name, fz_image* image)
{
    CHAIN(op_Do_image, name, image);
    r->Foreign();
    if (r->inText)
        return;
    r->Add(Kind::Image, before, fz_transform_rect(fz_unit_rect, r->cur.ctm));
    Object* o = &r->model->LastParsed();
    o->resName = name;
    // The interpreter's image is only borrowed during the call, so a reference of its own is taken
    // for the object to hold.
    o->image = HoldImage(fz_keep_image(ctx, image));
    o->pixelW = image->w;
    o->pixelH = image->h;
}
void Do_form(fz_context* ctx, pdf_processor* p, const char* name, pdf_obj* form, pdf_obj* res)
{
    CHAIN(op_Do_form, name, form, res);
    r->Foreign();
    if (r->inText)
        return;
    // The form's own matrix acts first and the page's after it. The form's operators are not
    // recorded one by one, so it stands as a single object bounded by its transformed BBox.
    const fz_matrix m = fz_concat(pdf_xobject_matrix(ctx, form), r->cur.ctm);
    r->Add(Kind::Form, before, fz_transform_rect(pdf_xobject_bbox(ctx, form), m));
    Object& o = r->model->LastParsed();
    o.resName = name;
    // Only the innermost open mark is looked at, so a form inside further marked content within a
    // signature's sequence does not count. The form must also be visible and its matrix invertible
    // and finite. CloseMark later compares the id set here when the sequence ends.
    if (!r->marks.empty() && r->marks.back().signatureId != 0 && r->hiddenDepth == 0 && o.excluded.size() &&
        std::fabs(m.a * m.d - m.b * m.c) > 1e-9f && std::isfinite(m.e) && std::isfinite(m.f)) {
        o.signatureId = r->marks.back().signatureId;
        o.excluded = SignatureReason();
    }
}

void MP_(fz_context* ctx, pdf_processor* p, const char* tag)
{
    CHAIN(op_MP, tag);
    r->Foreign();
}
void DP_(fz_context* ctx, pdf_processor* p, const char* tag, pdf_obj* raw, pdf_obj* cooked)
{
    CHAIN(op_DP, tag, raw, cooked);
    r->Foreign();
}
// Pushes one entry on each of the five stacks that EMC_ pops: hiddenStack, marks, markStack,
// ownMark and spaceSpans. An early return that skipped one would pair later EMC operators with the
// wrong opening.
void BMC_(fz_context* ctx, pdf_processor* p, const char* tag)
{
    CHAIN(op_BMC, tag);
    r->hiddenStack.push_back(0);
    r->marks.push_back({0, before, r->Len(), r->ObjectCount()});
    r->markStack.push_back(r->markStack.empty() ? 0 : r->markStack.back());
    r->ownMark.push_back(false);
    Recorder::SpaceSpan held;
    if (r->CanHold(tag))
        held = {r->Len(), r->textData->glyphs.size(), {}, r->Bytes(before), false};
    else
        r->Foreign();
    r->spaceSpans.push_back(held);
}

// Whether marked content is a span whose only property is a replacement text of one space: the
// mark some writers (cairo) leave where a line break took the space between two words.
bool IsSpaceSpan(fz_context* ctx, const char* tag, pdf_obj* raw, pdf_obj* cooked)
{
    // Properties stand either inline as a dictionary or as a name into the resources. In the
    // second case `raw` is the name and `cooked` the dictionary found for it.
    pdf_obj* props = pdf_is_dict(ctx, raw) ? raw : cooked;
    if (std::strcmp(tag, "Span") != 0 || !pdf_is_dict(ctx, props) || pdf_dict_len(ctx, props) != 1)
        return false;
    pdf_obj* actual = pdf_dict_get(ctx, props, PDF_NAME(ActualText));
    return pdf_is_string(ctx, actual) && !std::strcmp(pdf_to_text_string(ctx, actual), " ");
}
// The letters of a span whose only property is a replacement text of two or more letters (empty
// for any other marked content).
std::u32string SpanLetters(fz_context* ctx, const char* tag, pdf_obj* raw, pdf_obj* cooked)
{
    pdf_obj* props = pdf_is_dict(ctx, raw) ? raw : cooked;
    if (std::strcmp(tag, "Span") != 0 || !pdf_is_dict(ctx, props) || pdf_dict_len(ctx, props) != 1)
        return {};
    pdf_obj* actual = pdf_dict_get(ctx, props, PDF_NAME(ActualText));
    if (!pdf_is_string(ctx, actual))
        return {};
    // Counted as full code points, so a letter outside the basic plane is one letter, not two.
    // "fi" qualifies, while "f" is too short and "f-" is not all letters.
    const std::u32string letters = QString::fromUtf8(pdf_to_text_string(ctx, actual)).toStdU32String();
    const bool allLetters = std::all_of(letters.begin(), letters.end(), [](char32_t c) { return QChar::isLetter(c); });
    return letters.size() >= 2 && allLetters ? letters : std::u32string();
}
void BDC_(fz_context* ctx, pdf_processor* p, const char* tag, pdf_obj* raw, pdf_obj* cooked)
{
    CHAIN(op_BDC, tag, raw, cooked);
    int hidden = 0;
    if (!std::strcmp(tag, "OC") && cooked)
        hidden = pdf_is_ocg_hidden(ctx, r->doc, r->res, "View", cooked) ? 1 : 0;
    r->hiddenStack.push_back(hidden);
    // A count rather than a flag: a hidden layer within another gives 2, and the content stays
    // hidden until both have been closed.
    r->hiddenDepth += hidden;
    unsigned signatureId = 0;
    if (!std::strcmp(tag, kSignatureTag)) {
        pdf_obj* props = pdf_is_dict(ctx, raw) ? raw : cooked;
        const int id = pdf_to_int(ctx, pdf_dict_gets(ctx, props, kSignatureIdKey));
        // An id that is missing, zero or negative becomes 0, which marks the sequence as not a
        // signature's.
        signatureId = id > 0 ? unsigned(id) : 0;
    }
    r->marks.push_back({signatureId, before, r->Len(), r->ObjectCount()});
    int mark = r->markStack.empty() ? 0 : r->markStack.back();
    bool own = false;
    if (!std::strcmp(tag, "VorelPara") && r->inText && r->textData && pdf_is_dict(ctx, raw)) {
        ParaMark m;
        m.id = pdf_to_int(ctx, pdf_dict_gets(ctx, raw, "Id"));
        m.width = pdf_to_real(ctx, pdf_dict_gets(ctx, raw, "W"));
        m.height = pdf_to_real(ctx, pdf_dict_gets(ctx, raw, "H"));
        // Values outside the known range are pulled to its ends, so a damaged mark cannot yield an
        // alignment that does not exist.
        m.align = std::clamp(pdf_to_int(ctx, pdf_dict_gets(ctx, raw, "Align")), 0, 3);
        m.autoWidth = pdf_to_int(ctx, pdf_dict_gets(ctx, raw, "Auto")) != 0;
        pdf_obj* br = pdf_dict_gets(ctx, raw, "Br");
        // The limit of 100000 entries bounds the time and memory a broken or huge array can take.
        // It applies to the joins below as well.
        for (int i = 0; i < pdf_array_len(ctx, br) && i < 100000; ++i)
            m.breaks.push_back(pdf_to_int(ctx, pdf_array_get(ctx, br, i)));
        pdf_obj* joins = pdf_dict_gets(ctx, raw, "Join");
        for (int i = 0; i < pdf_array_len(ctx, joins) && i < 100000; ++i)
            m.joins.push_back(pdf_to_int(ctx, pdf_array_get(ctx, joins, i)));
        // A mark without a positive id or with a size that is not finite is not taken as a
        // paragraph mark. `own` then stays false and the content is treated like any other.
        if (m.id > 0 && std::isfinite(m.width) && std::isfinite(m.height)) {
            r->textData->marks.push_back(std::move(m));
            mark = int(r->textData->marks.size());
            own = true;
        }
    }
    Recorder::SpaceSpan space;
    const bool holds = !own && r->CanHold(tag);
    std::u32string letters = holds ? SpanLetters(ctx, tag, raw, cooked) : std::u32string();
    // A space span needs a glyph before it to mark the end of. Without one it falls to the next
    // case, where its letters are empty, and is closed by Hold like other content.
    if (holds && IsSpaceSpan(ctx, tag, raw, cooked) && !r->textData->glyphs.empty())
        space = {r->Len(), r->textData->glyphs.size(), {}, r->Bytes(before), true};
    else if (holds)
        space = {r->Len(), r->textData->glyphs.size(), std::move(letters), r->Bytes(before), false};
    else if (!own || r->InSpan())
        r->Foreign();
    r->markStack.push_back(mark);
    r->ownMark.push_back(own);
    r->spaceSpans.push_back(space);
}
void EMC_(fz_context* ctx, pdf_processor* p)
{
    // The operator is written first, so that `before` is where EMC begins and Len() where it ends.
    // CloseMark needs both.
    CHAIN0(op_EMC);
    if (!r->hiddenStack.empty()) {
        r->hiddenDepth -= r->hiddenStack.back();
        r->hiddenStack.pop_back();
    }
    if (!r->markStack.empty())
        r->markStack.pop_back();
    // Copied and popped before it is closed. The stacks are tested for being empty one at a time,
    // so an EMC without an opening operator does no harm to them.
    const Recorder::SpaceSpan space = r->spaceSpans.empty() ? Recorder::SpaceSpan{} : r->spaceSpans.back();
    if (!r->spaceSpans.empty())
        r->spaceSpans.pop_back();
    if (space.end != 0 && !space.letters.empty())
        r->CloseLetterSpan(space);
    else if (space.end != 0 && space.space)
        r->CloseSpaceSpan(space, before);
    else if (space.end != 0)
        r->Hold(space);
    else if (r->ownMark.empty() || !r->ownMark.back())
        r->Foreign(); // closes marked content the text object did not open as a paragraph mark
    if (!r->ownMark.empty())
        r->ownMark.pop_back();
    if (r->marks.empty())
        return;
    // Done last, when the hidden and span bookkeeping is over. Only a sequence with a signature id
    // has any effect in CloseMark.
    const Recorder::Mark mark = r->marks.back();
    r->marks.pop_back();
    r->CloseMark(mark, before);
}
void BX_(fz_context* ctx, pdf_processor* p) { CHAIN0(op_BX); }
void EX_(fz_context* ctx, pdf_processor* p) { CHAIN0(op_EX); }
void END_(fz_context* ctx, pdf_processor* p) { CHAIN0(op_END); }
// Passes the close on to the writer, so closing the outer processor finishes both. Dropping is
// separate: the chain is owned and released by the function that created it.
void close_(fz_context* ctx, pdf_processor* p)
{
    Recorder* r = Rec(p);
    pdf_close_processor(ctx, r->chain);
}

// Fills the slots the interpreter calls. It skips an operator whose slot is null, which would then
// not reach the writer and would be lost from the parsed text. That is why even operators with
// nothing to record have a handler that only forwards.
void Install(pdf_processor* p)
{
    p->close_processor = close_;
    p->op_w = w_;
    p->op_j = j_;
    p->op_J = J_;
    p->op_M = M_;
    p->op_d = d_;
    p->op_ri = ri_;
    p->op_i = i_;
    p->op_gs_begin = gs_begin;
    p->op_gs_BM = gs_BM;
    p->op_gs_ca = gs_ca;
    p->op_gs_CA = gs_CA;
    p->op_gs_SMask = gs_SMask;
    p->op_gs_end = gs_end;
    p->op_q = q_;
    p->op_Q = Q_;
    p->op_cm = cm_;
    p->op_m = m_;
    p->op_l = l_;
    p->op_c = c_;
    p->op_v = v_;
    p->op_y = y_;
    p->op_h = h_;
    p->op_re = re_;
    p->op_S = S_;
    p->op_s = s_;
    p->op_F = F_;
    p->op_f = f_;
    p->op_fstar = fstar_;
    p->op_B = B_;
    p->op_Bstar = Bstar_;
    p->op_b = b_;
    p->op_bstar = bstar_;
    p->op_n = n_;
    p->op_W = W_;
    p->op_Wstar = Wstar_;
    p->op_BT = BT_;
    p->op_ET = ET_;
    p->op_Tc = Tc_;
    p->op_Tw = Tw_;
    p->op_Tz = Tz_;
    p->op_TL = TL_;
    p->op_Tf = Tf_;
    p->op_Tr = Tr_;
    p->op_Ts = Ts_;
    p->op_Td = Td_;
    p->op_TD = TD_;
    p->op_Tm = Tm_;
    p->op_Tstar = Tstar_;
    p->op_TJ = TJ_;
    p->op_Tj = Tj_;
    p->op_squote = squote_;
    p->op_dquote = dquote_;
    p->op_d0 = d0_;
    p->op_d1 = d1_;
    p->op_CS = CS_;
    p->op_cs = cs_;
    p->op_SC_pattern = SC_pattern;
    p->op_sc_pattern = sc_pattern;
    p->op_SC_shade = SC_shade;
    p->op_sc_shade = sc_shade;
    p->op_SC_color = SC_color;
    p->op_sc_color = sc_color;
    p->op_G = G_;
    p->op_g = g_;
    p->op_RG = RG_;
    p->op_rg = rg_;
    p->op_K = K_;
    p->op_k = k_;
    p->op_BI = BI_;
    p->op_sh = sh_;
    p->op_Do_image = Do_image;
    p->op_Do_form = Do_form;
    p->op_MP = MP_;
    p->op_DP = DP_;
    p->op_BMC = BMC_;
    p->op_BDC = BDC_;
    p->op_EMC = EMC_;
    p->op_BX = BX_;
    p->op_EX = EX_;
    p->op_gs_OP = gs_OP;
    p->op_gs_op = gs_op;
    p->op_gs_OPM = gs_OPM;
    p->op_gs_UseBlackPtComp = gs_UseBlackPtComp;
    p->op_END = END_;
}

} // namespace

// Runs the page's content through a Recorder and returns the finished model. Failure in the
// library is thrown as mu::Error, and a null result means the run was aborted, so callers must
// test for it. Damaged content is no failure: the model is returned with the reason in it and its
// objects closed to editing.
std::unique_ptr<Model> Model::Parse(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, unsigned* nextId,
                                    const void* home, fz_cookie* given)
{
    auto model = std::unique_ptr<Model>(new Model);
    Recorder rec;
    rec.ctx = ctx;
    rec.doc = doc;
    rec.model = model.get();
    rec.nextId = nextId;
    rec.nums.text.scale = 1;
    bool split = false;
    std::string source = ReadContents(ctx, pageObj, &split);

    fz_cookie own{};
    fz_cookie* cookie = given ? given : &own;
    // A given cookie may already hold errors from earlier work. If it comes with 2 and leaves with
    // 5, this page is charged with 3.
    const int errorsBefore = cookie->errors;
    // Filled inside fz_try, which they outlive.
    mu::Owned<fz_buffer> buf(ctx);
    mu::Owned<pdf_processor> chain(ctx), proc(ctx);
    int failed = 0;
    // The library's try is built on setjmp. Locals changed inside it must be marked this way, or
    // their values after a jump out would be undefined.
    fz_var(buf);
    fz_var(chain);
    fz_var(proc);
    fz_var(failed);
    fz_var(cookie);
    fz_try(ctx)
    {
        // Resources may be given on a parent in the page tree, hence the inheritable lookup. A
        // page without Contents runs no operators and ends up with an empty parsed text.
        rec.res = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
        buf.reset(fz_new_buffer(ctx, 4096));
        chain.reset(pdf_new_buffer_processor(ctx, buf, 0));
        proc.reset(static_cast<pdf_processor*>(pdf_new_processor(ctx, sizeof(RecProc))));
        reinterpret_cast<RecProc*>(proc.get())->r = &rec;
        rec.chain = chain;
        rec.buf = buf;
        Install(proc);
        if (contents)
            pdf_process_contents(ctx, proc, doc, rec.res, contents, cookie);
        pdf_close_processor(ctx, proc);
    }
    // Only noted here. The C++ exception is thrown further down, after the library's catch block
    // has ended and the processors and the buffer are released.
    fz_catch(ctx) { failed = 1; }
    // Released from the outside in: the recorder's processor refers to the chain, and the chain
    // writes into the buffer.
    proc.reset();
    chain.reset();
    if (!failed)
        model->m_parsed = std::make_shared<const std::string>(reinterpret_cast<const char*>(buf->data), buf->len);
    buf.reset();
    if (failed)
        throw mu::Error(fz_caught(ctx), fz_caught_message(ctx));
    // The interpreter ends an aborted stream as if it ended there: what was read is not the page.
    if (std::atomic_ref<int>(cookie->abort).load())
        return nullptr;
    // Counted before the next line moves `source` away. It looks at the page's own bytes, because
    // the parsed text is what the writer made of them.
    const int badOperands = CountBadOperands(source);
    model->SetWritten(std::make_shared<const std::string>(std::move(source)));
    if (cookie->errors > errorsBefore)
        model->m_damage =
            QStringLiteral("The page content has %1 damaged operators.").arg(cookie->errors - errorsBefore);
    else if (badOperands > 0)
        model->m_damage =
            QStringLiteral("The page content has %1 operators with a wrong number of operands.").arg(badOperands);
    else if (split)
        model->m_damage = QStringLiteral("A token of the page content is split between two streams.");
    if (model->Damaged())
        for (auto& o : *model->m_parsedObjects) {
            // A reason found earlier stays, being more exact than the damage. Signature forms are
            // the exception: their reason is replaced, so the damage applies to them too.
            if (o->excluded.isEmpty() || o->signatureId != 0)
                o->excluded = model->m_damage;
            if (o->kind == Kind::Text && o->textBlocked.isEmpty())
                o->textBlocked = model->m_damage;
        }
    for (auto& o : *model->m_parsedObjects)
        o->home = home;
    model->IndexParsed();
    model->Rebuild();
    model->KeepParsed();
    return model;
}

// Records a piece of text content by itself, as Parse does for a page, using a model that is
// thrown away. `state` supplies the matrix and the categories, but the numeric state starts from
// its defaults. The body must therefore set its own font and spacing, as strings shown without a
// font are not read as glyphs. Library failures are thrown as mu::Error.
std::shared_ptr<const TextData> RecordText(fz_context* ctx, pdf_document* doc, pdf_obj* resources, const GState& state,
                                           const std::string& body, std::string* canonical, fz_rect* bounds)
{
    Model scratch;
    unsigned ids = 1;
    Recorder rec;
    rec.ctx = ctx;
    rec.doc = doc;
    rec.res = resources;
    rec.model = &scratch;
    rec.nextId = &ids;
    rec.nums.text.scale = 1;
    // The first snapshot is taken from this state, so glyph positions come out in page space under
    // the caller's matrix.
    rec.cur = state;
    // Filled inside fz_try, which they outlive.
    mu::Owned<fz_buffer> buf(ctx), in(ctx);
    mu::Owned<pdf_processor> chain(ctx), proc(ctx);
    int failed = 0;
    fz_var(buf);
    fz_var(in);
    fz_var(chain);
    fz_var(proc);
    fz_var(failed);
    fz_try(ctx)
    {
        in.reset(fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(body.data()), body.size()));
        // The size is just a starting capacity close to the expected result, as the buffer grows
        // when more is written.
        buf.reset(fz_new_buffer(ctx, body.size() + 64));
        chain.reset(pdf_new_buffer_processor(ctx, buf, 0));
        proc.reset(static_cast<pdf_processor*>(pdf_new_processor(ctx, sizeof(RecProc))));
        reinterpret_cast<RecProc*>(proc.get())->r = &rec;
        rec.chain = chain;
        rec.buf = buf;
        Install(proc);
        pdf_process_glyph(ctx, proc, doc, resources, in);
        pdf_close_processor(ctx, proc);
    }
    fz_catch(ctx) { failed = 1; }
    proc.reset();
    chain.reset();
    in.reset();
    // This is the body as the library's writer spells it, given back even when no text object is
    // found below.
    if (!failed && canonical)
        canonical->assign(reinterpret_cast<const char*>(buf->data), buf->len);
    buf.reset();
    if (failed)
        throw mu::Error(fz_caught(ctx), fz_caught_message(ctx));
    // Only the first text object counts. Its data is shared, so it outlives the scratch model that
    // is destroyed on return.
    for (auto& o : *scratch.m_parsedObjects)
        if (o->kind == Kind::Text && o->text) {
            if (bounds)
                *bounds = o->bounds;
            return o->text;
        }
    // With no text object the result is empty data rather than null, and `bounds` is left as the
    // caller had it.
    return std::make_shared<TextData>();
}

} // namespace mupm
