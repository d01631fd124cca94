#include "print/PrintCommands.h"

#include "document/VorelPDFDoc.h"
#include "docview/PdfView.h"
#include "docview/ViewHost.h"
#include "docview/VorelPDFView.h"
#include "engine/EngineHandles.h"
#include "platform/CmdTarget.h"
#include "print/PrintCommand.h"
#include "print/PrintDlg.h"
#include "print/PrintModule.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

int RunPrintDialog(CPrintCommand& command)
{
    IViewHost* host = command.Host();
    CPrintDlg dialog(&command.Options(), &command.Source(), &command.Printers(), host,
                     host ? host->GetViewWindow() : nullptr);
    dialog.m_strCaption = QFileInfo(command.Source().GetPath()).fileName();
    dialog.m_bPrintAtOnce = command.PrintAtOnce();
    return dialog.DoModal() == IDOK ? 1 : 0;
}

void InstallPrintCommands(CVorelPDFView& view)
{
    CVorelPDFView* v = &view;
    auto run = [v] {
        auto* pageView = dynamic_cast<CBrxEdt_PDFView*>(v->GetPageViewWnd());
        if (!pageView)
            return;
        if (CVorelPDFDoc* doc = v->GetDocument())
            doc->CheckAllPages(); // the dialog offers the pages there are
        const EngineRef<IPrintCommand> command(CreatePrintCommand(pageView->GetViewHost(), 0, QString()));
        command->Execute();
    };
    auto update = [v](CCmdUI* ui) {
        CVorelPDFDoc* doc = v->GetDocument();
        // Without the printer module there is nothing to print on (the log says why).
        ui->Enable(doc && doc->GetEngineDocument() && dynamic_cast<CBrxEdt_PDFView*>(v->GetPageViewWnd()) &&
                   PrintModulePresent());
    };
    // The tool pane, the menus, Ctrl+P and the tab menu send 57607; the page's context menu 32859.
    v->AddCommand(ID_FILE_PRINT, run, update);
    v->AddCommand(ID_CONTEXT_PRINT, run, update);
}
