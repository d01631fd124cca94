#pragma once
// Replaces the hits of a search text in page text through the paragraph engine. A hit is found in
// the paragraph's own text with the same options as the search (runs of white space in the text
// match any white space, so a hit spanning lines is replaced whole) and replaced in the format of
// the text it replaces. Hits the paragraph engine refuses are left as they are and counted by why:
// their text cannot be edited, the new text needs room the page does not have, or no installed face
// has a character of it. Every changed paragraph is recorded for undo.

#include "app/UndoManager.h"
#include "docview/ReadAside.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "engine/PdfPage.h"
#include "engine/PdfParagraph.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class IDocServices;

// [from, to) in code points of each match of `text` in `paragraphText`, first to last.
std::vector<std::pair<int, int>> FindInParagraphText(const QString& paragraphText, const QString& text, int flags);

// Undo of the changes recorded for one paragraph of a page.
class CParaReplaceUndo : public IUndoItem {
public:
    CParaReplaceUndo(IDocServices* doc, PdfPageHandle page, EngineRef<IPdfEngineParaUndo> record, const QString& name);
    void Release() override { delete this; }
    QString GetName() const override { return m_name; }
    void Undo() override { Apply(false); }
    void Redo() override { Apply(true); }

private:
    ~CParaReplaceUndo() override = default;
    void Apply(bool redo);

    IDocServices* m_doc;
    PdfPageHandle m_page;
    EngineRef<IPdfEngineParaUndo> m_record;
    QString m_name;
};

struct TextReplaceCount {
    int replaced = 0;
    // Hits left as they are, by why.
    int notEditable = 0; // in text that cannot be edited (or that the paragraphs do not read)
    int noRoom = 0;      // the new text needs more room than the page leaves the paragraph
    int noFace = 0;      // no installed face has a character of the new text
    // A run stopped before its end: the first page it did not search (-1: it searched every page),
    // of `pages`.
    int stoppedAt = -1;
    int pages = 0;
    int Left() const { return notEditable + noRoom + noFace; }
    void Add(const TextReplaceCount& o)
    {
        replaced += o.replaced;
        notEditable += o.notEditable;
        noRoom += o.noRoom;
        noFace += o.noFace;
    }
};

// A page's paragraphs read for a replacement, and the page's content edition they are of.
struct ParagraphsRead {
    EngineRef<IPdfEnginePage> page;
    EngineRef<IPdfEngineStructAnalyser> analyser; // null when the page could not be read
    unsigned edition = 0;
};

// Page `page`'s paragraphs read on a worker, as a recording reads them (a change calls the read
// off and it reads the page again as the change left it), handed to `done` on the window thread as
// the page stands then: a page changed after the read began is read again. `done` gets no page when
// the document no longer has that page. Dropping this stops the read and drops its answer.
// Paragraphs are read with SetReadAside: a write through them that cannot read its paragraph
// alone leaves the page to be read again here. `again`: an earlier read of that page, read
// again into the same analyser, so that the paragraphs written through it keep their ids.
class CParagraphsReadAside {
public:
    using Done = std::function<void(ParagraphsRead read)>;
    CParagraphsReadAside(IDocServices* doc, int page, Done done, ParagraphsRead again = {});
    CParagraphsReadAside(const CParagraphsReadAside&) = delete;
    CParagraphsReadAside& operator=(const CParagraphsReadAside&) = delete;

private:
    void Start();
    void Arrived(bool read);

    IDocServices* m_doc;
    int m_index;
    Done m_done;
    ParagraphsRead m_read;
    std::optional<CReadAside> m_worker; // declared last: stopped and waited for first
};

// Whether `read` still holds the paragraphs of page `page` as it stands: the same page there, with
// the content edition read.
bool IsReadCurrent(IDocServices* doc, int page, const ParagraphsRead& read);

// Each call is a user's action. A hit's change is written on the calling thread with its page's
// paragraphs read on a worker first (CParagraphsReadAside); Replace all reads each page on a
// worker (its text, and the paragraphs of a page with hits) and writes on the calling thread once
// it is read.
class CTextReplacer {
public:
    CTextReplacer(IDocServices* doc, const QString& text, int flags, const QString& replacement)
        : m_doc(doc), m_text(text), m_flags(flags), m_replacement(replacement)
    {
    }

    // Replaces that hit of page `page`, whose paragraphs `read` holds as the page stands now
    // (IsReadCurrent); its undo record goes to the document's history. 1 when replaced; `count`
    // receives why it was left otherwise.
    int ReplaceHit(int page, const PdfRectF& firstRect, ParagraphsRead& read, TextReplaceCount* count = nullptr);
    // Called before each page and after it (with `done` the pages finished); false stops the run.
    using PageGate = std::function<bool(int done, int pages)>;
    // Runs the window's events while a page is read aside, waiting for the next; false stops the
    // run. Without one, the events run until the page is read.
    using Wait = std::function<bool()>;
    // Runs the window's pending events between two writes of a page, without waiting for more.
    using Pump = std::function<void()>;
    // Replaces every hit of every page, page by page, recorded as one undo group. A run `gate`
    // or `wait` stops keeps the pages done before it, still as that one group. An empty
    // replacement replaces nothing: this never deletes text.
    TextReplaceCount ReplaceAll(const QString& undoName, const PageGate& gate = {}, const Wait& wait = {},
                                const Pump& pump = {});

private:
    // Replaces the matches of paragraph `id` that `pick` selects from all its matches, through
    // `read`'s paragraphs; the number replaced and those left, by why. `read` stays current when the
    // change was written (the engine reads the page again after its write) or nothing was tried.
    template <class Pick> TextReplaceCount ReplaceInParagraph(int page, unsigned id, Pick pick, ParagraphsRead& read);
    struct PageRead;
    // Reads page `page` on a worker while `wait` runs the window's events; false when the run was
    // stopped first.
    bool ReadPage(int page, PageRead& read, const Wait& wait) const;
    bool ReadParagraphs(int page, ParagraphsRead& read, const Wait& wait) const;
    // The ids of `read`'s paragraphs that hold a match, but those in `except`.
    std::vector<unsigned> ParagraphsWithMatches(const ParagraphsRead& read, const std::vector<unsigned>& except) const;
    // Writes the page's paragraphs with hits, running `pump` between two writes; false when `wait`
    // stopped the run in the middle of the page.
    bool ReplaceOnPage(int page, PageRead& read, const Wait& wait, const Pump& pump, TextReplaceCount& count);

    IDocServices* m_doc;
    QString m_text;
    int m_flags;
    QString m_replacement;
};
