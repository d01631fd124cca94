#pragma once
// The prompts of a document nobody watches (batch runs, tests, benchmarks): every question is
// declined and every notice is dropped, so an operation that needs an answer stops where a user
// would have cancelled. The document window gives its document the dialogs instead.

#include "document/DocPrompts.h"
#include "document/SaveProgress.h"

class CNoUserPrompts : public IDocPrompts {
public:
    bool AskOpenPassword(const QString&, QString*) override { return false; }
    bool AskPermissionPassword(QString*) override { return false; }
    void ShowOpenError(const QString&) override {}
    void ShowFileUnreadable(const QString&) override {}
    bool AskSaveTarget(const QString&, QString*) override { return false; }
    void ShowSaveFailed(const QString&, const QString&) override {}
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return nullptr; }
    void ShowProtected() override {}
};
