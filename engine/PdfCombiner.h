#pragma once
// Combining whole files into one new document, page after page in the order they are added.
// Annotations and links come along as they do when the page organiser inserts pages from a file.
// Each file is read when it is added, so the caller may delete it as soon as AddFile returns.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include <QString>

class IPdfEngineDocument;

// Results of IPdfEngineCombiner::AddFile (besides the PdfLoadStatus values 1 to 4 of a file that
// does not open).
enum PdfCombineStatus : int {
    kCombineTaken = 0,
    kCombineNoPages = 5,      // the file opened but has no pages
    kCombineCopyFailed = 6,   // its pages could not be copied
    kCombineBadArguments = 7, // an empty path, or AddFile after Combine
    // The file is protected, and its protection cannot be kept: it cannot be read from the file,
    // or an earlier file brought another one. The combined document takes the protection of its
    // protected files, so that their pages are never written in the clear.
    kCombineProtection = 8
};

class IPdfEngineCombiner {
public:
    virtual void Release() = 0;
    // Opens `path` with the UTF-8 password (null for none) and appends all its pages. `name` is
    // the file's display name. kCombineTaken when its pages are in, otherwise why not (the
    // result is then as before the call).
    virtual int AddFile(const QString& path, const QString& name, const char* utf8Password) = 0;
    // Ends the adding; 1 when at least one file was taken.
    virtual int Combine(int flags) = 0;
    // The combined document after Combine, owned by the combiner; null when no file was taken.
    virtual IPdfEngineDocument* GetResult() = 0;
    // Files taken so far, and the pages they brought.
    virtual int GetFileCount() const = 0;
    virtual int GetPageCount() const = 0;

protected:
    virtual ~IPdfEngineCombiner() = default;
};

// A new object; the caller gives it back with Release.
IPdfEngineCombiner* PDSDK_NewPDFCombinner();
