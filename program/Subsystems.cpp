// What each subsystem hands to start-up: one line per subsystem, in layer order.
#include "app/AppFactories.h"
#include "docview/DocTemplate.h"
#include "frame/MainFrameFactory.h"

void FillAppFactories(AppFactories& f)
{
    (void)f;
    RegisterMainFrame(f);
    f.documentTemplate = CreateDocumentTemplate;
}
