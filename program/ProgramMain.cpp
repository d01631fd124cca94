/*
 * Fills the factories, builds the application object from them and runs it; the QApplication is
 * declared first so that it is destroyed last.
 */
#include "program/ProgramMain.h"

#include "app/VorelPDFApp.h"

#include "VorelVersion.h"

#include <QApplication>

std::unique_ptr<CVorelPDFApp> CreateVorelApp()
{
    QCoreApplication::setApplicationVersion(QStringLiteral(VOREL_VERSION_TEXT));
    AppFactories factories;
    FillAppFactories(factories);
    return std::make_unique<CVorelPDFApp>(std::move(factories));
}

int VorelProgramMain(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    auto app = CreateVorelApp();
    return app->Run();
}
