// What each subsystem hands to start-up: one line per subsystem, in layer order.
#include "app/AppFactories.h"
#include "docview/DocTemplate.h"
#include "docview/InputFactories.h"
#include "frame/MainFrameFactory.h"
#include "pagedesign/HeaderFooterDlg.h"
#include "ui/controls/ControlClasses.h"

void FillAppFactories(AppFactories& f)
{
    RegisterSkinnedControlClasses();
    RegisterMainFrame(f);
    f.documentTemplate = CreateDocumentTemplate;
    FillInputFactories(f);
    f.pageDesignDialog = RunPageDesignDialog;
    f.hasPageDesignDialog = HasPageDesignDialog;
}
