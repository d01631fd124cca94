#pragma once
// What the touch-up benchmarks share: an application object without a frame, the touch-up tool
// registered as the program does it, and the frame of their mains.

#include "app/AppServicesImpl.h"
#include "edit/EditModule.h"
#include "engine/EngineLog.h"
#include "engine/PdfEngine.h"
#include "engine/mupdf/annot/MuTextAnnotMakers.h"
#include "platform/WinApp.h"
#include "tests/docview/InputSetup.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace bench {

class TouchUpApp : public CWinApp, public CAppServices {
public:
    TouchUpApp() : CWinApp(QStringLiteral("VorelPDFBench")) {}
};

// The hand tool as the default and the content-editing module (with "EditPara") registered; the
// engine must be loaded.
inline void InstallTouchUpTool(TouchUpApp& app)
{
    MuInstallTextAndAnnotMakers();
    inputsetup::InstallInputTools(app, [](AppFactories& factories) {
        factories.modules.push_back([](IAppServices* host) { return CreateEditContentModule(host); });
    });
}

// The main of a touch-up benchmark: a headless application of type `QtApp`, the engine loaded
// (its messages kept off the figures), the touch-up tool installed and a scratch folder, around
// `run(qt, app, folder)`, whose result is the exit status.
template <class QtApp, class Run> int TouchUpBenchMain(int argc, char** argv, Run run)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QtApp qt(argc, argv);
    TouchUpApp app;
    QTemporaryDir dir;
    if (!dir.isValid() || !PDF_LoadSDK())
        return 1;
    SetEngineLogHook([](EngineLogLevel, const std::string&) {});
    InstallTouchUpTool(app);
    const int status = run(qt, app, dir.path());
    app.ReleaseAll();
    PDF_UnLoadSDK();
    return status;
}

} // namespace bench
