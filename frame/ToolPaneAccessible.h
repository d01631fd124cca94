#pragma once
// The tool pane's drawn buttons for screen readers and other assistive tools: each shown button
// is a child with its name (its label, or its tooltip when it shows its icon alone), its
// tooltip as description, its enabled and checked states and a press action.

// Registers the pane's accessible interfaces with Qt once; the pane calls it when it is made.
void InstallToolPaneAccessibility();
