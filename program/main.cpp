/*
 * Hands the command line over and returns the program's exit code.
 */
#include "program/ProgramMain.h"

int main(int argc, char** argv) { return VorelProgramMain(argc, argv); }
