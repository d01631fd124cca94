#pragma once
// What the document steps share: the template, the active document and page view, and a user who answers the
// document's prompts from the script.

#include "app/VorelPDFApp.h"
#include "document/SaveProgress.h"
#include "document/VorelPDFDoc.h"
#include "docview/DialogPrompts.h"
#include "docview/DocTemplate.h"
#include "docview/PdfView.h"
#include "docview/SaveProgressPopup.h"
#include "docview/VorelPDFView.h"
#include "tests/driver/DriverStep.h"

#include <QDir>
#include <QFileInfo>

#include <deque>
#include <memory>

namespace drive {

// An input file: absolute as given, else beside the script when it is there, else below the output folder.
inline QString ResolveInput(const Context& ctx, const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    const QString besideScript = QDir(ctx.scriptDir).filePath(path);
    return QFileInfo::exists(besideScript) ? besideScript : ctx.Resolve(path);
}

inline CVorelPDFDocTemplate* DocTemplate(Context& ctx)
{
    return ctx.app ? dynamic_cast<CVorelPDFDocTemplate*>(ctx.app->GetDocumentTemplate()) : nullptr;
}

inline CVorelPDFDoc* ActiveDocument(Context& ctx)
{
    CVorelPDFDocTemplate* t = DocTemplate(ctx);
    return t ? dynamic_cast<CVorelPDFDoc*>(t->GetActiveDocument()) : nullptr;
}

inline CBrxEdt_PDFView* ActivePageView(Context& ctx)
{
    CVorelPDFDoc* doc = ActiveDocument(ctx);
    return doc ? dynamic_cast<CBrxEdt_PDFView*>(doc->GetPageViewWnd()) : nullptr;
}

// The active document's page view where a person can act on it: null, with the reason, when no
// document is open or the view is not shown (the organiser, or another pane, in its place). A
// click or a page turn sent to a hidden view would otherwise be taken as done, and the view would
// take the keyboard a person cannot give it.
inline CBrxEdt_PDFView* ShownPageView(Context& ctx, QString* why)
{
    CBrxEdt_PDFView* view = ActivePageView(ctx);
    if (!view)
        *why = QStringLiteral("no document is open");
    else if (!view->isVisible())
        *why = QStringLiteral("the page view is not shown (the organiser or another pane is in its place)");
    return view && view->isVisible() ? view : nullptr;
}

// Answers from the script; anything not scripted is refused (a cancel), so a script never hangs on a dialog.
struct PromptLog {
    int openErrors = 0;
    int wrongPasswords = 0;
    int passwordsAsked = 0;
    int repairsTold = 0;
    int unreadablePagesTold = 0; // the count of the last telling
    QString failure;
};

class ScriptedDocPrompts : public IDocPrompts {
public:
    explicit ScriptedDocPrompts(std::shared_ptr<PromptLog> promptLog = std::make_shared<PromptLog>())
        : log(std::move(promptLog))
    {
    }
    std::shared_ptr<PromptLog> log;
    std::deque<QString> passwords;
    QString saveTarget;

    bool AskOpenPassword(const QString&, QString* password) override
    {
        ++log->passwordsAsked;
        if (passwords.empty())
            return false;
        *password = passwords.front();
        passwords.pop_front();
        return true;
    }
    bool AskPermissionPassword(QString*) override { return false; }
    void ShowOpenError(const QString&) override { ++log->openErrors; }
    void ShowWrongPassword(const QString&) override { ++log->wrongPasswords; }
    void ShowFileUnreadable(const QString& path) override { log->failure = QStringLiteral("cannot read ") + path; }
    void ShowRepaired(const QString&) override { ++log->repairsTold; }
    void ShowPagesUnreadable(const QString&, int count) override
    {
        ++log->repairsTold;
        log->unreadablePagesTold = count;
    }
    bool AskSaveTarget(const QString&, QString* path) override
    {
        if (saveTarget.isEmpty())
            return false;
        *path = saveTarget;
        return true;
    }
    void ShowSaveFailed(const QString&, const QString& reason) override { log->failure = reason; }
    // The real progress popup: a scripted save shows what a user's save shows.
    std::unique_ptr<ISaveProgressView> BeginSaveProgress() override { return CreateSaveProgressPopup(); }
    void ShowProtected() override {}
};

} // namespace drive
