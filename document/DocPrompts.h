#pragma once
// Everything a document asks or tells the user while it opens, saves or checks permissions. The program uses the
// dialogs (docview/DialogPrompts.h); tests and the scripted driver answer in their place.

#include <QString>

#include <memory>

class ISaveProgressView;

class IDocPrompts {
public:
    virtual ~IDocPrompts() = default;
    // The open password of the file shown by name; false when the user cancelled.
    virtual bool AskOpenPassword(const QString& displayName, QString* password) = 0;
    // The same after a wrong password: the prompt says the one given before was wrong.
    virtual bool AskOpenPasswordAgain(const QString& displayName, QString* password)
    {
        return AskOpenPassword(displayName, password);
    }
    // The permission password; false when the user cancelled or closed the prompt.
    virtual bool AskPermissionPassword(QString* password) = 0;
    // "Open Error": the file is not a PDF the program can open, or it has no pages.
    virtual void ShowOpenError(const QString& path) = 0;
    // Every password tried was wrong: the file itself may be sound.
    virtual void ShowWrongPassword(const QString& path) { ShowOpenError(path); }
    // The file cannot be read at all (missing, unreadable).
    virtual void ShowFileUnreadable(const QString& path) = 0;
    // The file opened, but only by a repair of its damage: it may show otherwise than its writer meant.
    virtual void ShowRepaired(const QString& path) { (void)path; }
    // The file opened, but `count` of the pages its page tree names could not be read: they are
    // left out (said instead of ShowRepaired).
    virtual void ShowPagesUnreadable(const QString& path, int count)
    {
        (void)path;
        (void)count;
    }
    // Pages of `path`, a file pages are taken from, could not be read and are left out: `pages`
    // names them by their numbers in its page tree ("1, 4801-4900").
    virtual void ShowSourcePagesUnreadable(const QString& path, const QString& pages)
    {
        (void)path;
        (void)pages;
    }
    // The file to save to; false when cancelled.
    virtual bool AskSaveTarget(const QString& proposedName, QString* path) = 0;
    virtual void ShowSaveFailed(const QString& path, const QString& reason) = 0;
    // The file exists and this user may not write it: true when the user wants to save a copy
    // under another name instead.
    virtual bool AskSaveCopyOfReadOnly(const QString& path)
    {
        (void)path;
        return false;
    }
    // The file exists and may be written, but its folder takes no new file, so it cannot be
    // replaced safely: true when the user wants to save a copy under another name instead.
    virtual bool AskSaveCopyFolderNotWritable(const QString& path)
    {
        (void)path;
        return false;
    }
    // The file has `otherNames` more names (hard links), which keep its old content when it is
    // saved: true when the user wants it saved all the same.
    virtual bool AskSaveOverHardLinks(const QString& path, int otherNames)
    {
        (void)path;
        (void)otherNames;
        return false;
    }
    // Another program changed the document's file since it was opened. `canSaveCopy`: the
    // document still reads its own content and may be saved under another name (true is the answer
    // yes to that); otherwise it only tells.
    virtual bool AskFileChangedOnDisk(const QString& path, bool canSaveCopy)
    {
        (void)path;
        (void)canSaveCopy;
        return false;
    }
    // Pages of the protected `sourceName` were not copied: their protection could not be kept
    // (`conflict`: the document they were to go into carries another one; else it could not be read).
    virtual void ShowProtectionNotKept(const QString& sourceName, bool conflict)
    {
        (void)sourceName;
        (void)conflict;
    }
    // Pages of the protected `sourceName` are to go into `targetName` (`stamped`: a page of it
    // stamped as a watermark or background), which has no protection (`weaker`: a weaker one)
    // when it is saved, so they would be saved in the clear (less safely): true when the user
    // wants them in anyway.
    virtual bool AskInsertProtectedPages(const QString& sourceName, const QString& targetName, bool weaker,
                                         bool stamped)
    {
        (void)sourceName;
        (void)targetName;
        (void)weaker;
        (void)stamped;
        return false;
    }
    // A page command changed nothing: a page it needs cannot be read (the document is damaged).
    virtual void ShowPagesNotChanged() {}
    // The cancellable progress popup for one save (null: save without showing progress).
    virtual std::unique_ptr<ISaveProgressView> BeginSaveProgress() = 0;
    // "This document is protected..."
    virtual void ShowProtected() = 0;
};
