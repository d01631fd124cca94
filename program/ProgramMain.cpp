#include "program/ProgramMain.h"

#include "platform/WinApp.h"

#include <QApplication>

int VorelProgramMain(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CWinApp app(QStringLiteral("Kestrionex"));
    return app.Run();
}
