#pragma once
// Everything a document asks or tells the user while it opens, saves or checks permissions. The program uses the
// dialogs; tests and the scripted driver answer in their place.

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
    // The file to save to; false when cancelled.
    virtual bool AskSaveTarget(const QString& proposedName, QString* path) = 0;
    virtual void ShowSaveFailed(const QString& path, const QString& reason) = 0;
    // The cancellable progress popup for one save (null: save without showing progress).
    virtual std::unique_ptr<ISaveProgressView> BeginSaveProgress() = 0;
    // "This document is protected..."
    virtual void ShowProtected() = 0;
};

// The dialogs of the program.
std::unique_ptr<IDocPrompts> CreateDialogPrompts();
