#pragma once
// What the navigation-panes subsystem plugs into the document windows: the navigation panel
// beside every page view and the full-window page organiser.

class CVorelPDFDocTemplate;

void InstallNavPanes(CVorelPDFDocTemplate& docTemplate);
