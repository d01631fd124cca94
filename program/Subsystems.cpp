// What each subsystem hands to start-up: one line per subsystem, in layer order.
#include "app/AppFactories.h"
#include "docview/DocTemplate.h"
#include "docview/InputFactories.h"
#include "edit/EditModule.h"
#include "frame/MainFrameFactory.h"
#include "navpanes/NavPanesFactories.h"
#include "pagedesign/HeaderFooterDlg.h"
#include "protect/ProtectCommands.h"
#include "ui/controls/ControlClasses.h"

void FillAppFactories(AppFactories& f)
{
    RegisterSkinnedControlClasses();
    RegisterMainFrame(f);
    f.documentTemplate = [](CVorelPDFApp&) -> std::unique_ptr<IDocumentTemplate> {
        auto docTemplate = std::make_unique<CVorelPDFDocTemplate>();
        InstallNavPanes(*docTemplate);
        docTemplate->AddViewExtension(InstallProtectCommands);
        return docTemplate;
    };
    FillInputFactories(f);
    f.pageDesignDialog = RunPageDesignDialog;
    f.hasPageDesignDialog = HasPageDesignDialog;
    f.modules.push_back([](IAppServices* host) { return CreateEditContentModule(host); });
}
