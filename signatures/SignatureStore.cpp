/*
 * Keeps signatures as numbered PDF files and draws previews of them. Folder is the base of the
 * other store methods: it finds or makes the directory, and they treat an empty result as no
 * store. Add builds and checks the new file under a private name, then shifts the numbered files
 * and renames the new one to 1.pdf, so the renames are the only steps that touch stored signatures
 * before the last deletions. RenderSignaturePreview needs only a path and no store.
 */
#include "signatures/SignatureStore.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "engine/EngineHandles.h"
#include "engine/PdfEngine.h"
#include "platform/Rounding.h"
#include "platform/StandardFolders.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace {

QString NumberedName(int n) { return QStringLiteral("%1.pdf").arg(n); }

// Symbolic links do not count as signatures, so they are neither listed nor shifted.
bool IsFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// A file name in `folder` that nothing uses, for a file about to be written or set aside.
QString FreeName(const QString& folder, const QString& pattern)
{
    // Opening creates the file, with the X's replaced by a unique part. With automatic removal off
    // it stays on disk as an empty file, which keeps the name taken; the caller has to overwrite
    // or remove it.
    QTemporaryFile reserve(folder + QLatin1Char('/') + pattern);
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return {};
    const QString name = reserve.fileName();
    reserve.close();
    return name;
}

} // namespace

CSignatureStore::CSignatureStore(const QString& folder) : m_folder(folder) {}

QString CSignatureStore::Folder() const
{
    QString folder = m_folder;
    if (folder.isEmpty()) {
        const QString data = GetAppDataFolder();
        if (data.isEmpty())
            return {};
        folder = QDir(data).filePath(QStringLiteral("PlaceSign"));
    }
    // Runs on every call, so even listing the signatures creates a missing folder.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

CSignatureStore::Listing CSignatureStore::List() const
{
    Listing out;
    const QString folder = Folder();
    if (folder.isEmpty())
        return out;
    // Gaps stay gaps: with only 1.pdf and 3.pdf, slots 0 and 2 are filled and count is 2. The
    // count is therefore no bound for the slots in use.
    for (int n = 1; n <= kMaxSignatures; ++n) {
        const QString path = QDir(folder).filePath(NumberedName(n));
        if (IsFile(path)) {
            out.files[size_t(n - 1)] = path;
            ++out.count;
        }
    }
    return out;
}

QString CSignatureStore::Newest() const
{
    const QString folder = Folder();
    // Only number 1 is looked at; a gap there gives an empty result even if higher numbers exist.
    const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(NumberedName(1));
    return !path.isEmpty() && IsFile(path) ? path : QString();
}

QString CSignatureStore::Add(const QImage& picture, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    const QString folder = Folder();
    if (folder.isEmpty())
        return fail(LoadLangString(IDS_SIGN_FOLDER_NOT_MADE));

    // 1. The new signature, written under a private name and read back.
    EngineDocumentRef doc(PDSDK_NewDocument());
    EngineRef<IPdfEngineSigner> signer(PDSDK_CreateSigner());
    if (!doc || !signer)
        return fail(LoadLangString(IDS_SIGN_NOT_MADE));
    QString why;
    if (!signer->MakeImagePage(picture, doc.get(), &why))
        return fail(TranslateEngineReason(why));
    const QString fresh = FreeName(folder, QStringLiteral(".new-XXXXXX.pdf"));
    if (fresh.isEmpty())
        return fail(LoadLangString(IDS_SIGN_FOLDER_READ_ONLY));
    // From here until the first rename, every failure must go through this, or the reserved file
    // stays behind.
    auto dropFresh = [&](const QString& reason) {
        QFile::remove(fresh);
        return fail(reason);
    };
    {
        // The block ends the creator's life before the file is read back. An injected write
        // failure strikes before SaveAs, leaving the empty reserved file for dropFresh to delete.
        EngineRef<IPdfEngineCreator> creator(PDSDK_NewCreator());
        if (!creator || !creator->Begin(doc.get(), 2) || m_failAt == FailAt::Write ||
            !creator->SaveAs(fresh, nullptr, nullptr))
            return dropFresh(LoadLangString(IDS_SIGN_NOT_WRITTEN).arg(folder));
    }
    {
        // Loaded into a separate document, so that the check sees what is on disk and not the
        // document in memory.
        EngineDocumentRef check(PDSDK_NewDocument());
        if (!check || m_failAt == FailAt::ReadBack || check->Load(fresh, 0) != 0 || check->GetPageCount() != 1)
            return dropFresh(LoadLangString(IDS_SIGN_NOT_READ_BACK).arg(folder));
    }

    // 2. Room at number 1: every numbered file moves up one, from the highest down; those pushed
    // past the fifth are set aside and deleted only once everything else has worked.
    struct Move {
        QString from, to;
    };
    std::vector<Move> done;
    std::vector<QString> setAside;
    // Goes backwards because each rename needs its target free: after 2 to 3 and 1 to 2, file 2
    // must return to 1 before 3 can return to 2. Files set aside are in the list too and get their
    // numbers back.
    auto undo = [&](const QString& reason) {
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            QFile::rename(it->to, it->from);
        return dropFresh(reason);
    };
    const QDir dir(folder);
    // With five stored, 5.pdf is set aside, then 4 becomes 5 and so on down to 1 becoming 2. The
    // order matters because QFile::rename does not overwrite an existing file. Gaps move along: 1
    // and 3 become 2 and 4.
    for (int n = 9; n >= 1; --n) {
        const QString from = dir.filePath(NumberedName(n));
        if (!IsFile(from))
            continue;
        const bool last = n + 1 > kMaxSignatures;
        const QString to =
            last ? FreeName(folder, QStringLiteral(".old-XXXXXX.pdf")) : dir.filePath(NumberedName(n + 1));
        if (last && !to.isEmpty())
            QFile::remove(to); // reserved name, free for the rename
        // An injected move failure needs at least one stored file, as missing numbers are skipped
        // above.
        if (to.isEmpty() || m_failAt == FailAt::Move || !QFile::rename(from, to))
            return undo(LoadLangString(IDS_SIGN_NOT_MOVED).arg(from));
        // Recorded only after the rename has worked, so undo never reverses a move that did not
        // happen.
        done.push_back({from, to});
        if (last)
            setAside.push_back(to);
    }
    const QString newest = dir.filePath(NumberedName(1));
    // The last step that can fail the addition. Once it succeeds there is no way back, so the old
    // files may go; their deletion does not affect the result.
    if (!QFile::rename(fresh, newest))
        return undo(LoadLangString(IDS_SIGN_NOT_STORED).arg(newest));
    for (const QString& old : setAside)
        QFile::remove(old);
    return newest;
}

EngineRef<IPdfEngineBitmap> RenderSignaturePreview(const QString& path, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc || doc->Load(path, 0) != 0 || doc->GetPageCount() < 1)
        return nullptr;
    EngineRef<IPdfEnginePage> page(doc->GetPage(0));
    // The negated comparisons also reject NaN, and the sizes are divisors below.
    if (!page || !page->Load() || !(page->GetWidth() > 0) || !(page->GetHeight() > 0))
        return nullptr;
    // The page fitted into the box at its own proportions, centred.
    const double scale = std::min(width / double(page->GetWidth()), height / double(page->GetHeight()));
    // A page of 200 x 100 in a box of 100 x 100 gets the scale 0.5 and becomes 100 x 50, placed at
    // (0, 25). The lower bound keeps a very thin page at least one pixel wide and high.
    const int w = std::max(1, RoundToInt(page->GetWidth() * scale));
    const int h = std::max(1, RoundToInt(page->GetHeight() * scale));
    EngineRef<IPdfEngineMatrix> matrix(PDSDK_NewMatrix());
    page->GetDisplayMatrix(matrix.get(), (width - w) / 2, (height - h) / 2, w, h, 0);
    EngineRef<IPdfEngineBitmap> bitmap(PDSDK_NewDIBitmap(kPdfBitmapIcon, width, height));
    if (!bitmap)
        return nullptr;
    // Cleared before rendering, so that the strips beside a page of other proportions stay
    // transparent.
    bitmap->Image().fill(Qt::transparent);
    EngineRef<IPdfEngineRenderContext> render(PDSDK_NewRenderContext());
    PdfRenderOptions options;
    options.background = 0xFFFFFF;
    if (!render || !render->AddPage(page.get(), matrix.get()) || !render->Render(bitmap.get(), matrix.get(), options))
        return nullptr;
    return bitmap;
}
