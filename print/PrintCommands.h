#pragma once
// The print command of the document window (57607: the tool pane, Ctrl+P, the menus and the tab
// menu) and the print dialog as the command's dialog road.

class CVorelPDFView;
class CPrintCommand;

// Installs the print command and its update handler on a new document window.
void InstallPrintCommands(CVorelPDFView& view);

// Runs the print dialog for a command: 1 printed, 0 cancelled or failed.
int RunPrintDialog(CPrintCommand& command);
