#pragma once
// The writer: saves a document as a complete new file, optionally changing its security.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineCallbacks.h"
#include <QString>

class IPdfEngineDocument;

// Result of IPdfEngineCreator::GetLastStatus.
// kPdfSaveNoSpace: failed for want of room where the file was written (a full disk or quota).
enum PdfSaveStatus : int { kPdfSaveOk = 0, kPdfSaveCancelled = 1, kPdfSaveFailed = 2, kPdfSaveNoSpace = 3 };

class IPdfEngineCreator {
public:
    virtual void Release() = 0;
    // Binds the creator to a document; flags select nothing (kept for callers).
    virtual int Begin(IPdfEngineDocument* doc, int flags) = 0;
    // The next save writes no security at all.
    virtual void ResetSecurity() = 0;
    // Password security: permission word P, owner (permission) and user (open) passwords as
    // UTF-8 (either may be empty), algorithm 1 RC4-128, 2 AES-128, 3 AES-256. The key length
    // follows the algorithm. With encryptMetadata 0 the document's metadata stream stays readable
    // without a password (the 128-bit algorithms are then written in their revision that can say
    // so). 0 for an unknown algorithm.
    virtual int SetPasswordSecurity(int permissions, const char* ownerPassword, const char* userPassword, int algorithm,
                                    int keyLengthBytes, int encryptMetadata) = 0;
    // Keeps the document's own encryption and passwords and writes a new permission word and
    // metadata choice: for a 256-bit AES document opened with its owner password, whose open
    // password is not known (the format keeps it unrecoverable). The save fails for any other.
    virtual void KeepPasswordsWithPermissions(int permissions, int encryptMetadata) = 0;
    // Writes the document to `path` through a temporary file beside it that replaces the target
    // only when complete. 1 on success; 0 when cancelled or failed (the target is then unchanged).
    // Without a security choice an encrypted file keeps its security and a plain one stays plain;
    // keeping it is refused once the same loaded document was written with a security choice
    // (Close(1) and Load(path, 1) first).
    virtual int SaveAs(const QString& path, IEnginePause* pause, CTransferCallback* progress) = 0;
    // The next saves write the file at their path itself, not through a temporary beside it, and
    // leave its bytes to the system's write-back instead of syncing them: for a caller that writes
    // many files into a folder of its own and syncs them together before it
    // takes any for saved. A save that fails or is cancelled removes its file.
    virtual void WriteInPlaceUnsynced() = 0;
    virtual int GetLastStatus() const = 0;
    virtual QString GetLastError() const = 0;

protected:
    virtual ~IPdfEngineCreator() = default;
};

// A new object; the caller gives it back with Release.
IPdfEngineCreator* PDSDK_NewCreator();

// The number of bytes a plain save of `doc` (as SaveAs writes it, without security) would write,
// counted without writing anything anywhere; -1 when the document cannot be written.
long long PDSDK_MeasureSaveSize(IPdfEngineDocument* doc);
