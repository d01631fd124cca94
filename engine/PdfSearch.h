#pragma once
// Counting the matches of one text on many pages of a document on worker threads, so that a
// caller can pass over pages without a match without reading them itself. A page's count is
// that of IPdfEngineTextPage::FindFirst on the same page with the same text and flags.
//
// A document that still is its file is read through handles of each thread's own, in a library
// context of the thread's own; a document changed in memory (or one whose file changed on disk)
// is read under its lock, one page at a time, by one thread.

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
