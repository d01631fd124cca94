// Saving a document: the new file replaces the old only when complete, then the document is bound to it.
#include "docview/VorelPDFDoc.h"

#include "docview/DocAppLink.h"
#include "docview/DocumentWriter.h"
#include "docview/SaveProgress.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

QByteArray ModDateText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("'D:'yyyyMMddHHmmss")).toLatin1();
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

void CVorelPDFDoc::CheckFileAfterUnreadablePage()
{
    if (m_toldFileChanged || m_createdInMemory || !m_fileStamp.valid)
        return;
    const FileStamp now = FileStamp::Of(m_pathName);
    if (m_fileStamp.Unchanged(now))
        return;
    m_toldFileChanged = true;
    // Only tells: a save asks again, with the choice that fits then.
    if (m_prompts)
        m_prompts->AskFileChangedOnDisk(m_pathName, false);
}

bool CVorelPDFDoc::FileStillOurs(const QString& target, int* result)
{
    *result = 0;
    if (m_createdInMemory || m_pathName.isEmpty() || !m_fileStamp.valid)
        return true;
    const FileStamp now = FileStamp::Of(m_pathName);
    // Removed: writing it back (or elsewhere) undoes nobody's work, and the engine reads its own.
    if (m_fileStamp.Unchanged(now) || !now.valid)
        return true;
    // Overwritten in place, the file the engine reads pages from holds another document now:
    // whatever it wrote would be that one's content under this document's name. Replaced or
    // removed, the engine still reads its own file, so a copy elsewhere is sound; over the file
    // it would undo the other program's work without a word.
    const bool ownContentReadable = !m_fileStamp.SameFile(now);
    const bool overTheFile = QFileInfo(target).absoluteFilePath() == m_pathName;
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
    // Text still being typed into a pop-up window is part of what is saved.
    for (IDocumentView* view : m_views)
        view->SaveNotePopups();
    m_engine->SetModDate(ModDateText().constData());
    docapp::NotifyBeforeSave(this);

    std::unique_ptr<ISaveProgressView> progressView = m_prompts ? m_prompts->BeginSaveProgress() : nullptr;
    CSaveProgress progress(progressView.get());
    WriteResult written;
    progress.Run(
        [&] { written = WriteDocumentFile(m_engine.get(), m_pendingSecurity, m_password, target, &progress); });
    progressView.reset();

    if (written.outcome == WriteOutcome::Cancelled)
        return 0;
    if (written.outcome == WriteOutcome::NotWritable)
        return m_prompts && m_prompts->AskSaveCopyOfReadOnly(target) ? SaveAs() : 0;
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

    const QString absolute = QFileInfo(target).absoluteFilePath();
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
        m_prompts->ShowSaveFailed(path, QStringLiteral("The saved file could not be opened again."));
    return false;
}
