#pragma once
// What the upper layers hand to start-up: the document template, the main frame, the default
// tool and sink, the modules and the About dialog. program/ fills one AppFactories, one line per
// subsystem; start-up skips a step whose factory is missing.

#include "app/ToolInterfaces.h"
#include "platform/WinTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CWnd;
class CVorelPDFApp;
class IAccountService;
class IDocServices;
class IPdfEngineDocument;
class IPdfEnginePageDesigner;

// The application's document template: makes the document, its frame and view in a new tab.
class IDocumentTemplate {
public:
    virtual ~IDocumentTemplate() = default;
    // The document shown in the main frame's active view; null when none.
    virtual IDocServices* GetActiveDocument() = 0;
    // Opens a file as File > Open does (with its recent-file entry); null on failure (the
    // document has shown its own error).
    virtual IDocServices* OpenDocumentFile(const QString& path) = 0;
    // Shows an already loaded engine document in a new window under that title; the document
    // takes the engine document only when the result is not null. markModified: a new document
    // that has never been saved.
    virtual IDocServices* OpenEngineDocument(IPdfEngineDocument* doc, const QString& title, bool markModified) = 0;
    // File > New; null when not offered.
    virtual IDocServices* NewDocument() { return nullptr; }
    // Whether a document shown in a window was opened from this file (the same file under
    // another spelling of its path too): a program that shows no documents has none open.
    virtual bool IsFileOpen(const QString& path) const
    {
        (void)path;
        return false;
    }
};

struct AppFactories {
    std::function<std::unique_ptr<IDocumentTemplate>(CVorelPDFApp& app)> documentTemplate;
    // Creates (not shows) the main frame; null on failure, which ends start-up.
    std::function<CWnd*(CVorelPDFApp& app)> mainFrame;
    // The default "Hand" tool and "Base" view-event sink.
    std::function<IPDFTool*(IAppServices* host)> handTool;
    std::function<std::unique_ptr<IViewEventSink>(IAppServices* host)> baseSink;
    // The module factory table, in start-up order ("SelectText", "EditContent",
    // "module_annotation", "Signature"); a factory may return null.
    std::vector<std::function<IModule*(IAppServices* host)>> modules;
    // Shows the About dialog modally over owner.
    std::function<void(CWnd* owner)> showAbout;
    // Runs the page-design dialog of a kind (0 background .. 3 Bates) modally on the document's
    // designer, opening on currentPage; *update carries "update existing" in and out. IDOK,
    // IDCANCEL, or 0 when the kind has no dialog here.
    std::function<int(int kind, IPdfEnginePageDesigner* designer, int currentPage, int* update)> pageDesignDialog;
    // Nonzero when the kind has a dialog.
    std::function<int(int kind)> hasPageDesignDialog;
    // Runs the batch "Multiple Files" dialog modally in a mode with an opener's task; a page-design
    // mode takes the designer of the dialog that opened it (not owned). Missing: no batch tool.
    std::function<void(int mode, const QString& operation, IPdfEnginePageDesigner* designer)> batchDialog;
    // Attaches a popup window to the tool-pane button of a command (null detaches).
    std::function<void(UINT commandId, CWnd* popup)> setToolButtonPopup;
    // Hands a document file to the desktop's mail client as an attachment named after `title`
    // (percent escapes decoded); the mail result code (0 handed over, 1 cancelled, others failed)
    // with the reason in *error.
    std::function<int(const QString& path, const QString& title, QString* error)> sendMail;
    // Called with the full path after every document the user opened has loaded.
    std::function<void(const QString& path)> documentOpened;
    // Called with the full path of a file the user removed from the recent list (a file that
    // moved or was deleted): the start page's records forget it too.
    std::function<void(const QString& path)> recentFileRemoved;
    // The cloud account (made once, right after the engine is loaded); none: nobody can sign in.
    std::function<std::unique_ptr<IAccountService>()> accountService;
};

// Filled by program/Subsystems.cpp.
void FillAppFactories(AppFactories& factories);
