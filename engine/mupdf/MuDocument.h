#pragma once
// The engine document over a pdf_document. One recursive mutex per document guards every use of
// its library objects; take it (DocLock) around any direct library call on this document.

#include "engine/PdfDocument.h"
#include "engine/QpdfSecurity.h"
#include "engine/mupdf/MuDocMutex.h"
#include "engine/mupdf/MuPageDirectory.h"
#include "engine/mupdf/MuPageMap.h"

#include "engine/mupdf/MuPdf.h"
#include "engine/mupdf/annot/MuRemovedAnnots.h"
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

class MuPage;
class MuPageDesigner;

// A password security choice for the writer (passwords wiped on Clear).
struct MuSavedSecurity {
    int method = PDF_ENCRYPT_NONE;
    int permissions = -1;
    std::string owner;
    std::string user;
    void Clear();
};

class MuDocument final : public IPdfEngineDocument {
public:
    MuDocument();
    ~MuDocument() override;

    // IPdfEngineDocument
    int Load(const QString& path, int flag) override;
    void SetPassword(const QByteArray& utf8) override;
    int Authenticate(const char* bytes, int length, int wantOwner) override;
    int IsOwnerAccess() const override;
    int IsEncrypted() const override;
    int IsMetadataEncrypted() const override;
    int GetSecurityInfo(int* algorithm, int* keyLengthBytes, int* encryptMetadata) const override;
    int GetPermissions() const override;
    void Close(int flag) override;
    int IsLoaded() const override;
    QString GetPath() const override;
    void SetStaysOpen() override;
    int TakeSecurityOf(IPdfEngineDocument* source) override;
    int IsProtected() const override;
    QByteArray GetProtectionPassword() const override;
    PdfProtection GetProtection() const override;
    int CreateNew(float width, float height, int count) override;
    int GetPageCount() const override;
    int GetPageSizes(int count, float* widths, float* heights) const override;
    int GetPageSizeRange(int first, int count, float* widths, float* heights) const override;
    IPdfEnginePage* GetPage(int index) override;
    IPdfEnginePage* FindPageByHandle(PdfPageHandle handle) override;
    IPdfEnginePageOrganizer* GetPageOrganizer() override;
    IPdfEnginePageDesigner* GetPageDesigner() override;
    IPdfEngineOutline* GetOutline() override;
    int SetModDate(const char* pdfDate) override;
    QString GetInfo(const char* key) const override;
    QString GetPdfVersion() const override;
    int SetInfo(const char* key, const QString& value) override;
    int IsDirty() const override;
    int WasRepaired() const override { return m_repaired ? 1 : 0; }
    int GetUnreadablePageCount() const override { return m_unreadablePages; }
    void CheckPages() override { FinishPageTreeCheck(); }
    PdfPageTreeMend GetPageTreeMend() const override;
    void SetPageTreeMendNotice(std::function<void()> notice) override;
    // How often the page tree was mended since the load (under the lock): a change given page
    // indices before a mend must not apply them to the tree after it.
    unsigned Mends() const { return m_mends; }
    void CallOffRecordings() override { m_mutex.CallOffRecordings(); }
    void ResumeRecordings() override { m_mutex.ResumeRecordings(); }
    int HoldIfFree() override { return m_mutex.LockIfNoRecordingWaits() ? 1 : 0; }
    void Unhold() override { m_mutex.unlock(); }

    // For the wrappers of this folder.
    MuDocMutex& Mutex() const { return m_mutex; }
    // Null when nothing is loaded. Use under Mutex().
    pdf_document* Pdf() const { return m_doc; }
    fz_document* Fz() const { return m_doc ? &m_doc->super : nullptr; }
    // Grows whenever the page tree changes or the document is re-bound; cached page state made
    // under an older value must be rebuilt.
    unsigned Generation() const { return m_generation; }
    // Also drops every parsed page at once: the library finds open pages by their number, so a page
    // still held open after a move would be handed out for the number it had before.
    void BumpGeneration();
    // Grows whenever an annotation list adds, removes or re-inserts an entry (and with the
    // generation); lists read /Annots again only when it moved.
    // Readable without the document lock (a paint that does not wait for it compares it).
    unsigned AnnotsEdition() const { return m_annotsEdition.load(std::memory_order_acquire); }
    void BumpAnnotsEdition() { m_annotsEdition.fetch_add(1, std::memory_order_acq_rel); }
    // The page object for a page dictionary (made on first use); null for a non-page.
    MuPage* PageForObject(pdf_obj* pageObj);
    MuPage* PageForNumber(int objectNumber);
    // Tells `page` its index, geometry and facts as the page directory knows them for the current
    // generation, without the document lock; false when the directory does not know the page.
    bool PlaceFromDirectory(const MuPage& page) const;
    // Every change to the page tree (pages inserted, deleted or moved, objects renumbered) must
    // call this before the next page lookup; the page-number map is walked again on next use.
    void PageTreeChanged()
    {
        m_directory.Forget();
        m_pageMap.Invalidate();
        m_pageCount = -1;
    }
    // Held, under the lock, from before the first step of a change to the pages (their order, object
    // numbers, boxes or rotation) to its end: no page is looked up without the lock meanwhile, and
    // the page count beside the lock is the one the change leaves. At its end the directory is
    // filled again for the pages now: by reading every page, unless every change made meanwhile
    // said which pages it changed (KeepOtherPages), when only those and the pages new to the
    // document are read, so that its cost follows the pages it changed.
    class PagesChange {
    public:
        explicit PagesChange(MuDocument& doc);
        ~PagesChange();
        PagesChange(const PagesChange&) = delete;
        PagesChange& operator=(const PagesChange&) = delete;
        // The change leaves every page whose dictionary is not one of `changed` as it was: its own
        // dictionary and the nodes above it (pages deleted go, new pages come with new objects).
        void KeepOtherPages(std::vector<int> changed = {});

    private:
        // Fills the directory from what it knew before the change; false when the page-number map
        // cannot name every page (then every page is read).
        bool KeepKnownPages(int count);

        MuDocument& m_doc;
        std::optional<MuPageDirectory::Closed> m_directory;
        bool m_declared = false;
    };
    // What the outermost change to the pages under way knew and was told (under the lock).
    struct PagesChangeState {
        std::vector<MuPageDirectory::Entry> before; // the directory as the change began
        std::vector<int> changed;                   // page dictionaries the changes named
        bool undeclared = false;                    // a change did not say which pages it changed
        unsigned mends = 0;                         // the tree's mends as the change began
    };
    [[nodiscard]] PagesChange ChangingPages() { return PagesChange(*this); }
    // A long document's pages are checked against its tree as their sizes are first read (the open
    // proved only the inner nodes); a write or a change to the tree (pages inserted, deleted or
    // moved) first checks the rest, and mends the tree if a page fails.
    void FinishPageTreeCheck();
    // The object number of the page dictionary at `index` (0 when there is none), and the index of
    // the page whose dictionary is object `objectNumber` (-1 when none is). Use under Mutex().
    int PageObjectNumber(int index);
    int PageIndexOf(int objectNumber);
    // Reads the page dictionaries of pages [first, first + count) in order, each found the fastest
    // way (the page-number map; the library's map for a tree the map does not serve; the walk from
    // the top for a few first pages) and checked if the open took it on trust. `visit` gets the
    // page's index and dictionary (null when it cannot be read) and answers false to stop. A
    // dictionary parsed only for the pass leaves the library's cache again while the document is as
    // it was opened. The range must lie within the pages. Use under Mutex().
    void VisitPageDicts(int first, int count, const std::function<bool(int, pdf_obj*)>& visit) const;
    // PageObjectNumber of each of `indices`.
    std::vector<int> PageObjectNumbers(const std::vector<int>& indices);
    // Forgets pages that are no longer in the page tree (after deletions).
    void DetachMissingPages();
    // Whether the file was encrypted when it was loaded. An encrypted save of a document changes
    // the library's own security state, so this, not that state, says what the document is.
    bool LoadedEncrypted() const { return m_loadedEncrypted; }
    // Whether the open placed objects the file's table misplaces (engine/mupdf/MuXrefPlaces.h):
    // another handle of the file would read them otherwise.
    bool PlacedAtOpen() const { return m_placedAtOpen; }
    // Set once this document was written with an explicit security choice; keeping the file's
    // own security afterwards writes a broken file, so it needs a reload first.
    bool ExplicitSecuritySaved() const { return m_explicitSecuritySaved; }
    void SetExplicitSecuritySaved() { m_explicitSecuritySaved = true; }
    // True while the writer runs. Progress reports pump the event loop, so code on the same
    // thread can re-enter the document mid-write; it must not parse or draw pages then (the
    // writer's security state would decrypt them wrongly).
    bool Writing() const { return m_writing; }
    void SetWriting(bool writing) { m_writing = writing; }
    // Before the library writes this document (a save, a measure of its size, a rewrite): the page
    // check is finished, and no object is dropped from the library's cache afterwards (the writer
    // may count changed objects as saved).
    void PrepareToWrite();
    // Annotations taken off their pages, kept across re-binding for undo. Use under Mutex().
    MuRemovedAnnots& RemovedAnnots() { return m_removedAnnots; }
    // The password that opened the file (UTF-8).
    const QByteArray& OpenPassword() const { return m_password; }
    // The protection taken from the document its pages came from (empty when none): written in
    // place of no encryption. Use under Mutex().
    const QpdfSecurityTemplate& TakenSecurity() const { return m_takenSecurity; }
    // The protection a file written from this document's pages must carry: its own file's (read
    // with the password that opened it) or the one it took; empty when it has none. kSecurityTaken,
    // or kSecurityUnreadable when its file's protection cannot be read. Takes the lock itself.
    int ProtectionToCopy(QpdfSecurityTemplate* found) const;

private:
    int OpenFile(const QString& path);
    // The permission word as revision 2 files mean it (their later bits follow the bit that covered them).
    static int PermissionsOfRevision(int p, int revision);
    // pdf_authenticate_password's answer for the taken protection (bit 4: the owner password).
    int AuthenticateTaken(const char* bytes, int length) const;
    void DropDocument();
    // A file or a new document was just taken in (under the lock).
    void Adopted();
    // What the update handlers read of the document's file and security, kept beside the lock:
    // published under the lock by every change to them (ShownAfter, at the end of its scope).
    struct Shown {
        int permissions = -1;
        bool ownerAccess = false;
        bool encrypted = false;
        QString path;
    };
    void PublishShown() const;
    int ReadPermissions() const; // under the lock
    struct ShownAfter {
        const MuDocument& doc;
        ~ShownAfter() { doc.PublishShown(); }
    };
    // The page count, read under the lock and kept beside it unless a change is under way.
    int CountPages() const;
    // Under the lock: notes the place of `page`, page `index` with dictionary `num`, in the directory.
    void NotePlace(const MuPage& page, int index, int num) const;
    // The page object of dictionary `num`, made on first use (guards the page lists itself).
    MuPage* FindOrMakePage(int num);
    // GetPage without the document lock, from the directory; null when it does not know the page.
    MuPage* PageFromDirectory(int index);
    void RekeyPagesByIndex(const std::vector<MuPage*>& byIndex);
    // The object number of each page's dictionary, in page order (0 where a page cannot be found).
    std::vector<int> PageObjectNumbers();
    // Checks page dictionary `page` (object `num`) if the open took it on trust. False when it
    // failed: the tree was then mended and the page-number map walked again, so `num` may no longer
    // be the page it was taken for.
    bool CheckPageOnTrust(fz_context* ctx, int num, pdf_obj* page) const;
    bool TrustedPageHolds(int num) const;
    void MendPageTree() const;

    mutable MuDocMutex m_mutex;
    pdf_document* m_doc = nullptr;
    QString m_path;
    QByteArray m_password;
    bool m_ownerAccess = false;
    bool m_loadedEncrypted = false;
    bool m_openPasswordNeeded = false;             // the file opens with no empty password
    bool m_repaired = false;                       // read by a repair at open (see WasRepaired)
    mutable std::atomic<int> m_unreadablePages{0}; // see GetUnreadablePageCount
    bool m_loading = false;                        // within OpenFile: a mend there is the load's
    // Objects the table misplaced were placed at open: a reader of the file itself (a search
    // thread's own handle) would have the library rebuild the table, and read other objects.
    bool m_placedAtOpen = false;
    QpdfSecurityTemplate m_takenSecurity;
    bool m_explicitSecuritySaved = false;
    bool m_writing = false;
    // Written since it was opened: the library may then count changed objects as saved, so none
    // is dropped from its cache.
    bool m_written = false;
    // Read without the lock by the page geometry cache; grows when a late check mends the tree.
    mutable std::atomic<unsigned> m_generation{1};
    std::atomic<unsigned> m_annotsEdition{1};
    // What the window thread reads of the pages while a worker holds the lock.
    mutable MuPageDirectory m_directory;
    // Guards the three page lists below against a page handed out from the directory while
    // another thread holds the lock; every change that replaces or drops pages forgets the
    // directory first, so only the making of a page and a handle check meet that.
    mutable std::mutex m_pagesGuard;
    // Page objects live as long as the document so their handles stay valid.
    std::vector<std::unique_ptr<MuPage>> m_pages;
    std::unordered_set<PdfPageHandle> m_pageHandles; // those of m_pages, for a handle check per call
    std::map<int, MuPage*> m_pageByObject;           // page dictionary object number -> page
    mutable MuPageMap m_pageMap;                     // filled on first question, also by the size readers
    // Indexed by object number: the node a page the open took on trust must name as /Parent (0 for
    // objects with nothing left to check), and how many such pages are left.
    mutable std::vector<int> m_parentOnTrust;
    mutable size_t m_pagesOnTrust = 0;
    // Page sizes measured while the document is as it was opened (any change drops them all).
    struct MeasuredSize {
        float width = 0;
        float height = 0;
        bool known = false;
    };
    mutable std::vector<MeasuredSize> m_measured;
    MuRemovedAnnots m_removedAnnots;
    std::unique_ptr<MuPageDesigner> m_designer;
    // Beside the lock (docs/ARCHITECTURE.md, "Threads and locks"): read by the window thread
    // without waiting, written under the lock.
    std::atomic<MuPageDesigner*> m_designerMade{nullptr};
    mutable std::mutex m_shownGuard; // held only to copy m_shown
    mutable Shown m_shown;
    std::atomic<bool> m_loaded{false};
    mutable std::atomic<int> m_pageCount{-1}; // -1: read it under the lock
    std::atomic<int> m_changingPages{0};
    PagesChangeState m_pagesChange;
    mutable unsigned m_mends = 0; // the page tree mended since the open
    // The last mend and who hears of one after the load; the guard is held only to copy them.
    mutable std::mutex m_mendGuard;
    mutable PdfPageTreeMend m_mend;
    std::function<void()> m_mendNotice;
};

// Locks a document for the scope.
using DocLock = std::lock_guard<MuDocMutex>;
