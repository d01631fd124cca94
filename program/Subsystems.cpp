// What each subsystem hands to start-up: one line per subsystem, in layer order.
#include "annot/AnnotModule.h"
#include "annot/NotePopups.h"
#include "app/AppFactories.h"
#include "app/Language.h"
#include "app/VorelPDFApp.h"
#include "batch/BatchOpeners.h"
#include "document/SafeFileReplace.h"
#include "docview/DocTemplate.h"
#include "docview/InputFactories.h"
#include "edit/EditModule.h"
#include "export/ExportCommands.h"
#include "frame/MainFrame.h"
#include "frame/MainFrameFactory.h"
#include "home/ClassicLists.h"
#include "home/CloudFileList.h"
#include "home/FileListWnd.h"
#include "home/FileRecordStore.h"
#include "home/HomePageWnd.h"
#include "home/SaveToCloud.h"
#include "home/StarFileList.h"
#include "mail/MailCommand.h"
#include "mail/SendMailRequest.h"
#include "navpanes/NavPanesFactories.h"
#include "online/AccountFactory.h"
#include "online/AccountUi.h"
#include "online/ConvertCommands.h"
#include "online/TranslatePane.h"
#include "online/UpdateUi.h"
#include "pagedesign/HeaderFooterDlg.h"
#include "pagedesign/PageDesignCommands.h"
#include "pages/BlankPageSettingDlg.h"
#include "pages/CropCommand.h"
#include "pages/SplitCommand.h"
#include "print/PrintCommands.h"
#include "protect/ProtectCommands.h"
#include "resources/ResourceIds.h"
#include "signatures/SignatureModule.h"
#include "ui/controls/ControlClasses.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {

// A failed send in the interface language (the mail library words it in English only).
QString MailErrorText(const CMailAttachment& r)
{
    // errorText is a string resource id; at 0 there is no translated wording, and the library's
    // own text is used.
    if (!r.errorText)
        return r.error;
    const QString text = LoadLangString(r.errorText);
    // QString::arg warns when the text has no place marker, so the argument goes in only where the
    // translation has a %1.
    return text.contains(QStringLiteral("%1")) ? text.arg(r.errorArg) : text;
}

} // namespace

// Fills the table that start-up works from, mostly with functions that run later.
// RegisterMainFrame has to come before the mainFrame wrapper, because the wrapper captures
// whatever f.mainFrame holds at that moment and then replaces it.
void FillAppFactories(AppFactories& f)
{
    RegisterSkinnedControlClasses();
    RegisterMainFrame(f);
    // The main window's new-blank-document commands open the blank page settings.
    f.mainFrame = [makeFrame = f.mainFrame](CVorelPDFApp& app) -> CWnd* {
        CWnd* wnd = makeFrame ? makeFrame(app) : nullptr;
        // A null window, or one that is not a CMainFrame, is returned as it is, without links.
        if (auto* frame = dynamic_cast<CMainFrame*>(wnd)) {
            // Works on a copy of the frame's present links, so entries that are not replaced here
            // keep their values when the copy is set back.
            CMainFrameLinks links = frame->GetLinks();
            links.createBlankDocument = CreateBlankDocumentFromDialog;
            links.createFromFiles = [](CWnd*) { RunBatchDialog(2, QString()); };
            // Asks for the name at each call, so it follows a change of account. The lambda holds
            // `app` by reference, so the application object has to outlive these links.
            links.accountName = [&app] {
                QString name;
                app.GetAccountInfo(&name);
                return name;
            };
            // Decided once, when the frame is made: without an account service at that time, the
            // popup link keeps the value it had. The service itself is fetched again at each
            // click.
            if (app.GetAccountService())
                links.showAccountPopup = [&app, frame](CWnd* owner, const CRect& anchor) {
                    ShowAccountPopupOrLogin(app.GetAccountService(), owner, anchor,
                                            [frame] { frame->OnAccountLoggedOut(); });
                };
            LinkUpdateCheck(app, links);
            // The start page: made once by the frame, emptied of cloud files after a sign-out.
            auto startPage = std::make_shared<QPointer<CHomePageWnd>>();
            // Both start page lambdas share this one QPointer. It turns null when Qt deletes the
            // page, so clearing the cloud list before the page is made or after it is gone does
            // nothing, where a plain pointer would dangle.
            links.createStartPage = [startPage](CWnd* parent) -> CWnd* {
                *startPage = new CHomePageWnd(parent);
                (*startPage)->SetBatchLauncher([](const BatchTileRequest& r) {
                    RunBatchDialogAs(r.mode, r.operation, r.title, r.outputExt);
                });
                return startPage->data();
            };
            links.clearCloudList = [startPage] {
                if (*startPage)
                    (*startPage)->ClearCloudList();
            };
            links.saveToCloud = [](CWnd* owner, const QString& path) { SaveFileToCloud(owner, path); };
            // `links` is a local copy, so every entry has to be set above this line to reach the
            // frame.
            frame->SetLinks(links);
            // With the frame as receiver, Qt drops the connection when the frame is destroyed.
            QObject::connect(&app, &CVorelPDFApp::AccountChanged, frame, &CMainFrame::RefreshAccountButton);
        }
        return wnd;
    };
    f.accountService = online::CreateAccountService;
    f.documentTemplate = [](CVorelPDFApp& app) -> std::unique_ptr<IDocumentTemplate> {
        // Saves killed in the folders the user works in leave nothing behind past the next start.
        QStringList folders;
        // One entry per recent file, not per folder: two files in the same folder list it twice.
        for (const QString& path : app.GetRecentFileList().Paths())
            folders << QFileInfo(path).absolutePath();
        // Both clean-ups run before the template exists, so they are over before any document can
        // be opened through it.
        RemoveStaleWritesIn(folders);
        RemoveUnfinishedSaves();
        auto docTemplate = std::make_unique<CVorelPDFDocTemplate>();
        InstallNavPanes(*docTemplate);
        // The extensions are handed over as functions, uncalled, whereas InstallNavPanes above
        // works on the template at once.
        docTemplate->AddViewExtension(InstallNotePopups);
        docTemplate->AddViewExtension(InstallProtectCommands);
        docTemplate->AddViewExtension(InstallPrintCommands);
        docTemplate->AddViewExtension(InstallPageDesignCommands);
        docTemplate->AddViewExtension(InstallCropCommand);
        docTemplate->AddViewExtension(InstallExportCommands);
        docTemplate->AddViewExtension(InstallSplitCommand);
        docTemplate->AddViewExtension(InstallTranslateCommands);
        docTemplate->AddViewExtension(InstallConvertCommands);
        docTemplate->AddViewExtension(InstallBatchCommands);
        docTemplate->AddViewExtension(InstallMailCommand);
        return docTemplate;
    };
    FillInputFactories(f);
    f.pageDesignDialog = RunPageDesignDialog;
    f.hasPageDesignDialog = HasPageDesignDialog;
    f.batchDialog = RunBatchDialog;
    // The modules are appended in this order; each is created only when its function is called
    // with the host.
    f.modules.push_back([](IAppServices* host) { return CreateEditContentModule(host); });
    f.modules.push_back([](IAppServices* host) { return CreateSignatureModule(host); });
    FillAnnotFactories(f);
    // Copies made for the mail client stay until the program ends.
    f.sendMail = [request = std::make_shared<CSendMailRequest>()](const QString& path, const QString& title,
                                                                  QString* error) {
        // Copies of f.sendMail share one request, because copying the lambda copies only the
        // shared pointer; what the request keeps lasts as long as the last copy. The title is
        // decoded first, as it is passed as the attachment's name.
        const CMailAttachment r = request->Send({}, {}, {}, {}, {}, path, mail::DecodeAttachmentName(title));
        // `error` may be null. It is written whatever the outcome, so callers should judge by the
        // returned code.
        if (error)
            *error = MailErrorText(r);
        return r.code;
    };
    // A store object is made for each call, so this function keeps none between calls.
    f.documentOpened = [](const QString& path) { CFileRecordStore().AddRecentFile(path, 0); };
    f.recentFileRemoved = [](const QString& path) { CFileRecordStore().RemoveRecentFile(path); };
}
