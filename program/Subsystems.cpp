// What each subsystem hands to start-up: one line per subsystem, in layer order.
#include "annot/AnnotModule.h"
#include "app/AppFactories.h"
#include "docview/DocTemplate.h"
#include "docview/InputFactories.h"
#include "frame/MainFrameFactory.h"
#include "navpanes/NavPanesFactories.h"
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
    FillAnnotFactories(f);
}
