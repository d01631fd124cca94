#pragma once

#include <memory>

class CVorelPDFApp;

// Runs the whole program: creates the Qt application and the application object, starts up,
// runs the event loop and shuts down. Returns the process's exit code.
int VorelProgramMain(int argc, char** argv);
// The application object with every subsystem's factories (a QApplication must exist).
std::unique_ptr<CVorelPDFApp> CreateVorelApp();
