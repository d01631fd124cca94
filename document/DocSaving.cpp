// Saving a document: the new file replaces the old only when complete, then the document is bound to it.
#include "document/VorelPDFDoc.h"

#include "app/Language.h"
#include "document/DocAppLink.h"
#include "document/DocumentWriter.h"
#include "document/SaveProgress.h"
#include "resources/ResourceIds.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray ModDateText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("'D:'yyyyMMddHHmmss")).toLatin1();
}

// Whether `target` names the document's file: the same path, or another name of the same file.
bool SameTarget(const QString& target, const QString& file)
{
    if (AbsoluteNameAsReached(target) == file)
        return true;
    struct stat a {
    }, b{};
    return ::stat(QFile::encodeName(target).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(file).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// How many more names (hard links) the file at `path` (through its symbolic links) has.
int OtherHardLinks(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return int(st.st_nlink) - 1;
}

} // namespace

// ---- saving ----

int CVorelPDFDoc::Save()
{
    if (!m_engine)
        return 0;
    QString target = m_pathName;
    if (m_createdInMemory) {
        if (m_saveTarget.isEmpty()) {
            QString chosen;
            if (!m_prompts || !m_prompts->AskSaveTarget(m_title, &chosen) || chosen.isEmpty())
                return 0;
            m_saveTarget = chosen;
        }
        target = m_saveTarget;
    }
    return SaveTo(target, m_createdInMemory ? SaveKind::NewFile : SaveKind::InPlace);
}

int CVorelPDFDoc::SaveAs()
{
    if (!m_engine)
        return 0;
    QString chosen;
    if (!m_prompts || !m_prompts->AskSaveTarget(m_title, &chosen) || chosen.isEmpty())
        return 0;
    return SaveTo(chosen, SaveKind::NewFile);
}

CVorelPDFDoc::FileOnDisk CVorelPDFDoc::CheckFileOnDisk()
{
    if (m_createdInMemory || m_pathName.isEmpty() || !m_fileStamp.valid)
        return FileOnDisk::Same;
    const FileStamp now = FileStamp::Of(m_pathName);
    if (!now.valid)
        return FileOnDisk::Gone;
    if (m_fileStamp.Unchanged(now))
        return FileOnDisk::Same;
    // Size or time differ: the content says whether the file really changed. The bytes the
    // document read still in place at its start: touched or copied over with the same bytes when
    // nothing follows them, an update appended after them otherwise.
    const QByteArray read = m_fileDigest.Result();
    const bool readBytesKept = !read.isEmpty() && DigestOfFile(m_pathName, m_fileStamp.size) == read;
    if (readBytesKept && now.size == m_fileStamp.size) {
        m_fileStamp = now;
        return FileOnDisk::Same;
    }
    // Replaced, the engine still reads its own file; overwritten in place with other bytes, the
    // file it reads pages from holds another document now.
    return readBytesKept || !m_fileStamp.SameFile(now) ? FileOnDisk::ChangedReadable : FileOnDisk::Overwritten;
}

void CVorelPDFDoc::CheckFileAfterUnreadablePage()
{
    if (m_toldFileChanged)
        return;
    const FileOnDisk state = CheckFileOnDisk();
    if (state == FileOnDisk::Same || state == FileOnDisk::Gone)
        return;
    m_toldFileChanged = true;
    // Only tells: a save asks again, with the choice that fits then.
    if (m_prompts)
        m_prompts->AskFileChangedOnDisk(m_pathName, false);
}

bool CVorelPDFDoc::FileStillOurs(const QString& target, int* result)
{
    *result = 0;
    // Removed: writing it back (or elsewhere) undoes nobody's work, and the engine reads its own.
    const FileOnDisk state = CheckFileOnDisk();
    if (state == FileOnDisk::Same || state == FileOnDisk::Gone)
        return true;
    // Changed by another program, a copy elsewhere is sound while the engine still reads what it
    // read; over the file it would undo the other program's work without a word. Overwritten in
    // place with other bytes, whatever the engine wrote would be that document's content under
    // this document's name.
    const bool ownContentReadable = state == FileOnDisk::ChangedReadable;
    const bool overTheFile = SameTarget(target, m_pathName);
    if (ownContentReadable && !overTheFile)
        return true;
    if (m_prompts && m_prompts->AskFileChangedOnDisk(m_pathName, ownContentReadable))
        *result = SaveAs();
    return false;
}

int CVorelPDFDoc::SaveTo(const QString& target, SaveKind kind)
{
    int instead = 0;
    if (!FileStillOurs(target, &instead))
        return instead;
    // The new file takes the place of this name only: other names of the file keep what it held.
    const int otherNames = OtherHardLinks(target);
    if (otherNames > 0 && !(m_prompts && m_prompts->AskSaveOverHardLinks(target, otherNames)))
        return 0;
    {
        // What the tools write before a save (a pop-up's text, a placed signature, the paragraph
        // being typed) are changes: the recordings are called off for them.
        RecordingsCalledOff off(m_engine.get());
        // Text still being typed into a pop-up window is part of what is saved.
        for (IDocumentView* view : m_views)
            view->SaveNotePopups();
        m_engine->SetModDate(ModDateText().constData());
        docapp::NotifyBeforeSave(this);
    }

    std::unique_ptr<ISaveProgressView> progressView = m_prompts ? m_prompts->BeginSaveProgress() : nullptr;
    CSaveProgress progress(progressView.get());
    WriteResult written;
    {
        // The write reads every page: the views' recordings wait for it instead of the window.
        RecordingsCalledOff off(m_engine.get());
        progress.Run(
            [&] { written = WriteDocumentFile(m_engine.get(), m_pendingSecurity, m_password, target, &progress); });
    }
    progressView.reset();

    if (written.outcome == WriteOutcome::Cancelled)
        return 0;
    if (written.outcome == WriteOutcome::NotWritable)
        return m_prompts && m_prompts->AskSaveCopyOfReadOnly(target) ? SaveAs() : 0;
    if (written.outcome == WriteOutcome::FolderNotWritable) {
        if (QFileInfo::exists(target))
            return m_prompts && m_prompts->AskSaveCopyFolderNotWritable(target) ? SaveAs() : 0;
        // A new file replaces nothing: what the user must change is the folder.
        if (m_prompts)
            m_prompts->ShowSaveFailed(target, LoadLangString(IDS_REASON_FOLDER_NOT_WRITABLE)
                                                  .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
        return 0;
    }
    if (written.outcome == WriteOutcome::Failed) {
        if (m_prompts)
            m_prompts->ShowSaveFailed(target, written.error);
        return 0;
    }

    // The file now carries the security change: later saves keep it, so the passwords can go.
    if (m_pendingSecurity.Action == CPendingSecurity::ActionRemove) {
        WipeSecret(m_password);
        WipeSecret(m_ownerPassword);
    } else if (m_pendingSecurity.Action == CPendingSecurity::ActionProtect) {
        WipeSecret(m_ownerPassword);
        m_ownerPassword = m_pendingSecurity.PermPassword;
        if (m_pendingSecurity.OpenPwdChanged)
            m_password = m_pendingSecurity.OpenPassword;
        if (m_pendingSecurity.PermPwdChanged)
            m_password = m_pendingSecurity.PermPassword;
    }

    // The document is bound to the file just written and the views read its pages again: the
    // recordings wait for that (they record again once it is done).
    RecordingsCalledOff reopening(m_engine.get());
    const QString absolute = AbsoluteNameAsReached(target);
    if (!RebindTo(absolute))
        return 0;
    if (m_pendingSecurity.Action != CPendingSecurity::ActionNone)
        m_pendingSecurity.Clear();

    const bool newFile = kind == SaveKind::NewFile || absolute != m_pathName;
    m_createdInMemory = false;
    m_saveTarget.clear();
    m_pathName = absolute;
    if (newFile) {
        m_title = QFileInfo(absolute).completeBaseName();
        AddToRecentFiles(absolute);
        for (IDocumentView* view : m_views)
            view->OnDocumentReloaded();
    }
    docapp::NotifyAfterSave(this);
    m_modified = 1; // always refresh the tab title, also when the flag was already clear
    SetModified(0);
    return 1;
}

bool CVorelPDFDoc::RebindTo(const QString& path)
{
    m_engine->Close(1);
    QByteArray utf8 = m_password.toUtf8();
    m_engine->SetPassword(utf8);
    WipeSecret(utf8);
    const int status = m_engine->Load(path, 1);
    if (status == kPdfLoadOk) {
        m_fileStamp = FileStamp::Of(path);
        m_fileDigest.Start(path, m_fileStamp);
        m_toldFileChanged = false;
        m_ownerAccess = (m_ownerAccess || m_engine->IsOwnerAccess()) ? 1 : 0;
        // Objects of the document before the save answer nothing now: selection entries and
        // annotation lists made from them go. Undo items find theirs again by page and id.
        ClearSelection();
        SetCachedObject(nullptr);
        for (IDocumentView* view : m_views)
            view->OnDocumentReopened();
        return true;
    }
    if (m_prompts)
        m_prompts->ShowSaveFailed(path, LoadLangString(IDS_SAVE_NOT_REOPENED));
    return false;
}
