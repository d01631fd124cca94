#pragma once
// What printing reads pages from: the document of a page view (attached, never closed here) or a PDF
// file opened by path (closed and released by the source). Page sizes, rotations, the print right,
// the engine pages of one run (loaded once) and the paper chosen for each page.

#include "engine/EngineHandles.h"
#include "engine/PdfPermissions.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CPrintDocSource {
public:
    CPrintDocSource() = default;
    ~CPrintDocSource();
    CPrintDocSource(const CPrintDocSource&) = delete;
    CPrintDocSource& operator=(const CPrintDocSource&) = delete;

    void SetPath(const QString& path) { m_path = path; }
    const QString& GetPath() const { return m_path; }
    // Opens a PDF file: one retry with `password` (UTF-8) when the file asks for one. 1 on success.
    int Open(const QString& path, const QByteArray& password);
    // Uses a document that stays its owner's. 1 on success (a document with at least one page).
    int Attach(IPdfEngineDocument* document);
    // Forgets the document (closing and releasing it when the source opened it), tables and cache.
    void Reset();

    IPdfEngineDocument* GetDocument() const { return m_document; }
    int GetPageCount() const { return m_pageCount; }
    // Points; 0 for a blank slot (-1) or an index outside the document.
    float GetPageWidth(int index) const;
    float GetPageHeight(int index) const;
    // The page's own rotation in quarter turns; 0 when there is no such page.
    int GetPageRotation(int index) const;
    // Printing is allowed with owner access or the print bit of the permission word, and when
    // nothing is open.
    int CanPrint() const;
    // How the document may be printed (full when nothing is open).
    PdfPrintRight GetPrintRight() const;

    // The engine page of the run, fetched and loaded once; null when its entry was released or the
    // engine cannot load it.
    IPdfEnginePage* GetPage(int index);
    void ReleasePage(int index);
    void ClearPageCache();
    void RebuildPageCache();

    // Paper code chosen for a page: -1 not chosen yet; 9 (A4) when nothing is open.
    int GetPaperSize(int index) const;
    void SetPaperSize(int index, int code);

private:
    struct CacheEntry {
        bool present = false;
        bool loaded = false;
        EngineRef<IPdfEnginePage> page;
    };
    int BuildTables();
    bool Valid(int index) const { return index >= 0 && index < m_pageCount; }

    IPdfEngineDocument* m_document = nullptr;
    EngineDocumentRef m_owned; // set only for a document opened by path
    QString m_path;
    int m_pageCount = 0;
    std::vector<float> m_widths;
    std::vector<float> m_heights;
    std::vector<int> m_paperCodes;
    std::vector<CacheEntry> m_cache;
};
