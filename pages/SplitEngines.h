#pragma once
// Splitting a document into part files: by a number of pages per part, by a size limit per part,
// or at its top-level bookmarks. No user interface: the split command and the batch tool call
// these with their own progress display. Each returns the parts it wrote, or the first error.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class IPdfEngineDocument;

// How part files are named (see BuildSplitPartName).
struct SplitNaming {
    QString folder; // where the parts go
    bool useLabel = true;
    bool labelBefore = true; // label and number before the base name, else after it
    QString label = QStringLiteral("Part");
    QString separator = QStringLiteral("-"); // empty for none
    QString baseName;
    bool overwrite = false; // replace files that exist (never a part of the same run)
};

// What the split shows while it works; every member may be empty.
struct SplitProgress {
    std::function<void(int lower, int upper)> setRange;
    std::function<void(int pos)> setPos;
    // Asked between parts and between size probes; true stops the split.
    std::function<bool()> cancelled;
};

struct SplitOutcome {
    QStringList parts; // complete part files, in order
    QString error;     // why the split stopped early (empty when it ran to its end or was cancelled)
    bool cancelled = false;
    bool Ok() const { return error.isEmpty() && !cancelled; }
};

// The path of part `number` (0: unnumbered). Label before: "<label> <n><sep><base>.pdf"; after:
// "<base><sep><label> <n>.pdf"; without a label the number alone takes the label's place (joined by
// the separator, else a space), so parts are always told apart. The label and the separator are
// cleaned as bookmark titles are (see SafePartTitle), so a part never leaves the folder. A name that exists (unless
// overwriting) or that `taken` holds gets "_1" ... "_100"; empty with `error` set when none is free.
QString BuildSplitPartName(const SplitNaming& naming, int number, const QStringList& taken, QString* error);

// A bookmark title made into a file name: path separators, "..", control characters and leading
// dots and blanks go, the rest is cut to 200 bytes of UTF-8; empty becomes "Part <index>".
QString SafePartTitle(const QString& title, int index);

// Writes the listed pages (0-based, in that order) as a new file at `path`, replacing it only
// when the new file is complete and on the disk; `unsynced`: written at `path` itself and left to
// the system's write-back, for a caller that syncs many files at once (a failed write removes it).
bool ExtractPagesToFile(IPdfEngineDocument* doc, const std::vector<int>& pages, const QString& path, QString* error,
                        bool unsynced = false);

// Copies the source file whole as the single, unnumbered part.
bool CopyWholeFileAsPart(const QString& source, const SplitNaming& naming, SplitOutcome* outcome);

// The number of pages from `first` on whose saved size stays within `limitBytes` (at least one
// page: a single larger page is a part of its own). Probes are counted in memory; their number
// grows with the logarithm of the part length. 0 when cancelled, -1 with `error` when a probe fails.
int MeasurePartByFileSize(IPdfEngineDocument* doc, int first, long long limitBytes, const SplitProgress& progress,
                          QString* error);

// Over an open document, as it stands (unsaved changes included).
SplitOutcome SplitByPageCount(IPdfEngineDocument* doc, int pagesPerPart, const SplitNaming& naming,
                              const SplitProgress& progress = {});
SplitOutcome SplitByFileSize(IPdfEngineDocument* doc, int megabytesPerPart, const SplitNaming& naming,
                             const SplitProgress& progress = {});
// Parts start at the top-level bookmarks in page order and are named by their titles; pages
// before the first bookmark form a part "0". Only the folder and the overwrite choice of `naming`
// apply; without usable bookmarks the whole document is one part named by the base name.
SplitOutcome SplitByTopBookmarks(IPdfEngineDocument* doc, const SplitNaming& naming,
                                 const SplitProgress& progress = {});

// The same over a file on disk, opened with its UTF-8 password (empty for none). A file that
// needs no split is copied whole.
SplitOutcome SplitByPageCount(const QString& source, const QByteArray& password, int pagesPerPart,
                              const SplitNaming& naming, const SplitProgress& progress = {});
SplitOutcome SplitByFileSize(const QString& source, const QByteArray& password, int megabytesPerPart,
                             const SplitNaming& naming, const SplitProgress& progress = {});
SplitOutcome SplitByTopBookmarks(const QString& source, const QByteArray& password, const SplitNaming& naming,
                                 const SplitProgress& progress = {});
