#pragma once
// Makes the skinned controls available to dialog templates by class name (the C++ class name,
// e.g. class="CBrxEdtIconButton"), so dialogs address them by control id like any other.

// Registers every skinned control class with the dialog template registry. Safe to call again.
void RegisterSkinnedControlClasses();
