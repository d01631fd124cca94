#pragma once
// The host view's crop command (12808).

class CVorelPDFView;
class CWnd;
class IDocServices;

// Checks the assemble permission, asks for the settings on the current page and crops the chosen
// pages with one undo step.
void RunCropCommand(IDocServices* doc, int currentPage, CWnd* owner);

// Adds the crop command to a host view, enabled while it shows a document.
void InstallCropCommand(CVorelPDFView& view);
