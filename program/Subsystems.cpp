// What each subsystem hands to start-up: one line per subsystem, in layer order.
#include "app/AppFactories.h"
#include "docview/DocTemplate.h"
#include "docview/InputFactories.h"
#include "edit/EditModule.h"
#include "frame/MainFrameFactory.h"
#include "ui/controls/ControlClasses.h"

void FillAppFactories(AppFactories& f)
{
    RegisterSkinnedControlClasses();
    RegisterMainFrame(f);
    f.documentTemplate = CreateDocumentTemplate;
    FillInputFactories(f);
    f.modules.push_back([](IAppServices* host) { return CreateEditContentModule(host); });
}
