#pragma once
// Counting the matches of one text on many pages of a document on worker threads, so that a
// caller can pass over pages without a match without reading them itself. A page's count is
// that of IPdfEngineTextPage::FindFirst on the same page with the same text and flags.
//
// A document that still is its file is read through handles of each thread's own, in a library
// context of the thread's own; a document changed in memory (or one whose file changed on disk)
// is read under its lock, one page at a time, by one thread.

#include "engine/EngineTypes.h"

#include <QString>

#include <functional>
#include <vector>

class IPdfEngineDocument;

struct PdfSearchRequest {
    QString text;
    int flags = 0;          // PdfFindFlags
    std::vector<int> pages; // zero-based, in the order they are wanted
    int threads = 0;        // 0: one fewer than the machine's cores; at most 8
    // Read the open document even when its file looks unchanged (the caller knows of changes).
    bool openDocumentOnly = false;
};

// Called on a worker thread once for every page of the request: its number of matches, or -1
// when the page cannot be read. Must return quickly and not call back into the search.
using PdfSearchPageReport = std::function<void(int page, int matches)>;

// One match of the text on a page: its rectangles in page points (one per line it touches, in
// reading order), its first character's index in the page text and up to 30 characters of page
// text from there.
struct PdfSearchHit {
    int firstChar = -1;
    QString context;
    std::vector<PdfRectF> rects;
    // The page text around the match, for showing it in its words: up to 40 characters before
    // it, the match and up to 60 characters after it (line breaks as "\r\n"). The match is
    // `aroundLength` UTF-16 units from `aroundHit`; `aroundFromStart` says that the text begins
    // at the page text's first character (so its first word is whole).
    QString around;
    int aroundHit = 0;
    int aroundLength = 0;
    bool aroundFromStart = false;
};

// A comment (any annotation shown on screen but a pop-up or a link) whose contents match the text
// by the same rules as page text.
struct PdfSearchCommentHit {
    int annotId = 0; // IPdfEngineAnnot::GetId of the annotation
    int annotType = 0;
    QString contents;
};

// Everything one page holds, for the hit search. `readable` is false when the page could not be
// read (its lists are then empty).
struct PdfSearchPageHits {
    int page = -1;
    bool readable = true;
    std::vector<PdfSearchHit> hits;
    std::vector<PdfSearchCommentHit> comments;
};

// Called on a worker thread once for every page of the request, in any order of pages. Must
// return quickly and not call back into the search.
using PdfSearchHitsReport = std::function<void(PdfSearchPageHits&& page)>;

class IPdfEngineSearch {
public:
    // Abandons the pages being read, waits for the threads, and frees the search. No report is
    // made once it returns.
    virtual void Release() = 0;

protected:
    virtual ~IPdfEngineSearch() = default;
};

// Starts the threads; null for an empty request or a document that is not loaded. The document
// must outlive the search.
IPdfEngineSearch* PDSDK_StartSearch(IPdfEngineDocument* doc, const PdfSearchRequest& request,
                                    PdfSearchPageReport onPage);

// The same threads and handles, reporting every hit of each page (and, with includeComments, the
// matching comments of the page, read from the document, not from any window's objects).
IPdfEngineSearch* PDSDK_StartHitSearch(IPdfEngineDocument* doc, const PdfSearchRequest& request, bool includeComments,
                                       PdfSearchHitsReport onPage);
