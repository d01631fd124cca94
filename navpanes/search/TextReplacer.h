#pragma once
// Replaces the hits of a search text in page text through the paragraph engine. A hit is found in
// the paragraph's own text with the same options as the search (runs of white space in the text
// match any white space, so a hit spanning lines is replaced whole) and replaced in the format of
// the text it replaces. Hits the paragraph engine refuses are left as they are and counted by why:
// their text cannot be edited, the new text needs room the page does not have, or no installed face
// has a character of it. Every changed paragraph is recorded for undo.

#include "app/UndoManager.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTypes.h"
#include "engine/PdfParagraph.h"

#include <QString>

#include <functional>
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

// Each call is a user's action. A hit's change reads its page where it writes it, with the
// document's recordings called off; Replace all reads each page on a worker first (its text, and
// the paragraphs of a page with hits) and writes on the calling thread once it is read.
class CTextReplacer {
public:
    CTextReplacer(IDocServices* doc, const QString& text, int flags, const QString& replacement)
        : m_doc(doc), m_text(text), m_flags(flags), m_replacement(replacement)
    {
    }

    // Replaces that hit; its undo record goes to the document's history. 1 when replaced; `count`
    // receives why it was left otherwise.
    int ReplaceHit(int page, const PdfRectF& firstRect, TextReplaceCount* count = nullptr);
    // Called before each page and after it (with `done` the pages finished); false stops the run.
    using PageGate = std::function<bool(int done, int pages)>;
    // Runs the window's events while a page is read aside, waiting for the next; false stops the
    // run. Without one, the events run until the page is read.
    using Wait = std::function<bool()>;
    // Replaces every hit of every page, page by page, recorded as one undo group. A run `gate`
    // or `wait` stops keeps the pages done before it, still as that one group. An empty
    // replacement replaces nothing: this never deletes text.
    TextReplaceCount ReplaceAll(const QString& undoName, const PageGate& gate = {}, const Wait& wait = {});

private:
    // Replaces the matches of paragraph `id` on `page` that `pick` selects from all its matches;
    // the number replaced and those left, by why.
    // `read`: the page's paragraphs read already, used when given (they are the page as it is).
    template <class Pick>
    TextReplaceCount ReplaceInParagraph(int page, unsigned id, Pick pick, IPdfEngineStructAnalyser* read = nullptr);
    struct PageRead;
    // Reads page `page` on a worker while `wait` runs the window's events; false when the run was
    // stopped first.
    bool ReadPage(int page, PageRead& read, const Wait& wait) const;
    TextReplaceCount ReplaceOnPage(int page, PageRead& read);

    IDocServices* m_doc;
    QString m_text;
    int m_flags;
    QString m_replacement;
};
