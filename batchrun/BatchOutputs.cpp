/*
 * Finds free names for batch outputs and puts finished PDFs in place without leaving a
 * half-written target. SaveDocumentChecked saves into a temporary file beside the target and hands
 * it to ReplaceWithChecked, which reopens it through BatchPageCount, sets its mode and renames it
 * over the target. That order matters: until the rename, the last step, the target has not been
 * touched. Functions that return a reason use an empty string for success, while the two path
 * finders use it for no free name.
 */
#include "batchrun/BatchOutputs.h"

#include "app/EngineReasons.h"
#include "app/Language.h"
#include "engine/EngineHandles.h"
#include "engine/PdfCreator.h"
#include "engine/PdfDocument.h"
#include "platform/FileModes.h"
#include "platform/WriteRecords.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

constexpr int kMaxNumber = 9999;

// A temporary file beside `target` that nobody else holds, recorded so that the next start removes
// it when the run is killed.
std::unique_ptr<RecordedTempFile> TemporaryBeside(const QString& target)
{
    auto temp = std::make_unique<RecordedTempFile>();
    // The same folder as the target, because rename() cannot move a file from one file system to
    // another.
    if (!temp->Create(QFileInfo(target).absolutePath(), QStringLiteral(".vorelpdf-"), QStringLiteral(".part")))
        return nullptr;
    temp->close();
    return temp;
}

} // namespace

int BatchPageCount(const QString& path, const QByteArray& password)
{
    // A fresh document read from disk, so the count reflects the bytes in the file and not a
    // document still in memory.
    EngineDocumentRef doc(PDSDK_NewDocument());
    if (!doc)
        return -1;
    if (!password.isEmpty())
        doc->SetPassword(password);
    return doc->Load(path, 0) == kPdfLoadOk ? doc->GetPageCount() : -1;
}

QString BatchBaseName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    // Only a dot after the first character starts an extension: "a.b.pdf" gives "a.b", but ".pdf"
    // stays ".pdf".
    if (const int dot = name.lastIndexOf(QLatin1Char('.')); dot > 0)
        name.truncate(dot);
    return name;
}

QString FreeOutputPath(const QString& folder, const QString& stem, const QString& ext, const QSet<QString>& sources)
{
    const QDir dir(folder);
    for (int n = 0; n <= kMaxNumber; ++n) {
        const QString candidate =
            QDir::cleanPath(dir.absoluteFilePath(stem + (n ? QString::number(n) : QString()) + ext));
        // With stem "a" and ".pdf" the order is a.pdf, a1.pdf, a2.pdf. Sources are compared as
        // strings, so they must be clean absolute paths; a listed source is avoided even when it
        // no longer exists.
        if (!QFileInfo::exists(candidate) && !sources.contains(candidate))
            return candidate;
    }
    return {};
}

QString FreeFolderPath(const QString& parent, const QString& name)
{
    const QDir dir(parent);
    for (int n = 0; n <= 1000; ++n) {
        const QString candidate = QDir::cleanPath(dir.absoluteFilePath(name + (n ? QString::number(n) : QString())));
        // The name is only found here; creating the folder is left to the caller.
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QString ReplaceWithChecked(const QString& temp, const QString& target, int expectedPages, const QByteArray& password,
                           const QString& copyOf)
{
    const int pages = BatchPageCount(temp, password);
    // The -1 of a file that does not open and a count of 0 both fail here, even when a negative
    // expectedPages turns the comparison off.
    if (pages <= 0 || (expectedPages >= 0 && pages != expectedPages)) {
        QFile::remove(temp);
        return LoadLangString(IDS_OUTPUT_NOT_CHECKED);
    }
    // The temporary file was made owner-only; the output gets the mode any new file of the user gets,
    // or as a copy of one file that file's mode within the umask.
    if (!copyOf.isEmpty() && !QFileInfo::exists(target))
        GiveCopyMode(temp, copyOf);
    else
        SetModeForReplacing(temp, target);
    // rename() replaces the target in one step, so it is never half written.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return LoadLangString(IDS_FILE_NOT_REPLACED);
    }
    return {};
}

QString SaveDocumentChecked(IPdfEngineDocument* doc, const QString& target, int expectedPages,
                            const std::function<void(const QString&)>& written, const QByteArray& password,
                            const QString& copyOf)
{
    const std::unique_ptr<RecordedTempFile> recorded = TemporaryBeside(target);
    if (!recorded)
        return LoadLangString(IDS_OUTPUT_FOLDER_READ_ONLY);
    const QString temp = recorded->fileName();
    const EngineRef<IPdfEngineCreator> creator(PDSDK_NewCreator());
    if (!creator)
        return LoadLangString(IDS_FILE_NOT_WRITTEN);
    creator->Begin(doc, 8);
    const int ok = creator->SaveAs(temp, nullptr, nullptr);
    const QString error = TranslateEngineReason(creator->GetLastError());
    // The engine's own reason is preferred; the general text is used when it gave none.
    if (!ok)
        return error.isEmpty() ? LoadLangString(IDS_FILE_NOT_WRITTEN) : error;
    if (written)
        written(temp);
    return ReplaceWithChecked(temp, target, expectedPages, password, copyOf);
}
