/*
 * Stores lambdas that build the input objects on request, each given its host before it is
 * returned: the tool and the module as raw pointers, the sink in a unique_ptr that the caller
 * owns.
 */
#include "docview/InputFactories.h"

#include "app/AppFactories.h"
#include "docview/BaseViewEventSink.h"
#include "docview/HandTool.h"
#include "docview/selecttext/SelectTextModule.h"

void FillInputFactories(AppFactories& f)
{
    f.handTool = [](IAppServices* host) -> IPDFTool* {
        auto* tool = new CHandTool();
        tool->SetHost(host);
        return tool;
    };
    f.baseSink = [](IAppServices* host) -> std::unique_ptr<IViewEventSink> {
        return std::make_unique<CBrxEdtAnnotLinkEventChain>(host);
    };
    f.modules.push_back([](IAppServices* host) -> IModule* {
        auto* module = new CSelectTextModule();
        module->SetHost(host);
        return module;
    });
}
