#include "pages/SplitEngines.h"

#include "pages/SplitStage.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "document/SafeFileReplace.h"
#include "engine/EngineHandles.h"
#include "engine/PdfCreator.h"
#include "engine/PdfEngine.h"
#include "engine/PdfOutline.h"
#include "platform/FileModes.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <numeric>

#include <sys/stat.h>

namespace {

constexpr int kMaxNameSuffix = 100;
constexpr int kMaxTitleBytes = 200;

QString WithSeparator(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// True when `path` names a file directly inside `folder` that is written there: a link in the folder
// is followed only when it leads to a file inside it.
bool InsideFolder(const QString& path, const QString& folder)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath()) &&
           LeadsInsideFolder(path, folder);
}

bool Cancelled(const SplitProgress& p) { return p.cancelled && p.cancelled(); }
void SetRange(const SplitProgress& p, int lower, int upper)
{
    if (p.setRange)
        p.setRange(lower, upper);
}
void SetPos(const SplitProgress& p, int pos)
{
    if (p.setPos)
        p.setPos(pos);
}

std::vector<int> Run(int first, int count)
{
    std::vector<int> pages(size_t(std::max(count, 0)));
    std::iota(pages.begin(), pages.end(), first);
    return pages;
}

// Writes pages [first, first + count) as the next part (into `stage` when given; PublishParts then
// gives it its name); false with the outcome's error set.
bool WritePart(IPdfEngineDocument* doc, int first, int count, const SplitNaming& naming, int number,
               SplitOutcome* outcome, CSplitStage* stage = nullptr)
{
    QString error;
    const QString path = BuildSplitPartName(naming, number, outcome->parts, &error);
    if (path.isEmpty() || !InsideFolder(path, naming.folder)) {
        outcome->error = error.isEmpty() ? LoadLangString(IDS_PART_OUTSIDE) : error;
        return false;
    }
    const bool staged = stage && stage->Staged();
    const bool existed = QFileInfo::exists(path);
    const QString written = staged ? stage->PathFor(path) : path;
    if (!ExtractPagesToFile(doc, Run(first, count), written, &error, staged)) {
        outcome->error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error);
        return false;
    }
    // A part is a copy of the document's pages: a new one gets its file's mode within the umask.
    if (!existed)
        GiveCopyMode(written, doc->GetPath());
    if (staged)
        stage->Written();
    outcome->parts << path;
    return true;
}

// Puts the staged parts on the disk and gives them their names, whatever ended the split (done,
// cancelled, a part that failed): a part that did not reach its name leaves the outcome's parts.
void PublishParts(CSplitStage& stage, SplitOutcome* outcome)
{
    QStringList lost;
    QString error;
    if (stage.Publish(&lost, &error))
        return;
    for (const QString& part : lost)
        outcome->parts.removeAll(part);
    if (outcome->error.isEmpty())
        outcome->error =
            QStringLiteral("%1: %2").arg(lost.isEmpty() ? QDir::toNativeSeparators(QDir::cleanPath(stage.Folder()))
                                                        : QFileInfo(lost.first()).fileName(),
                                         error);
}

// A new document holding copies of the listed pages; null (with the reason) when they cannot be copied.
EngineDocumentRef PagesDocument(IPdfEngineDocument* doc, const std::vector<int>& pages, QString* error = nullptr)
{
    EngineDocumentRef target(PDSDK_NewDocument());
    if (!target || !target->CreateNew(1.0f, 1.0f, 0))
        return nullptr;
    // A part of a protected document keeps its protection: never written in the clear.
    if (target->TakeSecurityOf(doc) != kSecurityTaken) {
        if (error)
            *error = LoadLangString(IDS_SPLIT_PROTECTION_NOT_KEPT);
        return nullptr;
    }
    EngineRef<IPdfEnginePageOrganizer> organizer(doc->GetPageOrganizer());
    if (!organizer || pages.empty() || !organizer->ExtractPages(pages.data(), int(pages.size()), target.get()))
        return nullptr;
    return target;
}

template <class Split> SplitOutcome OpenAndSplit(const QString& source, const QByteArray& password, Split split)
{
    SplitOutcome outcome;
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc) {
        outcome.error = LoadLangString(IDS_ENGINE_UNAVAILABLE);
        return outcome;
    }
    if (!password.isEmpty())
        doc->SetPassword(password);
    const int status = doc->Load(source, 0);
    if (status != kPdfLoadOk) {
        outcome.error = status == kPdfLoadPassword    ? LoadLangString(IDS_PASSWORD_WRONG)
                        : status == kPdfLoadFileError ? LoadLangString(IDS_FILE_UNREADABLE)
                                                      : LoadLangString(IDS_FILE_DAMAGED);
        return outcome;
    }
    doc->CheckPages(); // a long tree checked whole: the pages counted now are those taken
    return split(doc.get());
}

SplitOutcome WholeDocument(IPdfEngineDocument* doc, const SplitNaming& naming, const SplitProgress& progress)
{
    SplitOutcome outcome;
    SetRange(progress, 0, 1);
    WritePart(doc, 0, doc->GetPageCount(), naming, 0, &outcome);
    SetPos(progress, 1);
    return outcome;
}

// A piece of a part's file name that comes from the user or the document (a title, a label, a
// separator) with what could lead out of the folder or hide in a name taken out: path separators
// become blanks, ".." becomes ".", control and format characters go.
QString SafeNamePiece(const QString& text)
{
    QString piece;
    for (QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            piece += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format && c.unicode() != 0x7F)
            piece += c;
    }
    while (piece.contains(QStringLiteral("..")))
        piece.replace(QStringLiteral(".."), QStringLiteral("."));
    return piece;
}

// Without leading dots and blanks: a name that starts a file name never hides the file.
QString SafeNameStart(QString name)
{
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return name;
}

} // namespace

QString BuildSplitPartName(const SplitNaming& naming, int number, const QStringList& taken, QString* error)
{
    const QString folder = WithSeparator(naming.folder);
    const QString numberText = number > 0 ? QString::number(number) : QString();
    QString name = naming.baseName;
    // The label and separator as typed, cleaned as bookmark titles are: a part never lands outside
    // the folder or hidden.
    const QString labelText = SafeNameStart(SafeNamePiece(naming.label).trimmed());
    const QString separator = SafeNamePiece(naming.separator);
    const bool label = naming.useLabel && !labelText.isEmpty();
    const QString tag =
        label ? labelText + (numberText.isEmpty() ? QString() : QLatin1Char(' ') + numberText) : numberText;
    if (!tag.isEmpty()) {
        // Without a label the number needs something between it and the name.
        const QString joint = !separator.isEmpty() ? separator : label ? QString() : QStringLiteral(" ");
        name = naming.labelBefore ? tag + joint + naming.baseName : naming.baseName + joint + tag;
    }
    if (name.isEmpty())
        name = QStringLiteral("Part");
    auto free = [&](const QString& path) {
        return !taken.contains(path) && (naming.overwrite || !QFileInfo::exists(path));
    };
    QString path = folder + name + QStringLiteral(".pdf");
    for (int k = 1; !free(path); ++k) {
        if (k > kMaxNameSuffix) {
            if (error)
                *error = LoadLangString(IDS_NO_FREE_PART_NAME)
                             .arg(name + QStringLiteral(".pdf"), QDir::toNativeSeparators(naming.folder));
            return {};
        }
        path = folder + name + QStringLiteral("_%1.pdf").arg(k);
    }
    return path;
}

QString SafePartTitle(const QString& title, int index)
{
    QString name = SafeNameStart(SafeNamePiece(title).simplified());
    // Cut to the byte limit of names without splitting a character.
    while (name.toUtf8().size() > kMaxTitleBytes)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Part %1").arg(index) : name;
}

bool ExtractPagesToFile(IPdfEngineDocument* doc, const std::vector<int>& pages, const QString& path, QString* error,
                        bool unsynced)
{
    QString why;
    EngineDocumentRef part = PagesDocument(doc, pages, &why);
    if (!part) {
        if (error)
            *error = why.isEmpty() ? LoadLangString(IDS_SPLIT_PAGES_NOT_COPIED) : why;
        return false;
    }
    EngineRef<IPdfEngineCreator> creator(PDSDK_NewCreator());
    if (creator && unsynced)
        creator->WriteInPlaceUnsynced();
    if (!creator || !creator->Begin(part.get(), 10) || !creator->SaveAs(path, nullptr, nullptr)) {
        if (error)
            *error =
                creator ? TranslateEngineReason(creator->GetLastError()) : LoadLangString(IDS_SPLIT_PART_NOT_WRITTEN);
        return false;
    }
    return true;
}

bool CopyWholeFileAsPart(const QString& source, const SplitNaming& naming, SplitOutcome* outcome)
{
    QString error;
    const QString path = BuildSplitPartName(naming, 0, outcome->parts, &error);
    if (path.isEmpty() || !InsideFolder(path, naming.folder)) {
        outcome->error = error.isEmpty() ? LoadLangString(IDS_PART_OUTSIDE) : error;
        return false;
    }
    QFile in(source);
    const bool existed = QFileInfo::exists(path);
    QSaveFile out(path);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    if (ok && !existed)
        ok = ::fchmod(out.handle(), CopyModeOf(source)) == 0;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    if (!ok || !out.commit()) {
        const QString why = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
        out.cancelWriting();
        outcome->error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why);
        return false;
    }
    outcome->parts << path;
    return true;
}

int MeasurePartByFileSize(IPdfEngineDocument* doc, int first, long long limitBytes, const SplitProgress& progress,
                          QString* error)
{
    const int n = doc->GetPageCount();
    if (first < 0 || first >= n)
        return 0;
    // Saved size of pages [first, first + k): -2 when cancelled, -1 when the probe failed.
    auto size = [&](int k) -> long long {
        if (Cancelled(progress))
            return -2;
        EngineDocumentRef part = PagesDocument(doc, Run(first, k));
        return part ? PDSDK_MeasureSaveSize(part.get()) : -1;
    };
    auto fail = [&](long long code) {
        if (code == -1 && error)
            *error = LoadLangString(IDS_PAGE_SIZE_UNMEASURED).arg(first + 1);
        return code == -2 ? 0 : -1;
    };
    // Grow the run by doubling while it fits, then halve the step between the last fit and the
    // first misfit: O(log k) probes for a part of k pages.
    int good = 1, bad = 0; // bad 0: no misfit found yet
    long long s = size(1);
    if (s < 0)
        return fail(s);
    if (s > limitBytes)
        return 1; // a single larger page is a part of its own
    for (int k = 2; good < n - first; k = std::min(good * 2, n - first)) {
        s = size(k);
        if (s < 0)
            return fail(s);
        if (s > limitBytes) {
            bad = k;
            break;
        }
        good = k;
        SetPos(progress, first + good);
    }
    while (bad && bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        s = size(mid);
        if (s < 0)
            return fail(s);
        (s > limitBytes ? bad : good) = mid;
    }
    return good;
}

SplitOutcome SplitByPageCount(IPdfEngineDocument* doc, int pagesPerPart, const SplitNaming& naming,
                              const SplitProgress& progress)
{
    SplitOutcome outcome;
    const int n = doc ? doc->GetPageCount() : 0;
    if (n <= 0 || pagesPerPart <= 0) {
        outcome.error = n <= 0 ? LoadLangString(IDS_NO_PAGES) : LoadLangString(IDS_BAD_PAGE_COUNT);
        return outcome;
    }
    if (n <= pagesPerPart)
        return WholeDocument(doc, naming, progress);
    const int parts = (n + pagesPerPart - 1) / pagesPerPart;
    SetRange(progress, 0, parts);
    CSplitStage stage(naming.folder);
    for (int i = 0; i < parts; ++i) {
        if (Cancelled(progress)) {
            outcome.cancelled = true;
            break;
        }
        const int first = i * pagesPerPart;
        if (!WritePart(doc, first, std::min(pagesPerPart, n - first), naming, i + 1, &outcome, &stage))
            break;
        SetPos(progress, i + 1);
    }
    PublishParts(stage, &outcome);
    return outcome;
}

SplitOutcome SplitByFileSize(IPdfEngineDocument* doc, int megabytesPerPart, const SplitNaming& naming,
                             const SplitProgress& progress)
{
    SplitOutcome outcome;
    const int n = doc ? doc->GetPageCount() : 0;
    if (n <= 0 || megabytesPerPart <= 0) {
        outcome.error = n <= 0 ? LoadLangString(IDS_NO_PAGES) : LoadLangString(IDS_BAD_SIZE_LIMIT);
        return outcome;
    }
    const long long limit = (long long)megabytesPerPart * 1048576LL;
    SetRange(progress, 0, n);
    CSplitStage stage(naming.folder);
    for (int first = 0, number = 1; first < n; ++number) {
        QString error;
        const int k = MeasurePartByFileSize(doc, first, limit, progress, &error);
        if (k == 0) {
            outcome.cancelled = true;
            break;
        }
        if (k < 0) {
            outcome.error = error;
            break;
        }
        if (!WritePart(doc, first, k, naming, number, &outcome, &stage))
            break;
        first += k;
        SetPos(progress, first);
        if (first < n && Cancelled(progress)) {
            outcome.cancelled = true;
            break;
        }
    }
    PublishParts(stage, &outcome);
    return outcome;
}

SplitOutcome SplitByTopBookmarks(IPdfEngineDocument* doc, const SplitNaming& naming, const SplitProgress& progress)
{
    SplitOutcome outcome;
    const int n = doc ? doc->GetPageCount() : 0;
    if (n <= 0) {
        outcome.error = LoadLangString(IDS_NO_PAGES);
        return outcome;
    }
    // Top-level bookmarks with a page of this document, in page order; one per page.
    struct Start {
        int page;
        QString title;
    };
    std::vector<Start> starts;
    if (EngineRef<IPdfEngineOutline> outline(doc->GetOutline()); outline) {
        int index = 0;
        for (IPdfEngineBookmark* b = outline->GetFirstChild(nullptr); b; b = outline->GetNextSibling(b)) {
            int page = -1;
            ++index;
            if (b->GetDestPage(&page) && page >= 0 && page < n)
                starts.push_back({page, SafePartTitle(b->GetTitle(), index)});
        }
    }
    std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.page < b.page; });
    starts.erase(
        std::unique(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.page == b.page; }),
        starts.end());
    SplitNaming named = naming;
    named.useLabel = false;
    named.separator.clear();
    if (starts.empty())
        return WholeDocument(doc, named, progress);
    if (starts.front().page > 0)
        starts.insert(starts.begin(), {0, QStringLiteral("0")});
    SetRange(progress, 0, n);
    CSplitStage stage(naming.folder);
    for (size_t i = 0; i < starts.size(); ++i) {
        if (Cancelled(progress)) {
            outcome.cancelled = true;
            break;
        }
        const int first = starts[i].page;
        const int end = i + 1 < starts.size() ? starts[i + 1].page : n;
        named.baseName = starts[i].title;
        if (!WritePart(doc, first, end - first, named, 0, &outcome, &stage))
            break;
        SetPos(progress, end);
    }
    PublishParts(stage, &outcome);
    return outcome;
}

SplitOutcome SplitByPageCount(const QString& source, const QByteArray& password, int pagesPerPart,
                              const SplitNaming& naming, const SplitProgress& progress)
{
    return OpenAndSplit(source, password, [&](IPdfEngineDocument* doc) {
        if (doc->GetPageCount() > 0 && doc->GetPageCount() <= pagesPerPart) {
            SplitOutcome outcome;
            CopyWholeFileAsPart(source, naming, &outcome);
            return outcome;
        }
        return SplitByPageCount(doc, pagesPerPart, naming, progress);
    });
}

SplitOutcome SplitByFileSize(const QString& source, const QByteArray& password, int megabytesPerPart,
                             const SplitNaming& naming, const SplitProgress& progress)
{
    return OpenAndSplit(source, password, [&](IPdfEngineDocument* doc) {
        return SplitByFileSize(doc, megabytesPerPart, naming, progress);
    });
}

SplitOutcome SplitByTopBookmarks(const QString& source, const QByteArray& password, const SplitNaming& naming,
                                 const SplitProgress& progress)
{
    return OpenAndSplit(source, password,
                        [&](IPdfEngineDocument* doc) { return SplitByTopBookmarks(doc, naming, progress); });
}
