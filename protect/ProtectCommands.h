#pragma once
// The protect (12814) and remove-security (12815) commands of the document window.

class CVorelPDFView;

// Installs both commands and their update handlers on a new document window.
void InstallProtectCommands(CVorelPDFView& view);
