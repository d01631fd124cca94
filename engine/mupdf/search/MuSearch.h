#pragma once
// The worker threads behind PDSDK_StartSearch. Pages are handed out in the request's order from
// one shared position, so the threads between them read the wanted pages first.
//
// Each thread opens the document's file again in a context of its own (MuSearchContext) and
// reads it without any lock the window needs. That handle is trusted only while the open
// document is unchanged and its file is the one it was read from (same size, same cross-reference
// position, same page count); otherwise one thread reads the open document under its lock, a page
// at a time, as a view's recording does: a change calls the read off, and the page it was on is
// read again after the change.
// Once the first thread has found the file to hold no JPEG 2000 image, the threads also stop
// sharing the font library's lock, which every character takes (1,000 text pages on five threads:
// 600 ms sharing it, 130 ms without).

#include "engine/PdfSearch.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuPdf.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class MuDocument;
class MuSearchContext;
class MuTextIndex;

class MuSearch final : public IPdfEngineSearch {
public:
    // Starts the threads.
    MuSearch(MuDocument& doc, const PdfSearchRequest& request, PdfSearchPageReport onPage);
    // The hit search: every hit of each page (and its matching comments) instead of a count.
    MuSearch(MuDocument& doc, const PdfSearchRequest& request, bool comments, PdfSearchHitsReport onHits);
    void Release() override;

    // What a handle of the file must agree with to stand for the open document.
    struct FileIdentity {
        int64_t size = -1;
        int64_t startxref = -1;
        int pages = -1;
        bool operator==(const FileIdentity&) const = default;
    };

private:
    ~MuSearch() override;
    void Run(size_t worker);
    void ReadOwnHandle(MuSearchContext& context, pdf_document* doc, fz_cookie& cookie);
    // Reads the pages of the open document, one at a time, as a recording reads (called off by a
    // change, read again after it).
    void ReadOpenDocument();
    void Start(const PdfSearchRequest& request);
    // Fills m_pageObjects. Under the document's lock.
    void TakePageObjects();
    bool Claim(int* page);
    // What one page gave: its count (-1 unreadable), or its hits for the hit search.
    struct PageResult {
        int matches = -1;
        PdfSearchPageHits hits;
    };
    // Reads one page of `doc` in `ctx`; `scratch` is the thread's own, kept from page to page.
    PageResult ReadPage(fz_context* ctx, pdf_document* doc, int page, fz_cookie& cookie, MuTextIndex& scratch) const;
    void Report(int page, PageResult&& result);
    void ReportUnreadable(int page);
    void Report(int page, int matches);
    void Report(PdfSearchPageHits&& hits);

    MuDocument& m_doc;
    const QString m_text;
    const int m_flags;
    const std::vector<int> m_pages;
    const PdfSearchPageReport m_onPage;
    const PdfSearchHitsReport m_onHits;
    const bool m_comments = false;
    QString m_path;
    QByteArray m_password;
    FileIdentity m_identity;
    bool m_useFile = false;
    // The open document's page dictionary of each page (index -> object number), lent to the
    // handles of the file; empty when it cannot serve them.
    std::vector<int> m_pageObjects;

    std::atomic<bool> m_jpxCheckTaken{false};
    std::atomic<int> m_jpxFree{0}; // 1: no JPEG 2000 image anywhere; -1: maybe; 0: not known yet
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_stop{0}; // raised with m_cancelled, for the reads of the open document
    std::mutex m_reportMutex;   // a report runs wholly before or wholly after the cancel
    std::vector<fz_cookie> m_cookies;
    std::vector<std::thread> m_threads;
};

// Whether reading the document may make the library decode a JPEG 2000 image (whose decoder runs
// with process-wide state behind the font library's lock). False only when every object was read
// without repairing the file and no stream is JPX-coded: with every object read, no repair (and no
// object unseen here) can turn up later. Huge files and a cancel answer true.
bool MuMayDecodeJpx(fz_context* ctx, pdf_document* doc, const std::atomic<bool>& cancelled);
