#pragma once
// An open PDF document. Made by PDSDK_NewDocument, closed with Close, freed with
// PDSDK_ReleaseDocument. Safe to call from any thread: every operation takes the document's lock.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include "engine/RecordingsOff.h"
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class IPdfEnginePage;
class IPdfEnginePageOrganizer;
class IPdfEnginePageDesigner;
class IPdfEngineOutline;

// Results of IPdfEngineDocument::Load.
enum PdfLoadStatus : int {
    kPdfLoadOk = 0,
    kPdfLoadFileError = 1,
    kPdfLoadFormatError = 2,
    kPdfLoadPassword = 3,           // a password is needed, or the one given is wrong
    kPdfLoadUnsupportedSecurity = 4 // the file uses a security handler the engine does not know
};

// Security algorithms for the creator and GetSecurityInfo.
enum PdfSecurityAlgorithm : int {
    kPdfSecurityNone = 0,
    kPdfRc4_128 = 1,
    kPdfAes128 = 2,
    kPdfAes256 = 3,
    kPdfRc4_40 = 4
};

// Results of IPdfEngineDocument::TakeSecurityOf.
enum PdfTakeSecurity : int {
    kSecurityTaken = 1,      // taken, or nothing to take
    kSecurityUnreadable = 0, // the source's protection could not be read from its file
    kSecurityConflict = -1   // the document already carries another protection
};

// What protects a document's writes: the method (PdfSecurityAlgorithm), whether opening them needs
// a password, and the raw /P permission word (all bits set, -1, when unprotected).
struct PdfProtection {
    int algorithm = kPdfSecurityNone;
    bool openPassword = false;
    int permissions = -1;
};

// What mending the page tree left out: a long tree is checked as its pages are first read, and a
// page found unreadable then has the tree mended without it, so the page count goes down.
struct PdfPageTreeMend {
    int afterLoad = 0;        // mends since the load was shown (0: the count is the load's)
    int countBefore = 0;      // the page count before the mend
    std::vector<int> removed; // the pages left out, by their indices before the mend, ascending
    bool renumbered = false;  // the pages kept are not in their former order: old indices name nothing
};

class IPdfEngineDocument {
public:
    // Opens the file with the password set by SetPassword (empty when none). flag 1 re-binds this
    // same object after Close(1): pages handed out before stay valid and follow the new file.
    virtual int Load(const QString& path, int flag) = 0;
    // UTF-8 password for the next Load.
    virtual void SetPassword(const QByteArray& utf8) = 0;
    // Tries a password on the open document; with wantOwner 1 it must be the owner (permission)
    // password. Nonzero when accepted; an accepted owner password grants owner access.
    virtual int Authenticate(const char* bytes, int length, int wantOwner) = 0;
    // Nonzero when the document is not encrypted or was opened with its owner password.
    virtual int IsOwnerAccess() const = 0;
    virtual int IsEncrypted() const = 0;
    virtual int IsMetadataEncrypted() const = 0;
    // Algorithm (PdfSecurityAlgorithm), key length in bytes and the metadata flag of the open file.
    virtual int GetSecurityInfo(int* algorithm, int* keyLengthBytes, int* encryptMetadata) const = 0;
    // The raw /P permission word (all bits set, -1, for an unencrypted file).
    virtual int GetPermissions() const = 0;
    // Drops the file binding. flag 1 keeps the object ready for Load(path, 1); 0 is a final close.
    virtual void Close(int flag) = 0;
    virtual int IsLoaded() const = 0;
    virtual QString GetPath() const = 0;
    // The document stays open (a tab's): the memory its fonts and pictures are kept in is a share
    // of what the open documents share, and the others' shares shrink to make room. Any other
    // document (a file's thumbnail, a batch input, a source of pages) is one opened for a moment:
    // it keeps to a small store of its own, and opening or closing it changes no other's.
    virtual void SetStaysOpen() = 0;
    // Pages copied from a protected document keep its protection: a document without encryption
    // of its own takes `source`'s (its file's method, permission word and both passwords, with the
    // rights the source was opened with), and every later write that makes no security choice of
    // its own writes it. A source without protection, or a document with encryption of its own,
    // changes nothing. kSecurityTaken, or why not.
    virtual int TakeSecurityOf(IPdfEngineDocument* source) = 0;
    // Nonzero when writes of the document are protected: its own file's encryption or one taken.
    virtual int IsProtected() const = 0;
    // The UTF-8 password that opens what the document writes without a security choice: the one
    // that opened its file, or that of the protection it took; empty for none.
    virtual QByteArray GetProtectionPassword() const = 0;
    // The protection of what the document writes without a security choice: its file's, or the
    // one it took; kPdfSecurityNone when none.
    virtual PdfProtection GetProtection() const = 0;

    // Makes a new document in memory with `count` blank pages of width x height points.
    virtual int CreateNew(float width, float height, int count) = 0;
    virtual int GetPageCount() const = 0;
    // Page sizes in points as displayed (after /Rotate); count is the number of slots filled.
    virtual int GetPageSizes(int count, float* widths, float* heights) const = 0;
    // The same for `count` pages from `first` on; the document is locked only for this call, so a
    // long document's sizes can be read in parts beside other users of it.
    virtual int GetPageSizeRange(int first, int count, float* widths, float* heights) const = 0;
    // The page object of a page: the same object for the same page while the document lives.
    // Each call adds a reference; the caller releases it with IPdfEnginePage::Release. Null when
    // the index is outside 0 .. count - 1.
    virtual IPdfEnginePage* GetPage(int index) = 0;
    // The page whose handle this is, without a new reference; null when it is gone.
    virtual IPdfEnginePage* FindPageByHandle(PdfPageHandle handle) = 0;
    // A new organiser for every call; the caller releases it.
    virtual IPdfEnginePageOrganizer* GetPageOrganizer() = 0;
    // The document's page designer, made on first use; it lives as long as this object (no
    // release). Null when nothing is loaded.
    virtual IPdfEnginePageDesigner* GetPageDesigner() = 0;
    // A snapshot of the bookmarks, or null when the file has no outline (or nothing is loaded).
    // The caller releases it.
    virtual IPdfEngineOutline* GetOutline() = 0;

    // Document information (/Info), UTF-8.
    virtual int SetModDate(const char* pdfDate) = 0;
    virtual QString GetInfo(const char* key) const = 0;
    // The PDF version the file declares ("1.7"), the catalog's /Version taking precedence over the
    // header; empty when unknown.
    virtual QString GetPdfVersion() const = 0;
    virtual int SetInfo(const char* key, const QString& value) = 0;
    // Nonzero when the document changed since it was loaded or saved.
    virtual int IsDirty() const = 0;
    // Nonzero when the file was damaged and read by a repair at its load: its cross-reference
    // table was rebuilt, or objects it placed wrongly had more than one definition to choose from
    // (or none), so the document may read otherwise than its writer meant.
    virtual int WasRepaired() const = 0;
    // How many of the pages the file's page tree counts could not be read at its load (entries
    // that are no pages, or objects that cannot be read), and are left out of the document.
    virtual int GetUnreadablePageCount() const = 0;
    // Checks every page of a long tree not read yet (the rest of the check its pages get as they
    // are first read); a page found unreadable mends the tree, as it would when read later. Takes
    // the document: the window thread calls recordings off first.
    virtual void CheckPages() = 0;
    // The last mend of the page tree (at the load, or after it), without waiting for the lock.
    virtual PdfPageTreeMend GetPageTreeMend() const = 0;
    // Called after a mend of the page tree once the load was shown, on whichever thread read the
    // page (a recording, a size pass, a search) and with the document held: it only passes the news
    // on to the window thread, which reads GetPageTreeMend, and calls nothing of the document. A
    // call under way ends before the notice is replaced. Empty: nobody is told.
    virtual void SetPageTreeMendNotice(std::function<void()> notice) = 0;

    // Ends, within milliseconds, every recording of this document's pages that a worker runs or
    // waits to run, and keeps new ones from starting until as many ResumeRecordings: the window
    // thread calls this before it takes the document to change it, so that it never waits for the
    // rest of a page being recorded. The views record again afterwards. Hold a RecordingsCalledOff.
    virtual void CallOffRecordings() = 0;
    virtual void ResumeRecordings() = 0;
    // Takes the document for the calling thread's reads that must not wait (a paint, a hover, a
    // pane's build) when that waits for no recording: no other thread holds it, or its recordings
    // are called off (they give it back within milliseconds). Nonzero when taken; then the thread's
    // engine calls on the document wait for nobody until as many Unhold. 0, with nothing taken,
    // while another thread holds it: the caller shows what it kept and asks again later. Hold a
    // DocumentHeldIfFree.
    virtual int HoldIfFree() = 0;
    virtual void Unhold() = 0;

protected:
    virtual ~IPdfEngineDocument() = default;
    friend void PDSDK_ReleaseDocument(IPdfEngineDocument*);
};

// The recordings of a document called off for as long as this lives (nothing for null).
using RecordingsCalledOff = RecordingsOff<IPdfEngineDocument>;

// The document held for as long as this lives when it was free (IPdfEngineDocument::HoldIfFree);
// false, with nothing held, while another thread holds it, and for null.
class DocumentHeldIfFree {
public:
    explicit DocumentHeldIfFree(IPdfEngineDocument* doc) : m_doc(doc && doc->HoldIfFree() ? doc : nullptr) {}
    ~DocumentHeldIfFree()
    {
        if (m_doc)
            m_doc->Unhold();
    }
    DocumentHeldIfFree(const DocumentHeldIfFree&) = delete;
    DocumentHeldIfFree& operator=(const DocumentHeldIfFree&) = delete;
    explicit operator bool() const { return m_doc != nullptr; }

private:
    IPdfEngineDocument* m_doc;
};

// A new, empty document object (Load or CreateNew fills it); given back with PDSDK_ReleaseDocument.
IPdfEngineDocument* PDSDK_NewDocument();
void PDSDK_ReleaseDocument(IPdfEngineDocument* doc);
